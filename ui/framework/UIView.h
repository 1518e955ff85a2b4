#pragma once

// The view side of the binding: windows are components of objects made from
// window templates.

#include <memory>

#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "ui/framework/UIViewContext.h"
#include "ui/framework/UIViewModel.h"

namespace Vesk::UI {

class IUIView {
public:
    virtual ~IUIView() = default;
    // The view's context (settings and scene object); null when it is not a T.
    template <class T = IUIViewContext>
    T* GetContext() {
        return dynamic_cast<T*>(Context());
    }
    virtual IUIViewContext* Context() = 0;
    // The show and hide sequences, to be started as routines.
    virtual Engine::Routine Show(bool immediatly) = 0;
    virtual Engine::Routine Hide(bool immediatly) = 0;
    // Called when the window's object is destroyed by the framework.
    virtual void Destroy() = 0;
};

class IWindow : public virtual IUIView {
public:
    // Called once, when the window is created for a view model.
    virtual void Init(ViewModelPtr viewModel) = 0;
};

// An optional component on a window's object that animates its showing and hiding.
class IShowAnimator {
public:
    virtual ~IShowAnimator() = default;
    virtual Engine::Routine Hide() = 0;
    virtual Engine::Routine Show() = 0;
};

// Where windows are created.
class IUIContainer {
public:
    virtual ~IUIContainer() = default;
    // The rectangle under which every window is created.
    virtual Engine::GameObject& Root() = 0;
};

}  // namespace Vesk::UI
