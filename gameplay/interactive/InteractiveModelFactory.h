#pragma once

// The models a node's interactive object is played with: a plain one, passed once
// the player has done what the object asks, and the headphones notice, shown only
// with voice acting and only until the player has confirmed it once.

#include <memory>
#include <string>

#include "config/Config.h"
#include "gameplay/interactive/IInteractive.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"

namespace Stories::Interactive {

class HeadphonesInteractiveModel final : public IInteractiveModel {
public:
    static constexpr const char* kKey = "headphoneWindow";

    HeadphonesInteractiveModel(const Configuration::Config& config,
                               Engine::Preferences* preferences)
        : _speechAsound(config.SpeechAsound), _preferences(preferences) {}

    bool CanBePassed() const override {
        return !_speechAsound || _done || (_preferences && _preferences->HasKey(kKey));
    }
    void Done() override {
        _done = true;
        if (!_preferences) {
            return;
        }
        _preferences->SetString(kKey, kKey);
        try {
            _preferences->Save();
        } catch (const std::exception& error) {
            // The notice is passed all the same; it shows again next time.
            Engine::Log::Warning(std::string("The headphones notice could not be stored: ") +
                                 error.what());
        }
    }

private:
    bool _speechAsound;
    Engine::Preferences* _preferences;
    bool _done = false;
};

class InteractiveModelFactory {
public:
    class InteractiveModel final : public IInteractiveModel {
    public:
        bool CanBePassed() const override { return _done; }
        void Done() override { _done = true; }

    private:
        bool _done = false;
    };

    // "headphones" gives the headphones notice, any other tag a plain model.
    // `preferences` (may be null) keeps the notice's confirmation.
    static InteractiveModelPtr Create(const std::string& tag, const Configuration::Config& config,
                                      Engine::Preferences* preferences = nullptr) {
        if (tag == "headphones") {
            return std::make_shared<HeadphonesInteractiveModel>(config, preferences);
        }
        return std::make_shared<InteractiveModel>();
    }
};

}  // namespace Stories::Interactive
