#pragma once

#include <memory>
#include <type_traits>

namespace Engine {

namespace detail {
struct Anchor {
    void* object = nullptr;  // null once the object is destroyed
};
}  // namespace detail

// A non-owning reference to a scene object or component that knows when its
// target has been destroyed: Get() then returns null.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::shared_ptr<detail::Anchor> anchor, T* object)
        : _anchor(std::move(anchor)), _object(object) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : _anchor(other._anchor), _object(other._object) {}

    T* Get() const { return _anchor && _anchor->object ? _object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    void Reset() {
        _anchor.reset();
        _object = nullptr;
    }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }

private:
    template <class U>
    friend class Handle;
    std::shared_ptr<detail::Anchor> _anchor;
    T* _object = nullptr;
};

// Base of everything a Handle can point at.
class Object {
public:
    Object() : _anchor(std::make_shared<detail::Anchor>(detail::Anchor{this})) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { _anchor->object = nullptr; }

    bool IsDestroyed() const { return _anchor->object == nullptr; }

    // A handle of the object's own type: Object::HandleTo(myComponent).
    template <class T>
        requires std::is_base_of_v<Object, T>
    static Handle<T> HandleTo(T& object) {
        return Handle<T>(static_cast<const Object&>(object)._anchor, &object);
    }

protected:
    template <class T>
    Handle<T> MakeHandle(T* self) const {
        return Handle<T>(_anchor, self);
    }
    void MarkDestroyed() { _anchor->object = nullptr; }

private:
    std::shared_ptr<detail::Anchor> _anchor;
};

}  // namespace Engine
