/*
 * Keeps the music and sound sliders, their handles, the audio controller and the stored volumes in
 * step. A move of a slider goes through OnValueChanged, which updates the handle, switches the
 * audio and saves through the model. OnIniting sends the stored values down the same path, while
 * each later showing only redraws them. The _switches table built by SetParts drives all of this,
 * so the parts must be set before Awake subscribes to the sliders.
 */
#include "ui/views/SettingsScreen.h"

#include "audio/AudioController.h"
#include "platform/ui/Template.h"
#include "ui/views/Wiring.h"

namespace Stories::UI::Views {

namespace {

using Wiring::Held;

}  // namespace

void SettingsScreen::SetParts(const Parts& parts) {
    _parts = parts;
    // One row ties a kind of audio to its controls; the loops below work from these rows, so a
    // slider without a row is neither loaded nor saved.
    _switches = {
        {Audio::AudioType::Music, Held(parts.musicSlider), Held(parts.musicHandle)},
        {Audio::AudioType::Sound, Held(parts.soundSlider), Held(parts.soundHandle)},
    };
}

// Null both for a kind that has no row and for a row whose slider is absent.
Engine::Slider* SettingsScreen::SliderOf(Audio::AudioType type) const {
    for (const auto& s : _switches) {
        if (s.type == type) {
            return s.slider.Get();
        }
    }
    return nullptr;
}

void SettingsScreen::Awake() {
    BasicWindow::Awake();
    _subscriptions.clear();
    for (const auto& s : _switches) {
        if (auto* slider = s.slider.Get()) {
            // Copied for the callback, which then doesn't depend on a row that SetParts may
            // replace.
            const auto type = s.type;
            _subscriptions.push_back(slider->OnValueChanged().Subscribe(
                [this, type](float value) { OnValueChanged(type, value); }));
        }
    }
    for (auto* button : {_parts.shelter, _parts.closeButton}) {
        if (button != nullptr) {
            _subscriptions.push_back(button->OnClick().Subscribe([this] { CloseThroughModel(); }));
        }
    }
}

void SettingsScreen::OnIniting(std::shared_ptr<ViewModels::ISettingsScreenModel> viewModel) {
    BasicWindow::OnIniting(std::move(viewModel));
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    for (const auto& s : _switches) {
        if (auto* slider = s.slider.Get()) {
            const float value = model->LoadVolume(s.type);
            // Set silently, so the subscription from Awake doesn't run as well as the direct call
            // below. That call takes the value back from the slider, so what is applied and saved
            // is what the slider really holds.
            slider->SetValueWithoutNotify(value);
            // The stored value is put into effect, as a move of the switch would.
            OnValueChanged(s.type, slider->Value());
        }
    }
}

Engine::Routine SettingsScreen::OnShowing() {
    ShowStoredValues();
    return BasicWindow::OnShowing();
}

Engine::Routine SettingsScreen::OnShowingWithoutAnimation() {
    ShowStoredValues();
    return BasicWindow::OnShowingWithoutAnimation();
}

// Unlike OnIniting, this touches neither the audio controller nor the store: it only moves the
// sliders and redraws the handles.
void SettingsScreen::ShowStoredValues() {
    const auto& model = ViewModel();
    if (!model) {
        return;
    }
    for (const auto& s : _switches) {
        if (auto* slider = s.slider.Get()) {
            slider->SetValueWithoutNotify(model->LoadVolume(s.type));
            ShowHandle(s, slider->Value());
        }
    }
}

// The slider's value serves directly as the alpha: 1 shows the handle fully, 0 makes it
// transparent.
void SettingsScreen::ShowHandle(const Switch& s, float value) {
    if (auto* handle = s.handle.Get()) {
        handle->SetAlpha(value);
    }
}

void SettingsScreen::OnValueChanged(Audio::AudioType type, float value) {
    for (const auto& s : _switches) {
        if (s.type == type) {
            ShowHandle(s, value);
        }
    }
    // Through the world's provider: the controller may come later than the window.
    if (auto* audio = GetWorld().Service<Audio::AudioControllerProvider>().Controller()) {
        // The controller gets only on or off: 0 gives false, 1 or any other value true. The number
        // itself goes to SaveVolume, which runs even when there is no controller yet.
        audio->SetAudioVol(type, value != 0);
    }
    if (const auto& model = ViewModel()) {
        model->SaveVolume(type, value);
    }
}

void SettingsScreen::CloseThroughModel() {
    if (const auto& model = ViewModel()) {
        model->Close();
    }
}

void RegisterSettingsScreen(Engine::ComponentRegistry& registry) {
    registry.Register<SettingsScreen>(
        "SettingsScreen", [](SettingsScreen& view, const Engine::TemplateSettings& s) {
            // Gathered first and handed over in one call, because SetParts builds the whole switch
            // table from a single set.
            SettingsScreen::Parts parts;
            parts.shelter = s.Component<Engine::Button>("shelter");
            parts.closeButton = s.Component<Engine::Button>("closeButton");
            parts.musicSlider = s.Component<Engine::Slider>("musicSlider");
            parts.soundSlider = s.Component<Engine::Slider>("soundSlider");
            parts.notificationsSlider = s.Component<Engine::Slider>("notificationsSlider");
            parts.musicHandle = s.Component<Engine::Image>("musicHandle");
            parts.soundHandle = s.Component<Engine::Image>("soundHandle");
            view.SetParts(parts);
        });
}

}  // namespace Stories::UI::Views
