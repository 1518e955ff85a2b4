#pragma once

// The base of every window: a component on the root object of a window template.
// TViewModel is the view-model interface the window shows, TEnvironment the data
// views receive (the service container's view side in the game).

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/common/Interfaces.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIView.h"
#include "ui/framework/UIViewContext.h"
#include "ui/framework/UIViewSettings.h"

namespace Vesk::UI {

template <class TViewModel, class TEnvironment>
class Window : public Engine::Component,
               public virtual IWindow,
               public Common::IDataSettable<TEnvironment> {
public:
    // The view model must be a TViewModel (std::invalid_argument otherwise).
    void Init(ViewModelPtr viewModel) override {
        auto typed = std::dynamic_pointer_cast<TViewModel>(viewModel);
        if (!typed) {
            const std::string given =
                viewModel ? TypeId::Of(typeid(*viewModel)).FullName() : std::string("null");
            throw std::invalid_argument("Cannot cast " + given + " to " +
                                        TypeOf<TViewModel>().FullName() + " for the window " +
                                        TypeId::Of(typeid(*this)).Name());
        }
        OnIniting(std::move(typed));
    }

    // Made on first request, from the settings authored on this object.
    IUIViewContext* Context() override {
        if (!_context) {
            if (auto* authored = GetGameObject().template GetComponent<UIViewSettingsComponent>()) {
                _settings = authored->Settings;
            }
            _context = std::make_unique<UIViewContext>(GetGameObject(), _settings);
        }
        return _context.get();
    }

    Engine::Routine Show(bool immediatly) override { return ShowSequence(immediatly); }
    Engine::Routine Hide(bool immediatly) override { return HideSequence(immediatly); }
    // Only tells the concrete window; destroying the object is the framework's job.
    void Destroy() override { OnDisposing(); }

    void SetData(TEnvironment& data) override { Environment = &data; }

protected:
    virtual void OnIniting(std::shared_ptr<TViewModel> viewModel) = 0;
    virtual Engine::Routine OnShowingWithoutAnimation() { return RunAnimatorShow(); }
    virtual Engine::Routine OnShowing() { return RunAnimatorShow(); }
    // Runs the animator's hide, then deactivates the object.
    virtual Engine::Routine OnHiding() { return RunAnimatorHideAndDeactivate(); }
    virtual void OnDisposing() = 0;

    void Awake() override { FindShowAnimator(); }

    IShowAnimator* ShowAnimator() {
        FindShowAnimator();
        return _showAnimator;
    }

    UIViewSettings _settings;
    TEnvironment* Environment = nullptr;

private:
    void FindShowAnimator() {
        if (!_animatorLooked) {
            _animatorLooked = true;
            _showAnimator = GetGameObject().template GetComponent<IShowAnimator>();
        }
    }

    Engine::Routine RunAnimatorShow() {
        if (auto* animator = ShowAnimator()) {
            Engine::Routine showing = animator->Show();
            co_await std::move(showing);
        }
    }

    Engine::Routine RunAnimatorHideAndDeactivate() {
        auto self = GetHandle();
        if (auto* animator = ShowAnimator()) {
            Engine::Routine hiding = animator->Hide();
            co_await std::move(hiding);
        }
        if (self) {
            GetGameObject().SetActive(false);
        }
    }

    // Hosted by whoever starts it; the window's own steps run on the window.
    Engine::Routine ShowSequence(bool immediatly) {
        auto self = GetHandle();
        GetGameObject().SetActive(true);
        if (!self || !GetGameObject().ActiveInHierarchy()) {
            co_return;  // under an inactive parent: its routines could not run
        }
        // The handle is kept in a local: g++ 12 mishandles temporaries that live
        // across a co_await.
        Engine::RoutineHandle showing;
        if (immediatly) {
            showing = StartRoutine(OnShowingWithoutAnimation());
        } else {
            showing = StartRoutine(OnShowing());
        }
        co_await showing;
    }

    Engine::Routine HideSequence(bool immediatly) {
        auto self = GetHandle();
        if (!GetGameObject().ActiveSelf()) {
            Engine::Log::Warning("Try to hide already hidden window");
            co_return;
        }
        co_await Engine::EndOfFrame{};
        if (!self) {
            co_return;
        }
        if (!immediatly) {
            if (!GetGameObject().ActiveInHierarchy()) {
                GetGameObject().SetActive(false);
                co_return;
            }
            Engine::RoutineHandle hiding = StartRoutine(OnHiding());
            co_await hiding;
            co_return;
        }
        if (auto* animator = ShowAnimator(); animator && GetGameObject().ActiveInHierarchy()) {
            Engine::RoutineHandle hiding = StartRoutine(animator->Hide());
            co_await hiding;
            if (!self) {
                co_return;
            }
        }
        GetGameObject().SetActive(false);
    }

    IShowAnimator* _showAnimator = nullptr;
    bool _animatorLooked = false;
    std::unique_ptr<UIViewContext> _context;
};

}  // namespace Vesk::UI
