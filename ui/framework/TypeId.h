#pragma once

// Type ids of view-model classes, view-model interfaces and view classes, usable
// as map keys. A window is addressed by the interface its view model serves it
// under; a view model is registered under its concrete class.
//
// An id made with TypeOf<T>() knows, besides its name, how to tell whether a
// class derives from an interface (without an instance) and, for a view-model
// class with a parameterless constructor, how to make one. An id made from a
// dynamic type (TypeId::Of(typeid(x))) takes those from the id of the same type
// made with TypeOf, when there is one.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace Vesk::UI {

class IUIViewModel;

namespace detail {

struct TypeInfo {
    std::type_index type;
    std::string fullName;  // "Stories::UI::ViewModels::DialogViewModel"
    std::string name;      // "DialogViewModel"
    // Throws a null pointer of the type; a catch of a base pointer type matches
    // it exactly when the type derives from that base.
    void (*throwPointer)() = nullptr;
    // Runs a thrower and tells whether the pointer it throws converts to this type's.
    bool (*catchesPointer)(void (*)()) = nullptr;
    // A new instance (view-model classes with a parameterless constructor).
    std::shared_ptr<IUIViewModel> (*create)() = nullptr;
    // Whether a view model is an instance of this type.
    bool (*isInstance)(const IUIViewModel&) = nullptr;
};

std::string Demangle(const char* name);
std::string ShortName(const std::string& fullName);
const TypeInfo* Register(const TypeInfo* info);
const TypeInfo* Find(std::type_index type);

template <class T>
const TypeInfo* InfoOf() {
    static const TypeInfo* const info = [] {
        static TypeInfo made{typeid(T), Demangle(typeid(T).name()), {}};
        made.name = ShortName(made.fullName);
        made.throwPointer = [] { throw static_cast<T*>(nullptr); };
        made.catchesPointer = [](void (*thrower)()) {
            try {
                thrower();
            } catch (T*) {
                return true;
            } catch (...) {
                return false;
            }
            return false;
        };
        if constexpr (std::is_base_of_v<IUIViewModel, T> && std::is_default_constructible_v<T> &&
                      !std::is_abstract_v<T>) {
            made.create = []() -> std::shared_ptr<IUIViewModel> { return std::make_shared<T>(); };
        }
        if constexpr (std::is_polymorphic_v<T>) {
            made.isInstance = [](const IUIViewModel& model) {
                return dynamic_cast<const T*>(&model) != nullptr;
            };
        }
        return Register(&made);
    }();
    return info;
}

}  // namespace detail

class TypeId {
public:
    // The empty id ("none").
    TypeId() = default;
    // The id of a dynamic type.
    static TypeId Of(const std::type_info& type);
    template <class T>
    static TypeId Of() {
        return TypeId(detail::InfoOf<T>());
    }

    explicit operator bool() const { return _info != nullptr; }
    bool operator==(const TypeId& other) const {
        return _info == other._info || (_info && other._info && _info->type == other._info->type);
    }
    bool operator<(const TypeId& other) const;

    // The class name without its namespaces; "none" for the empty id.
    const std::string& Name() const;
    // The name with its namespaces.
    const std::string& FullName() const;
    std::size_t Hash() const;

    // Whether this class is, or derives from, `type`.
    bool Implements(const TypeId& type) const;
    // Whether a view model is an instance of this type.
    bool IsInstance(const IUIViewModel& model) const;
    // A new instance made with the parameterless constructor; null for a type
    // that has none (an interface, or a class that needs arguments).
    std::shared_ptr<IUIViewModel> Create() const;

private:
    explicit TypeId(const detail::TypeInfo* info) : _info(info) {}
    const detail::TypeInfo* _info = nullptr;
};

template <class T>
TypeId TypeOf() {
    return TypeId::Of<T>();
}

struct TypeIdHash {
    std::size_t operator()(const TypeId& id) const { return id.Hash(); }
};

}  // namespace Vesk::UI

template <>
struct std::hash<Vesk::UI::TypeId> {
    std::size_t operator()(const Vesk::UI::TypeId& id) const { return id.Hash(); }
};
