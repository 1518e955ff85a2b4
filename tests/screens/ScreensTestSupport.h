#pragma once

// A headless world with the game's window table over the bundled templates, the
// bundled story and configuration, and doubles for what the home, main and
// thank-you screens reach beyond the UI: the audio controller (it notes the
// switches), the back button (it counts its presses) and the statistics.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioController.h"
#include "audio/IAudioController.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "input/IBackButtonHandler.h"
#include "platform/core/UrlOpener.h"
#include "tests/bubbles/BubblesTestSupport.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/views/MainScreen.h"

namespace ScreensTest {

using namespace Stories;
using UI::ViewModels::MainScreenModel;
using UI::ViewModels::MainScreenState;

// Music and sound switches as the controller keeps them.
class Audio final : public Stories::Audio::IAudioController {
public:
    Stories::Audio::AudioSpeaker* Load(const Stories::Audio::AudioId&, bool,
                                       Stories::Audio::SpeakerCallback) override {
        return nullptr;
    }
    Stories::Audio::AudioSpeaker* Play(const Stories::Audio::AudioId& id, bool, float,
                                       float) override {
        played.push_back(id.ToString());
        return nullptr;
    }
    void Mute(Stories::Audio::AudioType type, bool mute) override {
        (type == Stories::Audio::AudioType::Music ? musicMuted : soundMuted) = mute;
        calls.push_back(std::string(type == Stories::Audio::AudioType::Music ? "Music" : "Sound") +
                        (mute ? " muted" : " on"));
    }
    void SetAudioVol(Stories::Audio::AudioType, bool) override {}
    void StopAllSoundEffect(float) override {}
    void StopAllMusic() override {}
    void StopMusicCollection() override {}
    void Stop(const Stories::Audio::AudioId&, float) override {}
    bool IsMuted(Stories::Audio::AudioType type) override {
        return type == Stories::Audio::AudioType::Music ? musicMuted : soundMuted;
    }
    float GetDeviceVolume() override { return -1; }
    void PlayCollection(const std::vector<Stories::Audio::AudioId>&, bool, float, float,
                        bool) override {}
    bool IsSavedVolumeOn() override { return savedVolumeOn; }

    bool savedVolumeOn = true;
    bool musicMuted = false;
    bool soundMuted = false;
    std::vector<std::string> calls;
    std::vector<std::string> played;
};

class BackButton final : public Logic::Input::IBackButtonHandler {
public:
    void BackButtonAction() override { ++presses; }
    int presses = 0;
};

class ScreensWorld : public BubblesTest::BubbleWorld {
protected:
    explicit ScreensWorld(Vesk::Localization::Language language = Vesk::Localization::Language::En)
        : BubbleWorld(language) {
        auto audioDouble = std::make_unique<Audio>();
        audio = audioDouble.get();
        services.SetAudioController(std::move(audioDouble));
        world.Service<Stories::Audio::AudioControllerProvider>().Initialize(*audio);
        auto backDouble = std::make_unique<BackButton>();
        back = backDouble.get();
        services.SetBackButtonHandler(std::move(backDouble));
    }

    std::shared_ptr<MainScreenModel> MainModel() {
        return gameUI->GetUIViewModel<MainScreenModel>();
    }
    // Shows the main screen with its model made at start, and waits for it.
    UI::Views::MainScreen* ShowMain() {
        auto ended = Run(std::make_shared<Scenaries::ShowWindowScenario<MainScreenModel>>());
        RunUntil([&] { return *ended; });
        return ShownView<UI::Views::MainScreen>();
    }
    void HideMain() {
        auto ended = Run(std::make_shared<Scenaries::HideWindowScenario<MainScreenModel>>());
        RunUntil([&] { return *ended; });
    }
    std::vector<std::string> Opened() { return world.Service<Engine::UrlOpener>().Recorded(); }

    Audio* audio = nullptr;
    BackButton* back = nullptr;
};

}  // namespace ScreensTest
