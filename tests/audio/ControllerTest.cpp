/*
 * Drives the audio controller through worlds with a fixed-step clock and checks volumes, speakers,
 * stored preferences and the mix itself. The Controllers tests generate short clips, and Start
 * builds the controller from a small manifest before anything else is asked of it. BundledStory
 * and BundledAudio run InitAudio over the real data folder instead, and StartUp runs the start-up
 * tasks that put the controller into the service container. Playback and fades move only when
 * frames run, so a playback test makes its request, advances the clock with Seconds or RunFor, and
 * then looks at the speakers or the recent peak.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioActions.h"
#include "audio/InitAudioTask.h"
#include "localization/Localization.h"
#include "platform/core/Preferences.h"
#include "platform/ui/Template.h"
#include "scheme/StoryScheme.h"
#include "tests/TaskRunner.h"
#include "tests/audio/AudioFixture.h"

namespace AudioTest {
namespace {

// An id is the last part of its path, so the tests ask for theme, other and hum. StartUp writes
// the same text to a file and expects a library of three.
const char* kManifest = R"({
  "Music": [{"path": "Audio/Music/theme", "priority": "Normal"},
            {"path": "Audio/Music/other", "priority": "Normal"}],
  "Sound": [{"path": "Audio/Sounds/hum", "priority": "Normal"}]
})";

class Controllers : public AudioWorld {
protected:
    void SetUp() override {
        AudioWorld::SetUp();
        MakeClip("Audio/Music/theme", 3, 262);
        MakeClip("Audio/Music/other", 3, 330);
        MakeClip("Audio/Sounds/hum", 3, 100);
    }
    // Opens the preferences file afresh instead of asking the running controller, so it sees what
    // was really stored. The default 12345 is no volume used here: a key that was never written
    // cannot pass for -25 or -80.
    float StoredFloat(const std::string& key) {
        Engine::Preferences preferences(Root() / "prefs.json");
        return preferences.GetFloat(key, 12345.0f);
    }
};

TEST_F(Controllers, TheTemplateMakesOneControllerKeptAcrossSceneLoadsWithBothSystems) {
    AudioController& controller = Start(kManifest);
    EXPECT_NE(controller.Music(), nullptr);
    EXPECT_NE(controller.Sound(), nullptr);
    EXPECT_EQ(controller.Sound()->MaxSpeakers(), 30);
    EXPECT_EQ(World().Service<AudioControllerProvider>().Controller(), &controller);
    EXPECT_EQ(&FindOrCreateAudioController(World()), &controller) << "found, not made again";
    // The scene's builder creates nothing, so a controller found after the load can only be the
    // one carried over from before it.
    World().RegisterScene("Other", [](Engine::World&, Engine::Scene&) {});
    World().LoadScene("Other");
    Frames(1);
    EXPECT_EQ(World().FindObjectOfType<AudioController>(), &controller);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -25.0f);
    EXPECT_EQ(controller.VolumeDb(AudioType::Sound), -25.0f);
}

TEST_F(Controllers, ASecondControllerIsRefusedByTheProviderWhichKeepsTheFirst) {
    AudioController& first = Start(kManifest);
    // Muting first makes the controller's state recognisable. A second controller that applied its
    // own start volumes would move the music from -80 back to -25 dB.
    first.Mute(AudioType::Music, true);
    LogLines log;
    auto source = Engine::Resources::Load<Engine::Template>(World(), "Audio/AudioController");
    // Instantiating the template directly goes round FindOrCreateAudioController, which would just
    // have returned the first one.
    Engine::GameObject& copy = Engine::Instantiate(World(), *source);
    EXPECT_TRUE(log.Has("Try to reinitialize AudioController!!!"));
    EXPECT_EQ(World().Service<AudioControllerProvider>().Controller(), &first);
    EXPECT_EQ(first.VolumeDb(AudioType::Music), -80.0f) << "the refused one changed no volume";
    copy.Destroy();
    // Destroying the registered controller has to empty the provider within the call, with no
    // frame in between, or the provider would go on handing out a destroyed object.
    first.GetGameObject().Destroy();
    EXPECT_EQ(World().Service<AudioControllerProvider>().Controller(), nullptr);
}

// Two switches meet here: SetAudioVol turns a type on or off, and Mute works only within the on
// state. Muted and switched off both read -80 dB, so the level cannot tell them apart and IsMuted
// has to.
TEST_F(Controllers, MuteSetsTheTypesVolumeOnlyWhileItsSwitchIsOn) {
    AudioController& controller = Start(kManifest);
    controller.Mute(AudioType::Music, true);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -80.0f);
    EXPECT_TRUE(controller.IsMuted(AudioType::Music));
    controller.Mute(AudioType::Music, false);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -25.0f);
    EXPECT_FALSE(controller.IsMuted(AudioType::Music));

    controller.SetAudioVol(AudioType::Music, false);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -80.0f);
    EXPECT_FALSE(controller.IsMuted(AudioType::Music)) << "a switched-off type counts as not muted";
    controller.Mute(AudioType::Music, false);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -80.0f) << "Mute does nothing while off";
    controller.SetAudioVol(AudioType::Music, true);
    EXPECT_EQ(controller.VolumeDb(AudioType::Music), -25.0f);
    EXPECT_EQ(controller.VolumeDb(AudioType::Sound), -25.0f) << "the other type is left alone";
}

// The first 0.3 s let the theme start and fill the 0.1 s window that is measured. After the mute,
// 0.2 s pass before the next reading, so that window holds only what was mixed later. Plain
// arithmetic would turn -80 dB into a gain of 0.0001, but the test asks for exactly zero.
TEST_F(Controllers, MuteSilencesTheMix) {
    AudioController& controller = Start(kManifest);
    controller.Play(AudioId("theme"), true, 0, 0);
    Seconds(0.3);
    EXPECT_GT(RecentPeak(0.1), 0.0f);
    controller.Mute(AudioType::Music, true);
    Seconds(0.2);
    EXPECT_EQ(RecentPeak(0.1), 0.0f);
}

// Quit ends the first run and Start makes a second controller over the same preferences, so only
// what was stored can carry the mute across.
TEST_F(Controllers, EachTypesVolumeIsStoredUnderItsOwnKeyAndComesBackAfterARestart) {
    AudioController& controller = Start(kManifest);
    EXPECT_TRUE(controller.IsSavedVolumeOn()) << "nothing stored counts as on";
    controller.Mute(AudioType::Sound, true);
    EXPECT_TRUE(controller.IsMuted(AudioType::Sound));
    EXPECT_FALSE(controller.IsMuted(AudioType::Music));
    // Reading the music's volume does not write over the sound's.
    EXPECT_EQ(StoredFloat("sound"), -80.0f);
    EXPECT_EQ(StoredFloat("music"), -25.0f);
    // Asked without a type, the question covers both: the sound's stored -80 is enough for a
    // false, although the music alone still counts as on after the restart.
    EXPECT_FALSE(controller.IsSavedVolumeOn());
    Quit();

    AudioController& again = Start(kManifest);
    EXPECT_FALSE(again.IsSavedVolumeOn());
    EXPECT_FALSE(again.IsSavedVolumeOn(AudioType::Sound));
    EXPECT_TRUE(again.IsSavedVolumeOn(AudioType::Music));
    EXPECT_EQ(again.VolumeDb(AudioType::Sound), -80.0f) << "the sound starts muted";
    EXPECT_EQ(again.VolumeDb(AudioType::Music), -25.0f);
    EXPECT_TRUE(again.IsMuted(AudioType::Sound));
    again.Mute(AudioType::Sound, false);
    EXPECT_FALSE(again.IsMuted(AudioType::Sound));
    EXPECT_TRUE(again.IsSavedVolumeOn());
    Quit();
    EXPECT_EQ(StoredFloat("sound"), -25.0f);
}

// -1 means that there is no device volume to read. It must come back both from the provider that
// Start sets up and after a second Init with an explicitly unavailable one.
TEST_F(Controllers, TheDeviceVolumeIsNotAvailableOnTheDesktop) {
    AudioController& controller = Start(kManifest);
    EXPECT_EQ(controller.GetDeviceVolume(), -1.0f);
    controller.Init(Resources(), AudioLibrary::FromJson(kManifest, "manifest"),
                    std::make_shared<Stories::Device::UnavailableDeviceProvider>());
    EXPECT_EQ(controller.GetDeviceVolume(), -1.0f);
}

// Play and Load both return null for an unknown id but log it in different words, so each message
// is checked after its own call.
TEST_F(Controllers, UnknownIdsAreLoggedAndGiveNoSpeaker) {
    AudioController& controller = Start(kManifest);
    LogLines log;
    EXPECT_EQ(controller.Play(AudioId("nothing"), false, 0, 0), nullptr);
    EXPECT_TRUE(log.Has("AudioId not found!"));
    EXPECT_EQ(controller.Load(AudioId("nothing"), false, {}), nullptr);
    EXPECT_TRUE(log.Has("Undefined audio id nothing"));
    controller.Stop(AudioId("nothing"), 1);  // ignored
}

// ---- the story's audio actions -------------------------------------------------

// The bundled story's nodes with audio, played through the bundled audio.
class BundledStory : public testing::Test {
protected:
    // The order is fixed by what each step needs: the hub is a component in the world, the
    // resource service takes the hub, and InitAudio takes both the world and the service.
    void SetUp() override {
        std::string file = STORIES_DATA_DIR "/Stories/stories.json";
        _settings =
            Stories::Logic::Settings::ParseGameSettings(Engine::ReadFile(file).value_or(""), file);
        _world = std::make_unique<Engine::World>(std::make_unique<Engine::FixedStepClock>(kStep));
        // The process id keeps test processes running side by side from sharing one preferences
        // file. It is set before InitAudio so that the controller's stored volumes come from this
        // file.
        _world->SetPreferencesFile(
            fs::temp_directory_path() /
            ("stories-audio-story-prefs-" + std::to_string(::getpid()) + ".json"));
        auto& hub =
            _world->CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        _resources = std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, hub, STORIES_DATA_DIR,
            fs::temp_directory_path() / "stories-audio-downloads");
        _controller = &InitAudio(*_world, *_resources);
    }
    // The result refers into _settings and lives no longer than the fixture. A node that does not
    // exist and a node without audio throw the same error, so the test fails with the node's name
    // instead of following a null pointer.
    const Stories::Logic::Settings::AudioData& AudioOf(std::string_view node) {
        auto& graph = _settings->FindStory(Stories::Logic::Data::StoryId("last_train"))
                          ->StoryRecord()
                          .Graph();
        (void)graph.GetEntry();  // binds the graph
        const auto* found = graph.FindNode(node);
        if (!found || !found->Audio()) {
            throw std::runtime_error("the bundled story has no audio at " + std::string(node));
        }
        return *found->Audio();
    }
    // Members are destroyed in reverse order: the world goes first, with the controller inside it,
    // then the resource service, then the settings. _controller only points into the world and
    // owns nothing.
    std::unique_ptr<Stories::Logic::Settings::GameSettings> _settings;
    std::unique_ptr<Stories::Resources::ResourceService> _resources;
    std::unique_ptr<Engine::World> _world;
    AudioController* _controller = nullptr;
};

// The three nodes run against one controller, each on top of the state the last one left, and the
// whole run must log nothing.
TEST_F(BundledStory, TheNodesAudioActionsPlayTheSceneMusicTheHornAndStopTheMusic) {
    LogLines log;
    RunAudioActions(*_controller, AudioOf("platform_start"));
    _world->RunFor(0.5);
    MusicSystem& music = *_controller->Music();
    AudioSpeaker* speaker = music.FindSpeaker(AudioPriority::Normal);
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(speaker->IsPlaying());
    // Either rain track may come first, so both are accepted.
    EXPECT_TRUE(speaker->AudioId().Value() == "music_rain_1" ||
                speaker->AudioId().Value() == "music_rain_2");
    EXPECT_TRUE(music.CollectionRunning()) << "the collection loops";

    RunAudioActions(*_controller, AudioOf("platform_horn"));
    // The horn is looked at after 0.3 s and again after 0.6 s, on either side of its half-second
    // delay. Its speaker is already taken while it waits, hence a count of one before anything
    // sounds.
    _world->RunFor(0.3);
    SoundSystem& sound = *_controller->Sound();
    ASSERT_EQ(sound.SpeakerCount(), 1u);
    EXPECT_FALSE(sound.Speakers().front()->IsPlaying()) << "the horn waits half a second";
    _world->RunFor(0.3);
    EXPECT_TRUE(sound.Speakers().front()->IsPlaying());
    EXPECT_EQ(sound.Speakers().front()->AudioId().Value(), "sfx_train_horn");

    RunAudioActions(*_controller, AudioOf("ending_stay_end"));
    _world->RunFor(0.3);
    EXPECT_FALSE(speaker->IsPlaying());
    EXPECT_FALSE(music.CollectionRunning());
    EXPECT_TRUE(log.lines.empty()) << testing::PrintToString(log.lines);
}

TEST_F(Controllers, LeavingASceneFadesTheSoundsAndEndsTheMusic) {
    AudioController& controller = Start(kManifest);
    controller.PlayCollection({AudioId("theme")}, true, 0, 0, false);
    controller.Play(AudioId("hum"), true, 0, 0);
    Seconds(0.3);
    StopSceneAudio(controller);
    Seconds(0.3);
    EXPECT_FALSE(Music().FindSpeaker(AudioPriority::Normal)->IsPlaying());
    EXPECT_FALSE(Sound().Speakers().front()->IsPlaying());
    EXPECT_EQ(Sound().BusyCount(), 0u);
    // The collection loops, so a brief silence proves little. Had it been faded but not forgotten,
    // a track would start again in these two seconds and show in the peak of the last one.
    Seconds(2);
    EXPECT_EQ(RecentPeak(1), 0.0f) << "nothing comes back";
}

// ---- the bundled audio -------------------------------------------------------------

TEST(BundledAudio, EveryClipOfTheManifestLoadsInBothLanguages) {
    // The language is set before anything loads, and each pass gets its own world and resource
    // service, so nothing loaded in the English pass is carried into the Russian one.
    for (auto language : {Vesk::Localization::Language::En, Vesk::Localization::Language::Ru}) {
        Vesk::Localization::Localization::SetCurrentLanguage(language);
        // Declared ahead of the world although it can be filled only once the hub exists.
        // Destruction runs the other way round, so the world and its controller go before the
        // service they use.
        std::unique_ptr<Stories::Resources::ResourceService> resources;
        Engine::World world(std::make_unique<Engine::FixedStepClock>(kStep));
        world.SetPreferencesFile(
            fs::temp_directory_path() /
            ("stories-audio-bundled-prefs-" + std::to_string(::getpid()) + ".json"));
        auto& hub =
            world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        resources = std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, hub, STORIES_DATA_DIR,
            fs::temp_directory_path() / "stories-audio-downloads");
        LogLines log;
        AudioController& controller = InitAudio(world, *resources);
        for (const auto& [id, element] : controller.Library().Audios()) {
            // Stays false if the callback never runs and also if the clip has no length. It is
            // read right after Load with no frame run, so the callback has to come before Load
            // returns.
            bool loaded = false;
            controller.Load(id, false,
                            [&](AudioSpeaker& speaker) { loaded = speaker.AudioClipLength() > 0; });
            EXPECT_TRUE(loaded) << id.Value();
            // One clip at a time: the story speaks more lines than there are
            // sound channels, and a loaded clip holds its channel until stopped.
            controller.StopAllSoundEffect(0);
            // 0.05 s is three frames, time for the stopped speaker to become free again before the
            // next clip.
            world.RunFor(0.05);
        }
        EXPECT_FALSE(log.Has("Can't load")) << testing::PrintToString(log.lines);
        // A voice without a Russian clip falls back to the English one and still has a length, so
        // the check above would pass. Only this log line gives it away.
        EXPECT_FALSE(log.Has("No Ru clip"));
    }
    // The language is shared by the whole process. Left on Russian, it would change which voice
    // clips the later tests look for.
    Vesk::Localization::Localization::SetCurrentLanguage(Vesk::Localization::Language::En);
}

// ---- start-up -----------------------------------------------------------------

class StartUp : public AudioWorld {
protected:
    // The audio task is declared to depend on the services task, so it runs after it. A test has
    // to write its manifest before calling this, because the tasks do their work within the call.
    TestTasks::Run RunStartUp() {
        auto& hub =
            world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(hub);
        services.SetResources(std::make_unique<Stories::Resources::ResourceService>(
            std::vector<Vesk::ResourceSystem::ResourceInfo>{}, hub, Root(), Root() / "downloads"));
        auto create = std::make_shared<Stories::Startup::CreateServicesTask>(services);
        auto audio = std::make_shared<InitAudioTask>();
        return TestTasks::RunTasks(world, {create, audio}, {{audio, {create}}});
    }
    // The container outlives the world it serves.
    Stories::Startup::Services services;
    Engine::World world{std::make_unique<Engine::FixedStepClock>(kStep)};
};

// The manifest lists three clips but only the theme's file exists. The library still counts three,
// so a clip without a file does not fail the start-up.
TEST_F(StartUp, TheAudioTaskPutsTheControllerOfTheTemplateIntoTheContainer) {
    MakeClip("Audio/Music/theme", 1, 262);
    WriteFile("Audio/manifest.json", kManifest);
    world.SetPreferencesFile(Root() / "prefs.json");
    auto run = RunStartUp();
    ASSERT_TRUE(run.done) << run.error.value_or("");
    auto* controller = dynamic_cast<AudioController*>(&services.AudioController());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(world.Service<AudioControllerProvider>().Controller(), controller);
    EXPECT_EQ(controller->Library().Size(), 3u);
    EXPECT_NE(controller->Play(AudioId("theme"), false, 0, 0), nullptr);
    controller->GetGameObject().Destroy();
    EXPECT_THROW(services.AudioController(), std::logic_error) << "gone with its object";
}

TEST_F(StartUp, AManifestWithAnUnknownTypeFailsTheTaskNamingThePlace) {
    WriteFile("Audio/manifest.json", "{\"Music\": [],\n  \"Voice\": []}");
    auto run = RunStartUp();
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.error.value_or(""),
              "Audio/manifest.json:2:12: \"Voice\" is no audio type (None, Music, Sound, Effect, "
              "All) (at /Voice)");
}

// No manifest is written here. The message names it without an extension, while the error for a
// bad entry gives the full file name.
TEST_F(StartUp, AMissingManifestFailsTheTask) {
    auto run = RunStartUp();
    EXPECT_FALSE(run.done);
    EXPECT_EQ(run.error.value_or(""), "The audio manifest Audio/manifest is missing");
}

}  // namespace
}  // namespace AudioTest
