#pragma once

#include <memory>
#include <utility>

#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the fade of the screen between scenes (template kind "FadeScreen").
// A fade node waits on its model: the model may be passed once the fade in or out
// has run.
class FadeScreen final : public BasicWindow<ViewModels::FadeScreenModel> {
protected:
    Engine::Routine OnShowing() override {
        return PassAfter(BasicWindow::OnShowing(), ViewModel());
    }
    Engine::Routine OnShowingWithoutAnimation() override {
        return PassAfter(BasicWindow::OnShowingWithoutAnimation(), ViewModel());
    }
    // The fade out has run once the animator's hide has: the model is passed
    // before the window goes inactive, which ends its routines.
    Engine::Routine OnHiding() override { return HideAndPass(); }

private:
    Engine::Routine HideAndPass() {
        auto self = GetHandle();
        auto model = ViewModel();
        if (auto* animator = ShowAnimator()) {
            Engine::Routine hiding = animator->Hide();
            co_await std::move(hiding);
        }
        if (model) {
            model->Passthrough();
        }
        if (self) {
            GetGameObject().SetActive(false);
        }
    }

    // The model is held by the routine: the window may be gone once a hide has run.
    static Engine::Routine PassAfter(Engine::Routine fade,
                                     std::shared_ptr<ViewModels::FadeScreenModel> model) {
        co_await std::move(fade);
        if (model) {
            model->Passthrough();
        }
    }
};

}  // namespace Stories::UI::Views
