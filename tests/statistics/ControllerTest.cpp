// The statistics controller: every play event with its name and parameters, the
// play time text, the session number, and the game timer's milestones.

#include <gtest/gtest.h>

#include <functional>

#include "../CaseNames.h"
#include "StatisticsTestSupport.h"
#include "framework/common/FrameEventProvider.h"
#include "statistics/GameTimer.h"
#include "statistics/StatisticsController.h"
#include "tests/support/AudioDoubles.h"

namespace {

using namespace StatisticsTest;
using StatisticsVesk::SDKType;
using Stories::Logic::Data::SceneId;
using Stories::Logic::Data::StoryId;
using Stories::Statistics::GameTimer;
using Stories::Statistics::StatisticsController;

// The audio controller as the events read it: the device's volume and the music's mute.
class Audio final : public Tests::SilentAudio {
public:
    // Music follows the flag and other audio types report false, so an event that asked for the
    // wrong type would fail the muted test.
    bool IsMuted(AudioType type) override { return type == AudioType::Music && musicMuted; }
    // One half is exact in binary, so it prints as 0.5 without rounding digits.
    float GetDeviceVolume() override { return 0.5f; }
    bool musicMuted = false;
};

// "name p:type=value, ..." of the analytics platform's form.
std::string Summary(const std::string& line) {
    // A recorded line is the event name, a space and a JSON array. The split is at the first
    // space, so later spaces inside values do no harm.
    auto space = line.find(' ');
    std::string name = line.substr(0, space);
    Engine::JsonValue params = Engine::JsonValue::Parse(line.substr(space + 1));
    std::string text = name;
    bool first = true;
    for (const auto& p : params.Items()) {
        // The results of Find are used without a check, so each entry must have a name, a type and
        // a value.
        const auto& value = *p.Find("value");
        // Strings are shown without quotes and other values as JSON. For example, choice
        // [{"name":"choice_id","type":"integer","value":2}] becomes "choice choice_id:integer=2",
        // and an empty array leaves just the name.
        text += (first ? " " : ", ") + p.Find("name")->AsString() + ":" +
                p.Find("type")->AsString() + "=" +
                (value.IsString() ? value.AsString() : value.ToJson());
        first = false;
    }
    return text;
}

class ControllerFixture : public ::testing::Test {
protected:
    // The statistics hub is a singleton and the event registry is static, so both would carry over
    // between tests. The reset runs before and after each test, and the preferences file is set
    // before any component is added.
    ControllerFixture() {
        ResetProcessWide();
        world.SetPreferencesFile(folder.path / "prefs.json");
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    }
    ~ControllerFixture() override { ResetProcessWide(); }

    // Builds the statistics in the order they depend on each other: the hub gets its
    // configuration, the timer is initialized before the controller takes it, and the services are
    // in place before Initialize. A test that needs stored preferences must write them before
    // calling this.
    StatisticsController& Make(Stories::Configuration::Config config,
                               Stories::Audio::IAudioController* withAudio) {
        StatisticsVesk::Statistics::GetInstance().SetConfig(config);
        timer = &world.CreateObject("Timer").AddComponent<GameTimer>();
        timer->Init(config, *hub);
        controller = std::make_unique<StatisticsController>(withAudio, std::nullopt, *timer);
        controller->SetServices(services);
        controller->Initialize();
        return *controller;
    }

    // Declared before the world so that it is destroyed after it; the preferences file that the
    // world uses lies in this folder.
    TempFolder folder;
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0)};
    Vesk::Common::FrameEventProvider* hub = nullptr;
    // Owned by the world, and replaced by a new component on each call of Make.
    GameTimer* timer = nullptr;
    Audio audio;
    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    // Declared after the world and so destroyed before it, while the timer it was given still
    // exists.
    std::unique_ptr<StatisticsController> controller;
    LogRecord log;
};

struct EventCase {
    std::string name;
    // The cases pass generic lambdas; storing them here fixes their parameter to
    // StatisticsController&.
    std::function<void(StatisticsController&)> call;
    std::string expected;  // "" for no event
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class EveryEvent : public ControllerFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EveryEvent, IsSentWithItsParametersInOrder) {
    // 3723 is 1 * 3600 + 2 * 60 + 3, which gives the 01:02:03 in the expected texts. No frame is
    // run, so the clock adds nothing to it.
    world.PlayerPrefs().SetFloat("playTime", 3723);
    auto& statistics = Make(ConfigWith({SDKType::Platform}), &audio);
    GetParam().call(statistics);
    auto lines = services->Lines("Platform");
    if (GetParam().expected.empty()) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    // Also guards the access to lines[0] below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Summary(lines[0]), GetParam().expected);
}

const StoryId kStory{"last_train"};
const SceneId kScene{"platform"};

// The order of the parameters is part of the expectation and differs between events: social_open
// has the play time before its platform, and game_start begins with it. The session number is 1
// because each case starts from a new preferences folder.
INSTANTIATE_TEST_SUITE_P(
    Controller, EveryEvent,
    ::testing::Values(
        EventCase{"choice", [](auto& s) { s.Choosen(kStory, kScene, 2, "answer_wait"); },
                  "choice episode_id:text=last_train, scene_id:text=platform, "
                  "choice_id:integer=2, phrase_id:text=answer_wait, playtime:text=01:02:03"},
        EventCase{"premium_choice",
                  [](auto& s) { s.PremiumChoosen(kStory, kScene, 1, "answer_pay"); },
                  "premium_choice episode_id:text=last_train, scene_id:text=platform, "
                  "choice_id:integer=1, phrase_id:text=answer_pay, playtime:text=01:02:03"},
        EventCase{"scene_start", [](auto& s) { s.SceneStarted(kStory, kScene); },
                  "scene_start episode_id:text=last_train, scene_id:text=platform, "
                  "device_volume:floating=0.5, music_muted:text=False, playtime:text=01:02:03"},
        EventCase{"scene_finish", [](auto& s) { s.SceneFinished(kStory, kScene); },
                  "scene_finish episode_id:text=last_train, scene_id:text=platform, "
                  "device_volume:floating=0.5, music_muted:text=False, playtime:text=01:02:03"},
        EventCase{"restart_episode", [](auto& s) { s.EpisodeRestarted(kStory, kScene); },
                  "restart_episode episode_id:text=last_train, scene_id:text=platform, "
                  "playtime:text=01:02:03"},
        EventCase{"push_launch", [](auto& s) { s.LaunchOnPush("ActionId: 10; Title: Back"); },
                  "push_launch action_type:text=ActionId: 10; Title: Back, "
                  "session_id:integer=1, playtime:text=01:02:03"},
        EventCase{"episode_finish", [](auto& s) { s.EpisodeFinished(kStory); },
                  "episode_finish episode_id:text=last_train, playtime:text=01:02:03"},
        EventCase{"social_open", [](auto& s) { s.OpenSocialNetWork("MainScreen", "chat"); },
                  "social_open action_id:text=MainScreen, playtime:text=01:02:03, "
                  "platform:text=chat"},
        EventCase{"dialog_phrase_sends_nothing",
                  [](auto& s) { s.DialogPhraseShown(kStory, kScene, "phrase_1"); }, ""},
        EventCase{"game_start", [](auto& s) { s.OnGameStart(kStory, kScene); },
                  "game_start playtime:text=01:02:03, session_id:integer=1, "
                  "episode_id:text=last_train, scene_id:text=platform"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// Without a controller there is nothing to read the two values from. They are left out, the event
// still goes with its other parameters, and the missing values are logged as an error. The play
// time is zero since none was stored.
TEST_F(ControllerFixture, WithoutAnAudioControllerTheSceneEventGoesWithoutVolumeAndMute) {
    auto& statistics = Make(ConfigWith({SDKType::Platform}), nullptr);
    statistics.SceneStarted(kStory, kScene);
    auto lines = services->Lines("Platform");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Summary(lines[0]),
              "scene_start episode_id:text=last_train, scene_id:text=platform, "
              "playtime:text=00:00:00");
    EXPECT_TRUE(log.HasError("Statistics Parameter VALUE is null"));
}

TEST_F(ControllerFixture, MutedMusicIsReportedAsTrue) {
    audio.musicMuted = true;
    auto& statistics = Make(ConfigWith({SDKType::Platform}), &audio);
    statistics.SceneFinished(kStory, kScene);
    ASSERT_EQ(services->Lines("Platform").size(), 1u);
    // The flag travels as text with a capital letter, not as a JSON boolean.
    EXPECT_NE(Summary(services->Lines("Platform")[0]).find("music_muted:text=True"),
              std::string::npos);
}

// The session number is kept in the preferences. Both controllers use the same world and file, so
// the second start finds 1 and stores 2.
TEST_F(ControllerFixture, EveryStartIsANewSession) {
    Make(ConfigWith({}), &audio);
    EXPECT_EQ(controller->SessionId(), 1);
    // The first controller is dropped before the second is made, as at the end of a session.
    controller.reset();
    Make(ConfigWith({}), &audio);
    EXPECT_EQ(controller->SessionId(), 2);
    EXPECT_EQ(world.PlayerPrefs().GetInt("sessionId"), 2);
}

TEST_F(ControllerFixture, PlayTimeCountsTheGameClockSinceTheStart) {
    world.PlayerPrefs().SetFloat("playTime", 100);
    auto& statistics = Make(ConfigWith({}), &audio);
    for (int i = 0; i < 30; ++i) {
        world.Frame();  // one second each
    }
    EXPECT_EQ(statistics.GetPlayTime(), "00:02:10");  // 100 + the clock's 30 s
}

struct PlayTimeCase {
    double seconds;
    std::string text;
};
class PlayTimeText : public ::testing::TestWithParam<PlayTimeCase> {};

TEST_P(PlayTimeText, ShowsTotalHoursMinutesAndSeconds) {
    EXPECT_EQ(StatisticsController::FormatPlayTime(GetParam().seconds), GetParam().text);
}

// Fractions are cut and not rounded, so 59.9 stays at 59 seconds. Hours do not wrap into days:
// 90000 / 3600 is 25. A negative time is shown as zero.
INSTANTIATE_TEST_SUITE_P(
    Controller, PlayTimeText,
    ::testing::Values(PlayTimeCase{0, "00:00:00"}, PlayTimeCase{59.9, "00:00:59"},
                      PlayTimeCase{3723, "01:02:03"}, PlayTimeCase{86399, "23:59:59"},
                      PlayTimeCase{90000, "25:00:00"}, PlayTimeCase{-5, "00:00:00"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.text); });

// ---- milestones --------------------------------------------------------------------

struct NearestCase {
    std::string name;
    // Entries keep the order in which they are listed, which decides a tie.
    Stories::Configuration::KeyedValues<float> map;
    float current;
    std::optional<std::string> expected;
};
class NearestMilestone : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestMilestone, IsTheClosestAboveThePlayTime) {
    // A static function of the map and the time, so the cases need neither a world nor a timer.
    auto nearest = GameTimer::GetNearestEventTime(GetParam().map, GetParam().current);
    EXPECT_EQ(nearest.name, GetParam().expected);
}

// The comparison is strict. At 90 the entry at 60 is past and "b" at 120 is next, while at exactly
// 120 nothing is left. This keeps a milestone from being chosen again at the moment it is reached.
INSTANTIATE_TEST_SUITE_P(
    Timer, NearestMilestone,
    ::testing::Values(
        NearestCase{"empty map", {}, 0, std::nullopt},
        NearestCase{"first of two", {{"a", 60}, {"b", 120}}, 0, "a"},
        NearestCase{"past the first", {{"a", 60}, {"b", 120}}, 90, "b"},
        NearestCase{"at the last", {{"a", 60}, {"b", 120}}, 120, std::nullopt},
        NearestCase{"order of the map does not matter", {{"b", 120}, {"a", 60}}, 10, "a"},
        NearestCase{"a tie goes to the earlier entry", {{"x", 60}, {"y", 60}}, 0, "x"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

class Milestones : public ControllerFixture {
protected:
    // Runs whole seconds and notes the second at which each milestone is sent.
    void RunSeconds(int seconds) {
        // The whole record is scanned after each frame, and a name already noted is skipped, so
        // the map holds the first time an event was seen.
        for (int i = 0; i < seconds; ++i) {
            world.Frame();
            for (const auto& line : services->Lines("Platform")) {
                auto name = line.substr(0, line.find(' '));
                if (!sentAt.contains(name)) {
                    sentAt[name] = clock;
                }
            }
            // Counted after the scan, so what the first frame sends is noted at 0 and what the
            // sixtieth sends at 59. The tests allow a difference of 1 for this.
            ++clock;
        }
    }
    // Keyed by event name, so a milestone sent twice does not show here. A test that must rule
    // that out counts the recorded lines as well.
    std::map<std::string, int> sentAt;
    int clock = 0;
};

// The run goes 80 seconds past the last milestone, so the two recorded lines also show that
// nothing is sent after it. The times inside the events are exact, unlike the noted seconds.
TEST_F(Milestones, AreSentAtTheirPlayTimesWithPlayTimeAndSession) {
    Make(ConfigWith({SDKType::Platform}, {{"a", 60}, {"b", 120}}), &audio);
    RunSeconds(200);
    ASSERT_EQ(sentAt.size(), 2u);
    EXPECT_NEAR(sentAt["a"], 60, 1);
    EXPECT_NEAR(sentAt["b"], 120, 1);
    auto lines = services->Lines("Platform");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Summary(lines[0]), "a playtime:text=00:01:00, session_id:integer=1");
    EXPECT_EQ(Summary(lines[1]), "b playtime:text=00:02:00, session_id:integer=1");
}

// The timer starts at 90, so "b" is due after 120 - 90 = 30 seconds of this run. The milestone at
// 60 is already behind and is not made up for.
TEST_F(Milestones, AStoredPlayTimePastTheFirstSendsOnlyTheSecond) {
    world.PlayerPrefs().SetFloat("playTime", 90);
    Make(ConfigWith({SDKType::Platform}, {{"a", 60}, {"b", 120}}), &audio);
    RunSeconds(100);
    EXPECT_EQ(sentAt.size(), 1u);
    EXPECT_NEAR(sentAt["b"], 30, 1);
}

// Once "x" is sent at 10, the search looks for times above 10, and "y" is not above it.
TEST_F(Milestones, OfTwoAtOneTimeOnlyTheFirstIsSent) {
    Make(ConfigWith({SDKType::Platform}, {{"x", 10}, {"y", 10}}), &audio);
    RunSeconds(30);
    EXPECT_EQ(sentAt.size(), 1u);
    EXPECT_TRUE(sentAt.contains("x"));
}

TEST_F(Milestones, WithoutAMapNoneIsSentAndTheRoutineEnds) {
    Make(ConfigWith({SDKType::Platform}), &audio);
    RunSeconds(5);
    EXPECT_TRUE(services->Lines("Platform").empty());
    // The timer must not keep a routine running when it has nothing to wait for.
    EXPECT_EQ(timer->HostedRoutineCount(), 0u);
}

// The play time goes on across a restart of the game: the second session sends
// the milestone the first did not reach, at the total play time.
TEST(MilestonesAcrossARestart, GoOnFromTheStoredPlayTime) {
    ResetProcessWide();
    TempFolder folder;
    // One configuration serves both sessions, so a difference in what they send comes from the
    // stored preferences alone.
    auto config = ConfigWith({SDKType::Platform}, {{"a", 60}, {"b", 120}});
    std::vector<std::string> firstSession;
    std::vector<std::string> secondSession;
    for (auto* sent : {&firstSession, &secondSession}) {
        // Made outside the world's block, so the record does not depend on the world's lifetime.
        auto services = std::make_shared<RecordingServices>();
        {
            Engine::World world(std::make_unique<Engine::FixedStepClock>(1.0));
            world.SetPreferencesFile(folder.path / "prefs.json");
            auto& hub = world.CreateObject("UpdateProvider")
                            .AddComponent<Vesk::Common::FrameEventProvider>();
            StatisticsVesk::Statistics::GetInstance().SetConfig(config);
            auto& timer = world.CreateObject("Timer").AddComponent<GameTimer>();
            timer.Init(config, hub);
            // A local declared after the world, so it is destroyed first when the block ends.
            StatisticsController controller(nullptr, std::nullopt, timer);
            controller.SetServices(services);
            controller.Initialize();
            // The first session runs from 0 to 80 and passes 60. The second goes on from about 80
            // to 160, so it passes 120 and does not meet 60 again.
            for (int i = 0; i < 80; ++i) {
                world.Frame();
            }
            *sent = services->Lines("Platform");
        }  // the game closes: the play time is stored
    }
    ASSERT_EQ(firstSession.size(), 1u);
    EXPECT_EQ(Summary(firstSession[0]), "a playtime:text=00:01:00, session_id:integer=1");
    ASSERT_EQ(secondSession.size(), 1u);
    // The session number comes from the same preferences file and has moved on to 2.
    EXPECT_EQ(Summary(secondSession[0]), "b playtime:text=00:02:00, session_id:integer=2");
    ResetProcessWide();
}

}  // namespace

namespace {

// A reload of the game reads the same events table again: nothing to report. A
// table that gives an event another token than the registered one is reported.
TEST(ControllerRegistration, TheSameTableAgainIsNoDuplicateAnotherTokenIs) {
    StatisticsTest::ResetProcessWide();
    StatisticsTest::TempFolder folder;
    StatisticsTest::LogRecord log;
    Engine::World world(std::make_unique<Engine::FixedStepClock>(1.0));
    world.SetPreferencesFile(folder.path / "prefs.json");
    auto& hub =
        world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    auto& timer = world.CreateObject("Timer").AddComponent<Stories::Statistics::GameTimer>();
    timer.Init(Stories::Configuration::Config(), hub);
    const char* table = R"({"EventsTable": [{"id": "choice", "attribution_token": "t1"}]})";
    // The controller is a temporary that is gone at the end of the statement. The registry it
    // fills is static and keeps the entry, which is how the next controller meets it.
    Stories::Statistics::StatisticsController(nullptr, table, timer);
    Stories::Statistics::StatisticsController(nullptr, table, timer);
    EXPECT_TRUE(log.errors.empty());
    // The same id with another token is a conflict: it is logged, and the check below finds the
    // registered "t1" unchanged.
    Stories::Statistics::StatisticsController(
        nullptr, R"({"EventsTable": [{"id": "choice", "attribution_token": "t2"}]})", timer);
    EXPECT_TRUE(log.HasError("Statistics: Event with ID already exists: choice"));
    EXPECT_EQ(StatisticsVesk::AttributionStatistics::Events().at("choice").attributionToken, "t1");
    StatisticsTest::ResetProcessWide();
}

}  // namespace
