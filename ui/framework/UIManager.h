#pragma once

// The show and hide sequences of windows, as routines on the update provider.

#include <memory>
#include <vector>

#include "framework/common/Delegate.h"
#include "framework/common/Interfaces.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "ui/framework/UIDisplayable.h"
#include "ui/framework/UIFacade.h"
#include "ui/framework/UIModel.h"

namespace Vesk::UI {

class UIManager final : public IUIManager {
public:
    // `updater` must also host routines (std::invalid_argument otherwise).
    UIManager(Common::IUpdateProvider& updater, std::shared_ptr<UIModel> model,
              IUIDisplayable& displayable);
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    void ShowWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                    bool immediatly = false) override;
    // With no view model, or once disposed, nothing is hidden: a warning is
    // logged and the callback runs at once, so that whoever waits for the hide
    // goes on.
    void HideWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                    bool immediatly = false) override;

    // Stops the routine started last, if any.
    void Dispose();

private:
    void Show(const WindowViewModelPtr& viewModel, const TypeId& id, Common::Action callback,
              bool immediatly);
    void Hide(const TypeId& id, const WindowViewModelPtr& viewModel, Common::Action callback,
              bool immediatly);
    bool RoutinesAlive() const;

    IUIDisplayable* _uiDisplayable;
    Common::IUpdateProvider* _updater;
    Common::IRoutineProvider* _routines;
    Engine::Handle<Engine::Object> _updaterAlive;
    bool _updaterIsObject = false;
    std::shared_ptr<UIModel> _model;
    Engine::RoutineHandle _routine;  // the show or hide routine started last
    bool _disposed = false;
};

}  // namespace Vesk::UI
