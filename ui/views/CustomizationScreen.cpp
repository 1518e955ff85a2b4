#include "ui/views/CustomizationScreen.h"

#include "platform/ui/Controls.h"

namespace Stories::UI::Views {

void CustomizationScreen::Awake() {
    BasicWindow::Awake();
    _clicks.clear();
    if (auto* accept = GetGameObject().Find("Accept")) {
        if (auto* button = accept->GetComponent<Engine::Button>()) {
            _clicks.push_back(button->OnClick().Subscribe([this] { Take(kAcceptChoice); }));
        }
    }
    _back = GetGameObject().Find("Back");
    if (_back) {
        if (auto* button = _back->GetComponent<Engine::Button>()) {
            _clicks.push_back(button->OnClick().Subscribe([this] { Take(kBackChoice); }));
        }
    }
}

void CustomizationScreen::OnIniting(
    std::shared_ptr<ViewModels::ICustomizationScreenModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    auto model = std::dynamic_pointer_cast<ViewModels::CustomizationScreenModel>(ViewModel());
    const auto* payload = model ? model->Payload() : nullptr;
    if (_back) {
        _back->SetActive(payload && payload->CanBack());
    }
}

Engine::Routine CustomizationScreen::OnShowing() {
    _offer = Play::Hooks::Get().OfferChoice(*this);
    return BasicWindow::OnShowing();
}

Engine::Routine CustomizationScreen::OnShowingWithoutAnimation() {
    _offer = Play::Hooks::Get().OfferChoice(*this);
    return BasicWindow::OnShowingWithoutAnimation();
}

void CustomizationScreen::OnDisable() {
    _offer = {};
}

void CustomizationScreen::OnDisposing() {
    _offer = {};
    BasicWindow::OnDisposing();
}

// Accept, and Back when the node has a back link (its button is shown): what a
// player's tap can take.
std::vector<Play::AnswerInfo> CustomizationScreen::Answers() {
    std::vector<Play::AnswerInfo> answers{Play::AnswerInfo{"accept", 0, true}};
    if (_back && _back->ActiveSelf()) {
        answers.push_back(Play::AnswerInfo{"back", 0, true});
    }
    return answers;
}

void CustomizationScreen::Choose(int index) {
    if (index == 1) {
        Take(kAcceptChoice);
    } else if (index == 2 && _back && _back->ActiveSelf()) {
        Take(kBackChoice);
    }
}

void CustomizationScreen::Take(int choice) {
    if (auto model = std::dynamic_pointer_cast<ViewModels::CustomizationScreenModel>(ViewModel())) {
        model->Choose(choice);
    }
}

}  // namespace Stories::UI::Views
