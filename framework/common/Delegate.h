#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

namespace Vesk::Common {

// A callable with an identity, so that a list of subscribers can tell whether
// "the same action" is already in it and remove it again. Two delegates are the
// same when they were bound to the same target and member function, or when one
// is a copy of the other.
template <class... Args>
class Delegate {
public:
    Delegate() = default;

    // Bound to a member function of an object: the same (target, method) pair
    // always gives the same delegate.
    template <class T>
    static Delegate Bind(T* target, void (T::*method)(Args...)) {
        Delegate d;
        d._fn = [target, method](Args... args) { (target->*method)(args...); };
        d._target = target;
        d._type = &typeid(T);
        static_assert(sizeof(method) <= sizeof(d._method));
        std::memcpy(d._method.data(), &method, sizeof(method));
        return d;
    }

    // Any callable; it is the same as its own copies only.
    template <class F>
    requires std::is_invocable_v<F&, Args...>
    static Delegate From(F&& f) {
        Delegate d;
        d._fn = std::forward<F>(f);
        d._id = NextId();
        return d;
    }

    // Implicit from a callable, for convenience at call sites.
    template <class F>
    requires(std::is_invocable_v<F&, Args...> && !std::is_same_v<std::decay_t<F>, Delegate>)
        Delegate(F&& f)
        : Delegate(From(std::forward<F>(f))) {}

    void operator()(Args... args) const { _fn(args...); }
    explicit operator bool() const { return static_cast<bool>(_fn); }

    bool operator==(const Delegate& other) const {
        if (!_fn || !other._fn) {
            return !_fn && !other._fn;
        }
        if (_id != 0 || other._id != 0) {
            return _id == other._id;
        }
        return _target == other._target && *_type == *other._type && _method == other._method;
    }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }

    std::function<void(Args...)> _fn;
    const void* _target = nullptr;
    const std::type_info* _type = nullptr;
    std::array<unsigned char, 2 * sizeof(void*)> _method{};
    std::uint64_t _id = 0;
};

using Action = Delegate<>;

}  // namespace Vesk::Common
