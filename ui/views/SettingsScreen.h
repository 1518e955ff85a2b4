#pragma once

// The window of the settings screen (template kind "SettingsScreen"): a switch for
// the music and one for the sounds. A switch is a slider of whole values: moving it
// turns its kind of sound on or off on the audio controller, dims its handle when
// off and stores the value under the kind's name. The notifications switch is
// drawn but changes nothing. The background and the close button close the window.
//
//   {"type": "SettingsScreen", "shelter": {"ref": "Shelter"},
//    "closeButton": {"ref": "Card/Close"},
//    "musicSlider": {"ref": "Card/MusicSlider"}, "soundSlider": {"ref": "Card/SoundSlider"},
//    "notificationsSlider": {"ref": "Card/NotificationsSlider"},
//    "musicHandle": {"ref": "Card/MusicSlider/Fill"},
//    "soundHandle": {"ref": "Card/SoundSlider/Fill"}}

#include <vector>

#include "audio/AudioTypes.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class SettingsScreen final : public BasicWindow<ViewModels::ISettingsScreenModel> {
public:
    struct Parts {
        Engine::Button* shelter = nullptr;
        Engine::Button* closeButton = nullptr;
        Engine::Slider* musicSlider = nullptr;
        Engine::Slider* soundSlider = nullptr;
        Engine::Slider* notificationsSlider = nullptr;
        Engine::Image* musicHandle = nullptr;
        Engine::Image* soundHandle = nullptr;
    };
    void SetParts(const Parts& parts);

    Engine::Slider* SliderOf(Audio::AudioType type) const;

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::ISettingsScreenModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;

private:
    struct Switch {
        Audio::AudioType type;
        Engine::Handle<Engine::Slider> slider;
        Engine::Handle<Engine::Image> handle;
    };
    void OnValueChanged(Audio::AudioType type, float value);
    void ShowHandle(const Switch& s, float value);
    // The stored values, without telling anyone (the cached window shows again
    // what another screen may have switched meanwhile).
    void ShowStoredValues();
    void CloseThroughModel();

    Parts _parts;
    std::vector<Switch> _switches;
    std::vector<Engine::Subscription> _subscriptions;
};

void RegisterSettingsScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
