/*
 * Keeps one process-wide table of type records behind the TypeId handles. Typed ids register full
 * records, while ids made from a std::type_info may get a record with names only. Operations that
 * need more than names therefore look the type up again, in case a full record has been registered
 * since. One mutex guards the table and the cached derivation results.
 */
#include "ui/framework/TypeId.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace Vesk::UI {
namespace detail {

namespace {

// The known types by their type index, and the results of the derivation test,
// which throws and catches an exception and is worth asking once per pair.
struct Known {
    std::mutex mutex;
    // Does not own its records: they are either statics made by InfoOf or held by `dynamicOnly`.
    // Ids keep raw pointers to them, so a record must not be removed.
    std::map<std::type_index, const TypeInfo*> byType;
    std::map<std::type_index, std::unique_ptr<TypeInfo>> dynamicOnly;
    std::map<std::pair<std::type_index, std::type_index>, bool> implements;
};

Known& Types() {
    static Known known;
    return known;
}

}  // namespace

std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !out) {
        // A name that cannot be demangled is used as it is.
        return name;
    }
    std::string result(out);
    // __cxa_demangle allocates its result with malloc, so it is released with free.
    std::free(out);
    return result;
}

// Separators inside angle brackets are ignored: "A::B<C::D>" gives "B<C::D>", not "D>".
std::string ShortName(const std::string& fullName) {
    // The last name outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < fullName.size(); ++i) {
        char c = fullName[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return fullName.substr(start);
}

const TypeInfo* Register(const TypeInfo* info) {
    auto& known = Types();
    std::lock_guard lock(known.mutex);
    auto [it, added] = known.byType.emplace(info->type, info);
    // The first record stays unless it was a names-only one, which the full record replaces. Ids
    // already handed out still point to the old record, which `dynamicOnly` keeps alive.
    if (!added && known.dynamicOnly.count(info->type)) {
        it->second = info;
    }
    return info;
}

const TypeInfo* Find(std::type_index type) {
    auto& known = Types();
    std::lock_guard lock(known.mutex);
    auto it = known.byType.find(type);
    return it == known.byType.end() ? nullptr : it->second;
}

}  // namespace detail

TypeId TypeId::Of(const std::type_info& type) {
    // Find locks the same non-recursive mutex, so it has to return before the lock below is taken.
    if (const auto* info = detail::Find(type)) {
        return TypeId(info);
    }
    auto& known = detail::Types();
    std::lock_guard lock(known.mutex);
    auto& slot = known.dynamicOnly[type];
    if (!slot) {
        slot = std::make_unique<detail::TypeInfo>(detail::TypeInfo{type, {}, {}});
        slot->fullName = detail::Demangle(type.name());
        slot->name = detail::ShortName(slot->fullName);
    }
    // emplace leaves in place a full record that another thread registered after the Find above.
    known.byType.emplace(type, slot.get());
    return TypeId(slot.get());
}

bool TypeId::operator<(const TypeId& other) const {
    if (!_info || !other._info) {
        // The empty id sorts before all others, and two empty ids are equivalent, as a map key
        // requires.
        return !_info && other._info;
    }
    return _info->type < other._info->type;
}

const std::string& TypeId::Name() const {
    static const std::string none = "none";
    return _info ? _info->name : none;
}

const std::string& TypeId::FullName() const {
    static const std::string none = "none";
    return _info ? _info->fullName : none;
}

std::size_t TypeId::Hash() const {
    return _info ? _info->type.hash_code() : 0;
}

bool TypeId::Implements(const TypeId& type) const {
    if (!_info || !type._info) {
        return false;
    }
    if (_info->type == type._info->type) {
        return true;
    }
    // Ids made from dynamic types take what they know from the typed ids.
    const auto* self = _info->throwPointer ? _info : detail::Find(_info->type);
    const auto* base = type._info->catchesPointer ? type._info : detail::Find(type._info->type);
    if (!self || !base || !self->throwPointer || !base->catchesPointer) {
        return false;
    }
    auto& known = detail::Types();
    auto key = std::make_pair(self->type, base->type);
    {
        std::lock_guard lock(known.mutex);
        if (auto it = known.implements.find(key); it != known.implements.end()) {
            return it->second;
        }
    }
    // Throws a null pointer of this class and tries to catch it as the base, so only a public,
    // unambiguous base matches. It runs outside the lock; two threads may both do the test, but
    // they store the same answer.
    bool result = base->catchesPointer(self->throwPointer);
    std::lock_guard lock(known.mutex);
    known.implements[key] = result;
    return result;
}

bool TypeId::IsInstance(const IUIViewModel& model) const {
    if (!_info) {
        return false;
    }
    // Types that are not polymorphic have no instance test, and the answer for them is false.
    const auto* info = _info->isInstance ? _info : detail::Find(_info->type);
    return info && info->isInstance && info->isInstance(model);
}

std::shared_ptr<IUIViewModel> TypeId::Create() const {
    if (!_info) {
        return nullptr;
    }
    const auto* info = _info->create ? _info : detail::Find(_info->type);
    return info && info->create ? info->create() : nullptr;
}

}  // namespace Vesk::UI
