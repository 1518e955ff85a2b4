// `stories play` with the device services: the come-back notifications in the
// transcript and in the data folder's schedule when the game goes to the
// background, cancelled when it comes back and at the next start; the idle
// timer bringing up the pause screen, a tap taking it away; the progress
// written when the game loses the focus; the launch from a notification.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlayTestSupport.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;
using PlayTest::Member;
using PlayTest::Outcome;

// "scheduled 10 86400" for each notification line, in order.
std::vector<std::string> Notifications(const Outcome& o) {
    std::vector<std::string> found;
    for (const auto* l : o.Every("notification")) {
        found.push_back(Member(l->value, "action").AsString() + " " +
                        std::to_string(Member(l->value, "id").AsInt()) + " " +
                        std::to_string(static_cast<long long>(Member(l->value, "delay").AsNumber())));
    }
    return found;
}

// "+" or "-" for each line of that window shown or hidden, in order.
std::vector<std::string> Window(const Outcome& o, const std::string& window) {
    std::vector<std::string> found;
    for (const auto* l : o.Every("window")) {
        if (Member(l->value, "window").AsString() == window) {
            found.push_back(Member(l->value, "shown").AsBool() ? "+" : "-");
        }
    }
    return found;
}

class PausePlay : public PlayTest::PlayRun {
protected:
    PausePlay() : PlayRun("stories_pause_play_") {}

    void SetUp() override {
        PlayRun::SetUp();
        fs::create_directories(Work("data"));
    }

    Outcome Play(const std::string& script, const std::string& args = "") {
        return PlayRun::Play("--no-draw --script " + PlayTest::Quoted(Script(script).string()) +
                             " " + args);
    }

    // The schedule the platform keeps: "id delay" for each notification.
    std::vector<std::string> Schedule() const {
        std::vector<std::string> ids;
        auto text = PlayTest::Slurp(Work("data") / "Notifications.json");
        if (text.empty()) {
            return ids;
        }
        auto doc = Engine::JsonValue::Parse(text, "Notifications.json");
        for (const auto& n : doc.Find("notifications")->AsArray()) {
            ids.push_back(std::to_string(n.Find("id")->AsInt()) + " " +
                          std::to_string(static_cast<long long>(n.Find("delay")->AsNumber())));
        }
        return ids;
    }

    std::string Errors() const { return PlayTest::Slurp(Work("stderr.txt")); }
};

// A later start: play on the home window.
const char* kIntoTheStoryAgain = "until window window=IStoryInfoModel\nwait 1\ntap\nuntil node\n";
// A first start: the terms, then play on the home window.
const std::string kIntoTheStory =
    std::string("until window window=ITermsOfUseScreenModel\nwait 1\ntap\n") + kIntoTheStoryAgain;

// The bundled configuration: "notificationDelay" 3600, "notificationComebackDays"
// one, three and seven days.
TEST_F(PausePlay, LeavingSchedulesTheComebackDaysAndReturningCancelsThem) {
    auto o = Play(std::string(kIntoTheStory) + "pause\nwait 1\nresume\nwait 1\nquit\n");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    // Start-up cancels what an earlier run scheduled; at the story's first node
    // there is no progress yet, so no come-back-soon notification.
    const std::vector<std::string> expected{
        "cancelled 0 3600",    "cancelled 10 86400",  "cancelled 11 259200", "cancelled 12 604800",
        "scheduled 10 86400",  "scheduled 11 259200", "scheduled 12 604800", "cancelled 0 3600",
        "cancelled 10 86400",  "cancelled 11 259200", "cancelled 12 604800", "scheduled 10 86400",
        "scheduled 11 259200", "scheduled 12 604800"};
    EXPECT_EQ(Notifications(o), expected) << o.raw;
    // The last lines are the quit's: the schedule the phone would keep.
    EXPECT_EQ(Schedule(), (std::vector<std::string>{"10 86400", "11 259200", "12 604800"}));

    // The next start cancels them all (the player is back) before the story plays.
    auto next = Play(std::string(kIntoTheStoryAgain) + "quit\n");
    ASSERT_EQ(next.code, 0) << Errors() << next.raw;
    auto lines = Notifications(next);
    ASSERT_GE(lines.size(), 4u) << next.raw;
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"cancelled 0 3600", "cancelled 10 86400",
                                        "cancelled 11 259200", "cancelled 12 604800"}))
        << next.raw;
}

TEST_F(PausePlay, AfterProgressTheComebackSoonNotificationIsScheduledToo) {
    // Past the headphones notice, through the narration and Mia's phrases to the
    // name: the name's node is stored, so the saved node is no longer the
    // story's start.
    auto o = Play(std::string(kIntoTheStory) +
                  "wait 1\ntap\n"
                  "wait 2\ntap\nwait 2\ntap\nwait 2\ntap\nwait 2\ntap\nwait 2\ntap\n"
                  "name Anna\nwait 1\npause\nquit\n");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    auto lines = Notifications(o);
    ASSERT_GE(lines.size(), 4u) << o.raw;
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"scheduled 0 3600", "scheduled 10 86400",
                                        "scheduled 11 259200", "scheduled 12 604800"}))
        << o.raw;
    EXPECT_EQ(Schedule().front(), "0 3600");
}

// "sleepTime" is 60 in the bundled configuration.
TEST_F(PausePlay, AMinuteWithoutInputBringsUpThePauseScreenAndATapTakesItAway) {
    auto o = Play(std::string(kIntoTheStory) +
                  "wait 57\n"  // under a minute since play was tapped
                  "tap\n"      // the dialog takes it: the count starts again
                  "wait 59\n"
                  "until window window=ITapToContinueScreenModel\n"
                  "wait 1\ntap\nwait 2\nquit\n");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    // Up, taken away by the tap, and (the run's own leaving) up again.
    EXPECT_EQ(Window(o, "ITapToContinueScreenModel"), (std::vector<std::string>{"+", "-", "+"}))
        << o.raw;
    // The prompt came no sooner than a minute after the tap.
    double tapped = -1, shown = -1;
    for (const auto* l : o.Every("window")) {
        if (Member(l->value, "window").AsString() == "ITapToContinueScreenModel" && shown < 0) {
            shown = l->time;
        }
    }
    for (const auto* l : o.Every("narration")) {
        if (l->time < shown) {
            tapped = l->time;
        }
    }
    EXPECT_GT(shown - tapped, 59.0) << o.raw;
}

TEST_F(PausePlay, GoingToTheBackgroundInAStoryBringsUpThePauseScreen) {
    auto o = Play(std::string(kIntoTheStory) +
                  "wait 1\npause\nuntil window window=ITapToContinueScreenModel\nresume\n"
                  "wait 1\ntap\nwait 1\nquit\n");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    const auto states = Window(o, "ITapToContinueScreenModel");
    ASSERT_GE(states.size(), 2u) << o.raw;
    EXPECT_EQ(states[0], "+") << "up while the game is away, waiting for the player's return";
    EXPECT_EQ(states[1], "-") << "the tap on the return takes it away";
}

TEST_F(PausePlay, LosingTheFocusWritesTheProgress) {
    auto o =
        Play(std::string(kIntoTheStory) + "wait 2\ntap\nwait 2\ntap\nfocus off\nwait 1\nquit\n");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    EXPECT_NE(Errors().find("The progress was saved: the game lost the focus"), std::string::npos)
        << Errors();
}

TEST_F(PausePlay, OpenedFromANotificationTheStatisticsReportTheLaunch) {
    // The analytics platform on, to hear the launch.
    std::ofstream(Work("data") / "AppendConfig.json")
        << R"({"enabledAnalyticsSDKs": ["Platform"]})";
    auto first = Play(std::string(kIntoTheStory) + "pause\nquit\n");
    ASSERT_EQ(first.code, 0) << Errors() << first.raw;
    auto o = Play(std::string(kIntoTheStoryAgain) + "quit\n", "--notification 11");
    ASSERT_EQ(o.code, 0) << Errors() << o.raw;
    bool reported = false;
    for (const auto* l : o.Every("analytics")) {
        if (l->text.find("ActionId: 11; Title: We miss you!") != std::string::npos) {
            reported = true;
        }
    }
    EXPECT_TRUE(reported) << o.raw;
}

TEST_F(PausePlay, PauseAndFocusLinesAreCheckedLikeEveryLine) {
    auto o = Play("focus maybe\n");
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(Errors().find("script line 1: expected \"focus on\" or \"focus off\""),
              std::string::npos)
        << Errors();
    auto p = Play("pause now\n");
    EXPECT_EQ(p.code, 2);
    EXPECT_NE(Errors().find("expected \"pause\""), std::string::npos) << Errors();
}

}  // namespace
