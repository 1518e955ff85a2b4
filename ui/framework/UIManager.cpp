/*
 * Runs the show and hide sequences of windows as routines on the update provider. A show resolves
 * the view model's id, asks the display policy, finds or creates the window, and starts a routine
 * that first closes the windows the policy listed. A hide tells the policy first, then starts a
 * routine that waits for the hide sequence and has the model destroy the window unless it is
 * cached. Both keep their routine in one slot, so Dispose reaches only the one started last.
 */
#include "ui/framework/UIManager.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace Vesk::UI {

namespace {

// A view that is no engine component gives an empty handle, which the routines below read as not
// alive.
Engine::Handle<Engine::Component> AliveOf(IUIView& view) {
    auto* component = dynamic_cast<Engine::Component*>(&view);
    return component ? component->GetHandle() : Engine::Handle<Engine::Component>{};
}

// Closes the windows the policy asked to close, then shows the window and waits
// for its show sequence.
Engine::Routine CorShowWindow(Common::IRoutineProvider* routines, IWindow* window,
                              Engine::Handle<Engine::Component> windowAlive,
                              std::vector<UIDisplayableData> hideList, Common::Action callback,
                              bool immediatly) {
    for (const auto& data : hideList) {
        if (data.ViewModel) {
            data.ViewModel->Close();
        }
    }
    // Closing other windows runs their own code first, so the window is checked through its handle
    // before the raw pointer is used. If it is gone, the show sequence is skipped but the callback
    // still runs.
    if (windowAlive) {
        Engine::RoutineHandle showing = routines->StartRoutine(window->Show(immediatly));
        co_await showing;
    }
    if (callback) {
        callback();
    }
}

// Waits for the window's hide sequence, then destroys it unless it is cached.
Engine::Routine HideView(Common::IRoutineProvider* routines, std::shared_ptr<UIModel> model,
                         TypeId id, WindowViewModelPtr viewModel, Common::Action callback,
                         bool immediatly) {
    // The routine shares ownership of the model, so it can ask whether it was disposed however
    // long it runs. The view stays null when there is no entry or the entry's object is gone; the
    // callback then runs at once.
    IUIView* view = nullptr;
    if (!model->IsDisposed() && model->IsCreatedView(id, viewModel)) {
        view = model->GetView<IUIView>(id, viewModel);
    }
    if (!view) {
        if (callback) {
            callback();
        }
        co_return;
    }
    // Taken before the wait, because the object may be destroyed while the hide sequence plays.
    auto alive = AliveOf(*view);
    Engine::RoutineHandle hiding = routines->StartRoutine(view->Hide(immediatly));
    co_await hiding;
    if (callback) {
        callback();
    }
    // Destroying the object reports it gone at once; its memory stays until the
    // end of the frame, so the view may still be told.
    const bool wasAlive = static_cast<bool>(alive);
    // The disposed check is repeated because the wait and the callback may have disposed the
    // model. DestroyViewModel comes before wasAlive so that the entry of a window already gone is
    // dropped too; wasAlive only guards the call on the view.
    if (!model->IsDisposed() && model->DestroyViewModel(id, viewModel) && wasAlive) {
        view->Destroy();
    }
}

}  // namespace

UIManager::UIManager(Common::IUpdateProvider& updater, std::shared_ptr<UIModel> model,
                     IUIDisplayable& displayable)
    : _uiDisplayable(&displayable),
      _updater(&updater),
      _routines(dynamic_cast<Common::IRoutineProvider*>(&updater)),
      _model(std::move(model)) {
    if (!_routines) {
        throw std::invalid_argument("The UI's update provider must also host routines");
    }
    // An updater that is an engine object can be destroyed before this manager, so it is watched
    // through a handle. The flag tells an updater that was destroyed from one that never had a
    // handle.
    if (auto* object = dynamic_cast<Engine::Object*>(&updater)) {
        _updaterAlive = Engine::Object::HandleTo(*object);
        _updaterIsObject = true;
    }
}

UIManager::~UIManager() = default;

bool UIManager::RoutinesAlive() const {
    return !_updaterIsObject || _updaterAlive;
}

void UIManager::ShowWindow(WindowViewModelPtr viewModel, Common::Action callback, bool immediatly) {
    if (!viewModel) {
        throw std::invalid_argument("ShowWindow: viewModel is null");
    }
    TypeId id = _model->GetViewModelId(*viewModel);
    Show(viewModel, id, std::move(callback), immediatly);
}

void UIManager::HideWindow(WindowViewModelPtr viewModel, Common::Action callback, bool immediatly) {
    if (_disposed || _model->IsDisposed()) {
        Engine::Log::Warning("GuiModel was disposed");
        if (callback) {
            callback();
        }
        return;
    }
    if (!viewModel) {
        Engine::Log::Warning("viewModel is null");
        if (callback) {
            callback();
        }
        return;
    }
    TypeId id = _model->GetViewModelId(*viewModel);
    Hide(id, viewModel, std::move(callback), immediatly);
}

void UIManager::Show(const WindowViewModelPtr& viewModel, const TypeId& id, Common::Action callback,
                     bool immediatly) {
    // The policy judges by the template's view, so a refused show creates no window and only runs
    // the callback.
    UIDisplayableData data(&_model->GetTemplateView(id), viewModel, id);
    if (!_uiDisplayable->CanShow(data)) {
        if (callback) {
            callback();
        }
        return;
    }
    IWindow* window = nullptr;
    if (_model->IsCreatedView(id, viewModel)) {
        window = _model->GetView<IWindow>(id, viewModel);
    }
    if (!window) {
        // Never created, or its object was destroyed behind the framework's back.
        window = &_model->CreateWindow(id, viewModel);
        window->Init(viewModel);
    }
    // The policy also gets a handle to the window's own object, which exists only from here on.
    if (auto* context = window->Context()) {
        if (auto* object = context->Object()) {
            data.ViewObject = object->GetHandle();
        }
    }
    std::vector<UIDisplayableData> hideList;
    _uiDisplayable->Show(data, hideList);
    if (!RoutinesAlive()) {
        return;
    }
    _routine = _routines->StartRoutine(CorShowWindow(
        _routines, window, AliveOf(*window), std::move(hideList), std::move(callback), immediatly));
}

void UIManager::Hide(const TypeId& id, const WindowViewModelPtr& viewModel, Common::Action callback,
                     bool immediatly) {
    if (!_uiDisplayable) {
        return;
    }
    UIDisplayableData data;
    _uiDisplayable->Hide(id, data);
    if (!RoutinesAlive()) {
        if (callback) {
            callback();
        }
        return;
    }
    _routine = _routines->StartRoutine(
        HideView(_routines, _model, id, viewModel, std::move(callback), immediatly));
}

void UIManager::Dispose() {
    _disposed = true;
    // The provider may already be destroyed, and then it must not be called.
    if (_routine && RoutinesAlive()) {
        _routines->StopRoutine(_routine);
    }
    _routine = {};
}

}  // namespace Vesk::UI
