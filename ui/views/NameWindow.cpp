/*
 * Brings a typed name from the field's end of edit, the confirm button or Enter to Submit, which
 * asks the model to take it. An accepted name closes the window through the model; a refused one
 * shows the error object for a set time. Awake wires the controls, OnIniting readies the window
 * for a model, and both ways of showing focus the field and offer the window as a name input. The
 * _accepted flag is shared by these routes, so after one accepted name further submits do nothing
 * until the next OnIniting.
 */
#include "ui/views/NameWindow.h"

#include <algorithm>

#include "platform/ui/Events.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Views {

void NameWindow::SetParts(const Parts& parts) {
    _parts = parts;
    // A negative time counts as none: -1 becomes 0, while 2 stays 2.
    _parts.time = std::max(0.0f, parts.time);
}

void NameWindow::Awake() {
    BasicWindow::Awake();
    // Without this, a repeated Awake would leave two subscriptions on the field and submit the
    // same edit twice.
    _subscriptions.clear();
    if (auto* field = _parts.inputField) {
        _subscriptions.push_back(
            field->OnEndEdit().Subscribe([this](const std::string& text) { OnEndEdit(text); }));
    }
    if (auto* confirm = _parts.confirm) {
        _subscriptions.push_back(confirm->OnClick().Subscribe([this] {
            if (auto* field = _parts.inputField) {
                Submit(field->GetText());
            }
        }));
    }
}

void NameWindow::OnIniting(std::shared_ptr<ViewModels::INameWindowModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    // A window used again with a new model would otherwise ignore each name after its first
    // accepted one.
    _accepted = false;
    if (const auto& model = ViewModel(); model && _parts.inputField != nullptr) {
        _parts.inputField->SetCharacterLimit(std::max(0, model->GetMaxNameLength()));
    }
    if (_parts.shortNameMessage != nullptr) {
        _parts.shortNameMessage->SetActive(false);
    }
}

Engine::Routine NameWindow::OnShowing() {
    Shown();
    return BasicWindow::OnShowing();
}

Engine::Routine NameWindow::OnShowingWithoutAnimation() {
    Shown();
    return BasicWindow::OnShowingWithoutAnimation();
}

void NameWindow::Shown() {
    if (auto* field = _parts.inputField) {
        field->ActivateInputField();
        if (auto* es = Engine::EventSystem::Current(GetWorld())) {
            es->SetSelectedGameObject(&field->GetGameObject());
        }
        _isKeyboardOpen = true;
    }
    _offer = Play::Hooks::Get().OfferName(*this);
}

void NameWindow::OnDisable() {
    _offer = {};
    _isKeyboardOpen = false;
}

void NameWindow::OnDisposing() {
    _offer = {};
    _subscriptions.clear();
    BasicWindow::OnDisposing();
}

void NameWindow::OnEndEdit(const std::string& text) {
    // Focus is given up only if the field still holds it; a selection that has already moved to
    // another control is left alone.
    if (auto* es = Engine::EventSystem::Current(GetWorld());
        es && _parts.inputField != nullptr &&
        es->CurrentSelected() == &_parts.inputField->GetGameObject()) {
        es->SetSelectedGameObject(nullptr);
    }
    _isKeyboardOpen = false;
    if (!GetGameObject().ActiveInHierarchy()) {
        return;  // the window is going away: what was left in the field is no answer
    }
    Submit(text);
}

// Empty text clears the last name and shows no error. Other text is kept in _lastName even when
// the model refuses it.
void NameWindow::Submit(const std::string& text) {
    const auto& model = ViewModel();
    if (_accepted || !model) {
        return;
    }
    if (text.empty()) {
        _lastName.clear();
        return;
    }
    _lastName = text;
    if (model->TrySetName(text) == ViewModels::NameValidationType::ValideName) {
        // Set before Close, so an end of edit raised while the window closes is dropped by the
        // check above.
        _accepted = true;
        _offer = {};
        auto keep = model;  // closing unbinds the model the window holds
        keep->Close();
        return;
    }
    ShowShortName();
}

void NameWindow::ShowShortName() {
    if (_parts.shortNameMessage == nullptr) {
        return;
    }
    // A second refusal restarts the countdown: with a time of 2, refusals at 0 and 1.5 seconds
    // hide the error at 3.5, not at 2.
    if (_errorTimer) {
        StopRoutine(_errorTimer);
    }
    _parts.shortNameMessage->SetActive(true);
    _errorTimer = StartRoutine(HideShortNameAfter(_parts.time));
}

Engine::Routine NameWindow::HideShortNameAfter(float seconds) {
    co_await Engine::WaitSeconds{seconds};
    if (_parts.shortNameMessage != nullptr) {
        _parts.shortNameMessage->SetActive(false);
    }
}

bool NameWindow::ShortNameShown() const {
    return _parts.shortNameMessage != nullptr && _parts.shortNameMessage->ActiveSelf();
}

std::string NameWindow::PredefinedName() {
    const auto& model = ViewModel();
    return model ? model->PredefinedName() : std::string();
}

void NameWindow::Enter(const std::string& name) {
    if (auto* field = _parts.inputField) {
        field->SetText(name);
    }
    // The name is passed on directly, so this works even without a field.
    Submit(name);
}

void RegisterNameWindow(Engine::ComponentRegistry& registry) {
    registry.Register<NameWindow>(
        "NameWindow", [](NameWindow& view, const Engine::TemplateSettings& s) {
            NameWindow::Parts parts;
            parts.inputField = s.Component<Engine::InputField>("inputField");
            parts.shortNameMessage = s.Object("shortNameMessage");
            parts.confirm = s.Component<Engine::Button>("confirm");
            parts.time = s.Float("time", 2);
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
