/*
 * Wires the game's UI together and answers the back operations. Show and hide calls go to the
 * facade, which works through the displayer, and the displayer reports back through two callbacks
 * that raise the service's events. The back operations read the displayer's lists and its stack of
 * opened screens directly and ask the view models there to step back. The data and the displayer
 * must exist before the facade, which is built on both.
 */
#include "ui/framework/UIService.h"

#include <stdexcept>

#include "ui/framework/UIData.h"
#include "ui/framework/UIInitializer.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace Stories::UI {

using Vesk::UI::TypeOf;
using Vesk::UI::WindowViewModelPtr;

UIService::UIService(std::unique_ptr<Vesk::UI::IUIData> data,
                     Vesk::Common::IUpdateProvider& updater, Startup::ILogicServices& logic,
                     Startup::IViewServices& views)
    : _data(std::move(data)), _logic(&logic) {
    // The callbacks hold this service, so the displayer must not outlive it. The events are
    // declared before the displayer and therefore still exist while it is destroyed.
    _uiDisplayer = std::make_unique<UIDisplayer>(
        [this](const UIDisplayableData& shown, UIViewType kind) { _viewShown.Invoke(shown, kind); },
        [this](const TypeId& id) { _viewHidden.Invoke(id); });
    _interface = Vesk::UI::UICreator::Create<Startup::ILogicServices, Startup::IViewServices>(
        *_data, updater, *_uiDisplayer, logic, views);
    Engine::GameObject& root = _data->UIContainer().Root();
    _root = root.GetHandle();
    _uiDisplayer->InitCloser(root.GetWorld());
}

// The facade is disposed first because it still refers to the displayer.
UIService::~UIService() {
    if (_interface) {
        _interface->Dispose();
    }
    _uiDisplayer->Dispose();
}

Engine::Subscription UIService::AddViewShown(ShownHandler handler) {
    return _viewShown.Subscribe(std::move(handler));
}

Engine::Subscription UIService::AddViewHidden(HiddenHandler handler) {
    return _viewHidden.Subscribe(std::move(handler));
}

int UIService::GetTotalUICount() {
    return static_cast<int>(_uiDisplayer->GetScreensAndDialogs().size());
}

void UIService::SetEnable(bool isEnable) {
    // Does nothing once the container's root object is gone.
    if (auto* root = _root.Get()) {
        root->SetActive(isEnable);
    }
}

bool UIService::IsViewShown(const TypeId& type) {
    // Only window view models are accepted here; IsShown puts the same question to the displayer
    // without this check.
    if (!type.Implements(TypeOf<Vesk::UI::IWindowViewModel>())) {
        throw std::invalid_argument(type.FullName() + " is not IWindowViewModel!");
    }
    return _uiDisplayer->IsShown(type);
}

bool UIService::IsShown(const TypeId& type) {
    return _uiDisplayer->IsShown(type);
}

// Asks each record rather than stopping at the first. Those that refuse stay listed, and one
// acceptance is enough for true.
bool UIService::TryBackAllPersistent() {
    bool accepted = false;
    for (const auto& record : _uiDisplayer->GetPersistents()) {
        if (record.ViewModel && record.ViewModel->TryBack()) {
            _uiDisplayer->RemovePersistentInList(record);
            accepted = true;
        }
    }
    return accepted;
}

bool UIService::TryBackCurentOverlay() {
    bool accepted = false;
    for (const auto& record : _uiDisplayer->GetOverlays()) {
        if (!record.ViewModel || !record.ViewModel->TryBack()) {
            continue;
        }
        // The terms of use must be answered: asked every time, never taken away.
        if (std::dynamic_pointer_cast<ViewModels::TermsOfUseScreenModel>(record.ViewModel)) {
            // The result stays false if nothing but the terms agreed to go back.
            continue;
        }
        _uiDisplayer->RemoveOverlayInList(record);
        accepted = true;
    }
    return accepted;
}

bool UIService::TryBackCurentScreen() {
    auto& stack = _uiDisplayer->OpenedScreenStack;
    if (stack.empty()) {
        throw std::logic_error("TryBackCurentScreen: no screen was ever opened");
    }
    WindowViewModelPtr top = stack.back();
    // This screen handles back itself: it is not popped here, and the answer is true whatever
    // TryBack returns, even when it is the only screen.
    if (std::dynamic_pointer_cast<ViewModels::ThankForPlayScreenModel>(top)) {
        top->TryBack();
        return true;
    }
    // With A and B on the stack, B is popped first, so code run by its TryBack already finds A on
    // top. With A alone the result is false and A stays.
    if (stack.size() > 1) {
        stack.pop_back();
        return top->TryBack();
    }
    return false;
}

void UIService::ReturnToFirstScreen() {
    auto& stack = _uiDisplayer->OpenedScreenStack;
    // From A, B, C this takes off C, then B, and leaves A; an empty stack is left alone. Each
    // screen is popped before it is asked and its answer is ignored, so a refusal cannot keep the
    // loop going. The local copy keeps the view model alive after the pop.
    while (stack.size() > 1) {
        WindowViewModelPtr top = stack.back();
        stack.pop_back();
        top->TryBack();
    }
}

void UIService::ShowWindow(WindowViewModelPtr wndViewModel, bool immediatly) {
    _interface->ShowWindow(std::move(wndViewModel), {}, immediatly);
}

void UIService::HideWindow(WindowViewModelPtr wndViewModel, Vesk::Common::Action action,
                           bool immediatly) {
    _interface->HideWindow(std::move(wndViewModel), std::move(action), immediatly);
}

std::unique_ptr<UIService> CreateGameUI(Startup::Services& services, Engine::World& world) {
    return std::make_unique<UIService>(std::make_unique<UIData>(world), services.UpdateProvider(),
                                       services);
}

}  // namespace Stories::UI
