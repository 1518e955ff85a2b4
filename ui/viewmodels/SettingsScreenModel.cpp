/*
 * Keeps one volume per audio type in the player's preferences, under the type's text as key. Both
 * loading and saving first fill in missing defaults, once per binding of the model, and each save
 * is written out at once. Without an environment or a component to reach the world through, saving
 * does nothing and loading gives 0.
 */
#include "ui/viewmodels/SettingsScreenModel.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"

namespace Stories::UI::ViewModels {

namespace {

constexpr Audio::AudioType kTypes[] = {Audio::AudioType::None, Audio::AudioType::Music,
                                       Audio::AudioType::Sound, Audio::AudioType::Effect,
                                       Audio::AudioType::All};

void Flush(Engine::Preferences& preferences) {
    try {
        preferences.Save();
    } catch (const std::exception& e) {
        // The volume still applies to this run; only remembering it failed.
        Engine::Log::Error(std::string("The sound settings could not be saved: ") + e.what());
    }
}

}  // namespace

Engine::Preferences* SettingsScreenModel::Preferences() {
    if (Environment == nullptr) {
        return nullptr;
    }
    auto* hub = dynamic_cast<Engine::Component*>(&Environment->UpdateProvider());
    return hub != nullptr ? &hub->GetWorld().PlayerPrefs() : nullptr;
}

void SettingsScreenModel::OnIniting() {
    // Makes the next load or save look for missing keys again.
    _defaultsStored = false;
}

void SettingsScreenModel::StoreDefaults(Engine::Preferences& preferences) {
    if (_defaultsStored) {
        return;
    }
    _defaultsStored = true;
    bool stored = false;
    for (auto type : kTypes) {
        const std::string key = Audio::ToString(type);
        // Only absent keys get the default, so a volume the player has set is kept, even one of 0.
        if (!preferences.HasKey(key)) {
            preferences.SetFloat(key, defaultVolume);
            stored = true;
        }
    }
    if (stored) {
        Flush(preferences);
    }
}

void SettingsScreenModel::SaveVolume(Audio::AudioType type, float volume) {
    if (auto* preferences = Preferences()) {
        // Defaults go in before the new value: if Music is saved first with no keys stored, all
        // five types get the default, then Music alone is overwritten.
        StoreDefaults(*preferences);
        preferences->SetFloat(Audio::ToString(type), volume);
        Flush(*preferences);
    }
}

float SettingsScreenModel::LoadVolume(Audio::AudioType type) {
    auto* preferences = Preferences();
    if (preferences == nullptr) {
        return 0;
    }
    StoreDefaults(*preferences);
    return preferences->GetFloat(Audio::ToString(type), 0);
}

bool SettingsScreenModel::TryBack() {
    Close();
    return true;
}

}  // namespace Stories::UI::ViewModels
