#pragma once

// A world with the audio controller of the bundled template over a data folder
// of its own, filled with clips made here (WAV files of sines), on the fixed
// step clock, its mix captured.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioController.h"
#include "framework/common/FrameEventProvider.h"
#include "platform/audio/AudioCapture.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Resources.h"
#include "resources/ResourceService.h"
#include "tests/mixer/Clips.h"

namespace AudioTest {

namespace fs = std::filesystem;
using namespace Stories::Audio;

inline constexpr double kStep = 1.0 / 60.0;

// The lines the engine's log got while it was listened to.
class LogLines {
public:
    LogLines()
        : _subscription(Engine::Log::Listen(
              [this](Engine::LogLevel, const std::string& line) { lines.push_back(line); })) {}
    bool Has(const std::string& text) const {
        for (const auto& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::size_t Count(const std::string& text) const {
        std::size_t n = 0;
        for (const auto& line : lines) {
            n += line.find(text) != std::string::npos;
        }
        return n;
    }
    std::vector<std::string> lines;

private:
    Engine::Subscription _subscription;
};

class AudioWorld : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        // The process in the name: the same test run at once from two build trees
        // must not share (and remove) one folder.
        _root = fs::temp_directory_path() /
                ("stories-audio-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(_root);
        fs::create_directories(_root / "Audio");
        fs::copy_file(fs::path(STORIES_DATA_DIR) / "Audio" / "AudioController.json",
                      _root / "Audio" / "AudioController.json");
    }
    void TearDown() override {
        _world.reset();
        _resources.reset();
        fs::remove_all(_root);
    }

    // A clip of `seconds` of a sine at `path` below the data folder ("Audio/Music/a").
    void MakeClip(const std::string& path, double seconds, double hz = 440) {
        auto file = _root / (path + ".wav");
        fs::create_directories(file.parent_path());
        Engine::WriteFileAtomically(
            file, TestClips::Wav16(TestClips::Sine(seconds, hz, 0.5f, 22050), 22050, 1));
    }
    void WriteFile(const std::string& path, const std::string& bytes) {
        auto file = _root / path;
        fs::create_directories(file.parent_path());
        Engine::WriteFileAtomically(file, bytes);
    }

    // A new world over the folder (the preferences file in it too), with the
    // controller made from the template and initialised with `manifest`.
    AudioController& Start(const std::string& manifest) {
        _world.reset();
        _resources.reset();
        _world = std::make_unique<Engine::World>(std::make_unique<Engine::FixedStepClock>(kStep));
        Engine::ResourceCache::Of(*_world).SetRoot(_root);
        _world->SetPreferencesFile(_root / "prefs.json");
        auto& hub =
            _world->CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        _resources = std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, hub, _root, _root / "downloads");
        auto capture = std::make_unique<Engine::AudioCapture>();
        _capture = capture.get();
        _world->Service<Engine::AudioMixer>().SetOutput(std::move(capture));
        AudioController& controller = FindOrCreateAudioController(*_world, _resources.get());
        controller.Init(*_resources, AudioLibrary::FromJson(manifest, "manifest"));
        _controller = &controller;
        return controller;
    }
    Stories::IResourceService& Resources() { return *_resources; }
    // Ends the world as the game does when it quits (the preferences are saved).
    void Quit() {
        _world->NotifyQuitting();
        _world.reset();
        _resources.reset();
        _controller = nullptr;
        _capture = nullptr;
    }

    void Frames(int n) { _world->RunFrames(n); }
    void Seconds(double s) { _world->RunFor(s); }
    Engine::World& World() { return *_world; }
    AudioController& Controller() { return *_controller; }
    MusicSystem& Music() { return *_controller->Music(); }
    SoundSystem& Sound() { return *_controller->Sound(); }
    Engine::AudioCapture& Capture() { return *_capture; }
    const fs::path& Root() const { return _root; }

    // The loudest sample of the mix over its last `seconds`.
    float RecentPeak(double seconds) const {
        const auto& s = _capture->Samples();
        auto count = static_cast<std::size_t>(seconds * Engine::AudioFormat::SampleRate) * 2;
        float peak = 0;
        for (std::size_t i = s.size() > count ? s.size() - count : 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
        }
        return peak;
    }

private:
    fs::path _root;
    std::unique_ptr<Stories::Resources::ResourceService> _resources;
    std::unique_ptr<Engine::World> _world;
    AudioController* _controller = nullptr;
    Engine::AudioCapture* _capture = nullptr;
};

}  // namespace AudioTest
