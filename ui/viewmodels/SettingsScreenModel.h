#pragma once

#include "audio/AudioTypes.h"
#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Engine {
class Preferences;
}

namespace Stories::UI::ViewModels {

// The interface the settings screen is addressed by: the volume of each kind of
// sound, kept in the preferences under the kind's name ("Music", "Sound", ...).
class ISettingsScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // Stores the volume and writes the preferences.
    virtual void SaveVolume(Audio::AudioType type, float volume) = 0;
    // The stored volume; 0 when none is stored.
    virtual float LoadVolume(Audio::AudioType type) = 0;
};

// The view model of the settings screen. Made at start by the window table and kept
// for the whole run. The full volume is stored for every kind not stored yet before
// the first volume is read or written (not at start, so a run that never opens the
// settings writes no preferences for them).
class SettingsScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                            public virtual ISettingsScreenModel {
public:
    static constexpr float defaultVolume = 1;

    void SaveVolume(Audio::AudioType type, float volume) override;
    float LoadVolume(Audio::AudioType type) override;
    // Closes the window; the back key never goes past it.
    bool TryBack() override;

protected:
    void OnIniting() override;

private:
    // The game world's preferences; null before the model has its services.
    Engine::Preferences* Preferences();
    void StoreDefaults(Engine::Preferences& preferences);

    bool _defaultsStored = false;
};

}  // namespace Stories::UI::ViewModels
