#pragma once

#include "platform/core/World.h"
#include "ui/framework/UIViewSettings.h"

namespace Vesk::UI {

// What the stacking policy reads of a window: its settings and its scene object.
class IUIViewContext {
public:
    virtual ~IUIViewContext() = default;
    virtual const IUIViewSettings& Settings() const = 0;
    // Null once the object is destroyed.
    virtual Engine::GameObject* Object() const = 0;
};

class UIViewContext final : public IUIViewContext {
public:
    UIViewContext(Engine::GameObject& object, UIViewSettings settings)
        : _object(object.GetHandle()), _settings(settings) {}

    const IUIViewSettings& Settings() const override { return _settings; }
    Engine::GameObject* Object() const override { return _object.Get(); }
    Engine::Handle<Engine::GameObject> ObjectHandle() const { return _object; }

private:
    Engine::Handle<Engine::GameObject> _object;
    UIViewSettings _settings;  // a copy of the window's authored settings
};

}  // namespace Vesk::UI
