#include "ui/views/FadeScreen.h"

#include <algorithm>

#include "framework/common/PlayHooks.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

void FadeScreen::SetParts(Engine::Animator* anim, Engine::Image* image) {
    _anim = anim != nullptr ? Engine::Object::HandleTo(*anim) : Engine::Handle<Engine::Animator>();
    _image = image != nullptr ? Engine::Object::HandleTo(*image) : Engine::Handle<Engine::Image>();
}

void FadeScreen::TakeFadeData() {
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    // A negative or non-finite time is no time to wait: the fade is instant.
    _time = model->Time() > 0 ? model->Time() : 0;
    if (Environment != nullptr) {
        _color = Environment->UIResources().GetColor(model->ColorId());
    }
    if (auto* image = _image.Get()) {
        image->SetColor(_color);
    }
}

Engine::Routine FadeScreen::Run(std::string state, bool hiding) {
    auto self = GetHandle();
    auto model = ViewModel();  // held: the window may be gone once the fade has run
    // A fade that starts while an earlier one still runs (shown again during its
    // hide) takes over: the earlier one, when its time is up, neither passes the
    // newer fade's node nor hides the window shown again.
    const std::uint64_t run = ++_runs;
    TakeFadeData();
    const float time = _time;
    Play::Hooks::Get().Fade(hiding ? "Hide" : "Open", model ? model->ColorId().Value() : "", time);
    if (auto* anim = _anim.Get()) {
        if (time > 0) {
            anim->Play(state, 0, 0.0f);
            const auto info = anim->CurrentState(0);
            const float length = info && info->length > 0 ? info->length : 1.0f;
            anim->SetSpeed(length / time);
        } else {
            // The end of the fade at once, with no division by a time of 0.
            anim->SetSpeed(1);
            anim->Play(state, 0, 1.0f);
        }
    }
    if (time > 0) {
        co_await Engine::WaitSeconds{time};
    }
    if (!self || run != _runs) {
        co_return;
    }
    if (model) {
        model->Passthrough();
    }
    if (hiding) {
        GetGameObject().SetActive(false);
    }
}

void RegisterFadeScreen(Engine::ComponentRegistry& registry) {
    registry.Register<FadeScreen>("FadeScreen", [](FadeScreen& view,
                                                   const Engine::TemplateSettings& s) {
        view.SetParts(s.Component<Engine::Animator>("anim"), s.Component<Engine::Image>("image"));
    });
}

}  // namespace Stories::UI::Views
