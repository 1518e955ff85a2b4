/*
 * Puts the model's text on a prompt and turns the first press after a show into one Close call on
 * the model. Both ways of showing run through ToFrontAndShow, which stamps the frame and clears
 * the closed flag. Update then polls against that state each frame and rewrites the label when the
 * translations version has moved.
 */
#include "ui/views/TapToContinueScreen.h"

#include "localization/LocaleString.h"
#include "platform/core/Input.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

void TapToContinueScreen::SetLabel(Engine::Text* label) {
    _label = label != nullptr ? Engine::Object::HandleTo(*label) : Engine::Handle<Engine::Text>();
}

void TapToContinueScreen::OnIniting(
    std::shared_ptr<ViewModels::ITapToContinueScreenModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    ShowLabel();
}

void TapToContinueScreen::ShowLabel() {
    // Recorded before the early return, so a window without a label or model does not come back
    // here from Update every frame.
    _labelVersion = Vesk::Localization::LocaleStringBase::TranslationsVersion();
    auto* label = _label.Get();
    const auto& model = ViewModel();
    if (label == nullptr || !model) {
        return;
    }
    auto locale = model->GetLabel();
    label->SetText(locale ? locale->Translation() : std::string());
}

Engine::Routine TapToContinueScreen::OnShowing() {
    return ToFrontAndShow(true);
}
Engine::Routine TapToContinueScreen::OnShowingWithoutAnimation() {
    return ToFrontAndShow(false);
}

Engine::Routine TapToContinueScreen::ToFrontAndShow(bool animated) {
    _shownFrame = GetWorld().GetTime().frameCount;
    _closed = false;
    GetGameObject().SetAsLastSibling();
    ShowLabel();
    if (animated) {
        // The prompt fades in; it takes taps as soon as it is there.
        if (auto* animator = ShowAnimator()) {
            // Started but not awaited: the show itself ends after one frame while the fade runs
            // on.
            StartRoutine(animator->Show());
        }
    }
    co_await Engine::NextFrame{};
}

void TapToContinueScreen::Update() {
    if (_labelVersion != Vesk::Localization::LocaleStringBase::TranslationsVersion()) {
        ShowLabel();
    }
    const auto& model = ViewModel();
    // For a show in frame 100, a press in frame 100 is passed over and frame 101 is the first that
    // counts.
    if (!model || _closed || GetWorld().GetTime().frameCount <= _shownFrame) {
        return;
    }
    if (GetWorld().Input().AnyWentDown()) {
        // Once: a second tap while the prompt fades out runs no second close action.
        _closed = true;
        // The copy holds the model until Close returns, even if closing makes the window let go of
        // its own pointer.
        auto keep = model;
        keep->Close();
    }
}

void RegisterTapToContinueScreen(Engine::ComponentRegistry& registry) {
    registry.Register<TapToContinueScreen>(
        "TapToContinueScreen", [](TapToContinueScreen& view, const Engine::TemplateSettings& s) {
            view.SetLabel(s.Component<Engine::Text>("label"));
        });
}

}  // namespace Stories::UI::Views
