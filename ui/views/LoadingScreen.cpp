/*
 * Shows start-up progress by polling: each update reads the model again and writes to whichever
 * parts the template supplied, so no subscription to the model is kept. Initialising picks one
 * hint and keeps its number rather than its text, which lets the text be fetched again when the
 * translations version moves on. The parts are plain pointers that may be null, so each use tests
 * them first, and they must be set before initialising for the hint and logo to be filled in. The
 * show and hide routines only drive the animator and the window's active flag.
 */
#include "ui/views/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "localization/LocaleString.h"
#include "localization/game/TranslationsDictionary.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

namespace {

// Both ends are included, so a count of 17 gives 1 to 17. The count must be at least 1, because
// the distribution requires its lower bound not to exceed its upper one. The generator is seeded
// once and then shared by all calls.
int RandomHint(int count) {
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<int>(1, count)(random);
}

const Localization::LocaleStringPtr& Hint(int number) {
    const auto& ui = Localization::TranslationsDictionary::UI::Get();
    const Localization::LocaleStringPtr* hints[] = {
        &ui.LoadingScreenHint1,  &ui.LoadingScreenHint2,  &ui.LoadingScreenHint3,
        &ui.LoadingScreenHint4,  &ui.LoadingScreenHint5,  &ui.LoadingScreenHint6,
        &ui.LoadingScreenHint7,  &ui.LoadingScreenHint8,  &ui.LoadingScreenHint9,
        &ui.LoadingScreenHint10, &ui.LoadingScreenHint11, &ui.LoadingScreenHint12,
        &ui.LoadingScreenHint13, &ui.LoadingScreenHint14, &ui.LoadingScreenHint15,
        &ui.LoadingScreenHint16, &ui.LoadingScreenHint17};
    // Numbers start at 1 and the array at 0. Clamping keeps a custom picker's number inside the
    // array: 20 reads the seventeenth entry. The array must hold kHintCount entries, so change
    // both together.
    return *hints[std::clamp(number, 1, LoadingScreen::kHintCount) - 1];
}

}  // namespace

std::string ProgressLabel(float progress) {
    // Written as a negated test so that NaN also ends here; converting NaN to an int below would
    // be undefined.
    if (!(progress > 0)) {
        return "0%";
    }
    // The cap comes before the scaling, so 1.7 reads 100%, while 0.456 becomes 45.6 and then 45.
    const double percent = std::trunc(static_cast<double>(std::min(progress, 1.0f)) * 100.0);
    return std::to_string(static_cast<int>(percent)) + "%";
}

void LoadingScreen::SetParts(const Parts& parts) {
    _parts = parts;
}

void LoadingScreen::OnIniting(std::shared_ptr<ViewModels::ILoadingScreenModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    // The picker is asked only here, so it must be set before the window is initialised. The
    // number is stored as picked: 0 or less leaves the template's text in place, and one that is
    // too high is clamped only at the lookup.
    _hint = (_pickHint ? _pickHint : RandomHint)(kHintCount);
    ShowHint();
    if (_parts.logo != nullptr) {
        if (auto sprite =
                Localization::LocalizedImagesDictionary::Image::halcyraLogo()->LocalizedSprite()) {
            _parts.logo->SetSprite(std::const_pointer_cast<Engine::Sprite>(sprite));
        }
    }
    ShowProgress();
}

void LoadingScreen::ShowHint() {
    // Recorded even when there is no hint text to set; otherwise Update would see a difference and
    // call this on each frame.
    _hintVersion = Vesk::Localization::LocaleStringBase::TranslationsVersion();
    if (_parts.hint != nullptr && _hint > 0) {
        _parts.hint->SetText(Hint(_hint)->Translation());
    }
}

void LoadingScreen::ShowProgress() {
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    const bool failed = model->Failed();
    if (_parts.failure != nullptr && _parts.failure->ActiveSelf() != failed) {
        _parts.failure->SetActive(failed);
    }
    // Equality means the group is in the wrong state: active after a failure, or inactive without
    // one. SetActive is thus called only on a change, though this runs at every update.
    if (_parts.progressGroup != nullptr && _parts.progressGroup->ActiveSelf() == failed) {
        _parts.progressGroup->SetActive(!failed);
    }
    // Without a card of its own, the hint's text object is switched instead.
    Engine::GameObject* hint =
        _parts.hintGroup != nullptr
            ? _parts.hintGroup
            : (_parts.hint != nullptr ? &_parts.hint->GetGameObject() : nullptr);
    if (hint != nullptr && hint->ActiveSelf() == failed) {
        hint->SetActive(!failed);
    }
    const float progress = std::clamp(model->GetProgress(), 0.0f, 1.0f);
    if (_parts.progress != nullptr) {
        _parts.progress->SetFillAmount(progress);
    }
    if (_parts.percent != nullptr) {
        auto label = ProgressLabel(progress);
        // Many progress values share a label, such as 0.451 and 0.458 with "45%", so the text is
        // set only when the label differs.
        if (_parts.percent->GetText() != label) {
            _parts.percent->SetText(std::move(label));
        }
    }
}

void LoadingScreen::Update() {
    if (_hintVersion != Vesk::Localization::LocaleStringBase::TranslationsVersion()) {
        ShowHint();
    }
    ShowProgress();
}

Engine::Routine LoadingScreen::OnShowing() {
    if (auto* anim = _parts.anim) {
        anim->Play("IN", 0, 0.0f);
    }
    // The wait is fixed: it neither follows the length of "IN" nor depends on there being an
    // animator.
    co_await Engine::WaitSeconds{kShowSeconds};
}

Engine::Routine LoadingScreen::OnShowingWithoutAnimation() {
    if (auto* anim = _parts.anim) {
        // Starts "IN" at normalized time 1, its end, so the window takes its final look without a
        // wait.
        anim->Play("IN", 0, 1.0f);
    }
    co_return;
}

Engine::Routine LoadingScreen::OnHiding() {
    // The window may be destroyed while this routine is suspended, so the handle is tested after
    // each frame and again before the object is touched.
    auto self = GetHandle();
    if (auto* anim = _parts.anim; anim != nullptr && anim->HasState(0, "OUT")) {
        anim->Play("OUT", 0, 0.0f);
        while (self) {
            const auto state = anim->CurrentState(0);
            // Leaving "OUT" for another state also ends the wait, so a hide cannot hang on an
            // animation that was replaced.
            if (!state || state->name != "OUT" || state->normalizedTime >= 1) {
                break;
            }
            co_await Engine::NextFrame{};
        }
    }
    if (self) {
        GetGameObject().SetActive(false);
    }
}

void RegisterLoadingScreen(Engine::ComponentRegistry& registry) {
    registry.Register<LoadingScreen>("LoadingScreen",
                                     [](LoadingScreen& view, const Engine::TemplateSettings& s) {
                                         LoadingScreen::Parts parts;
                                         parts.progress = s.Component<Engine::Image>("progress");
                                         parts.percent = s.Component<Engine::Text>("percent");
                                         parts.hint = s.Component<Engine::Text>("hint");
                                         parts.hintGroup = s.Object("hintGroup");
                                         parts.logo = s.Component<Engine::Image>("logo");
                                         parts.anim = s.Component<Engine::Animator>("anim");
                                         parts.failure = s.Object("failure");
                                         parts.progressGroup = s.Object("progressGroup");
                                         view.SetParts(parts);
                                     });
}

}  // namespace Stories::UI::Views
