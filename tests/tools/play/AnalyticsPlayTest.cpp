// `stories play` with the analytics services on: every event the transcript
// reports is in its service's file of the data folder, in order; and start-up
// with no service, an unknown one, or a number no service has goes on into the
// game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../../CaseNames.h"
#include "PlayTestSupport.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;
using PlayTest::Member;

class AnalyticsPlay : public PlayTest::PlayRun {
protected:
    AnalyticsPlay() : PlayRun("stories_analytics_play_") {}

    // Runs the bundled game with `append` as the data folder's AppendConfig.json.
    PlayTest::Outcome Play(const std::string& append, const std::string& args) {
        fs::create_directories(Work("data"));
        std::ofstream(Work("data") / "AppendConfig.json") << append;
        return PlayRun::Play("--no-draw " + args);
    }
};

// The play-time milestones come early here (before the home window's play,
// whose game start is an event of its own), so that every service has events
// of its own whatever the auto-player reaches.
TEST_F(AnalyticsPlay, EveryEventOfThePlayIsInItsServiceFileInOrder) {
    auto o = Play(
        R"({"enabledAnalyticsSDKs": ["Platform", "Social", "CustomEvents", "Attribution"],
            "statisticsTimeEventType": {"play_time_5_min": 1, "play_time_15_min": 2}})",
        "--auto --step 0.25 --max-frames 400");
    auto analytics = o.Every("analytics");
    ASSERT_FALSE(analytics.empty()) << o.raw;
    std::map<std::string, std::vector<std::string>> reported;
    for (const auto* line : analytics) {
        reported[Member(line->value, "service").AsString()].push_back(
            Member(line->value, "name").AsString() + " " +
            Member(line->value, "params").ToJson());
    }
    for (const char* service : {"Platform", "Social", "CustomEvents", "Attribution"}) {
        auto file = Work("data") / "Analytics" / (std::string(service) + ".jsonl");
        ASSERT_TRUE(fs::exists(file)) << service;
        std::vector<std::string> kept;
        std::int64_t seq = 0;
        for (const auto& event : PlayTest::JsonLines(PlayTest::Slurp(file), file.string())) {
            EXPECT_EQ(event.Find("seq")->AsInt(), ++seq) << service;
            const auto* params = event.Find("params");
            kept.push_back(event.Find("name")->AsString() + " " +
                           (params ? params->ToJson() : std::string("null")));
        }
        EXPECT_EQ(kept, reported[service]) << service;
        ASSERT_GE(kept.size(), 2u) << service;
        EXPECT_EQ(kept[0].rfind("play_time_5_min ", 0), 0u) << kept[0];
        EXPECT_EQ(kept[1].rfind("play_time_15_min ", 0), 0u) << kept[1];
    }
    EXPECT_EQ(reported["Attribution"][0], R"(play_time_5_min {"token":"pt10av"})");
    EXPECT_EQ(reported["Social"][0], "play_time_5_min null");
}

struct StartCase {
    std::string name;
    std::string append;
};
class StartUpWith : public AnalyticsPlay, public ::testing::WithParamInterface<StartCase> {};

// Start-up goes on past the statistics step: the loading screen goes and the
// story's first node is entered.
TEST_P(StartUpWith, GoesOnIntoTheGame) {
    auto o = Play(GetParam().append, "--auto --step 0.25 --max-frames 400");
    EXPECT_FALSE(o.Every("node").empty()) << o.raw;
    bool loadingHidden = false;
    for (const auto* line : o.Every("window")) {
        loadingHidden =
            loadingHidden || (Member(line->value, "window").AsString() == "ILoadingScreenModel" &&
                              !Member(line->value, "shown").AsBool());
    }
    EXPECT_TRUE(loadingHidden) << o.raw;
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, StartUpWith,
    ::testing::Values(StartCase{"no service", R"({"enabledAnalyticsSDKs": []})"},
                      StartCase{"an unknown service", R"({"enabledAnalyticsSDKs": ["Undefined"]})"},
                      StartCase{"a number no service has", R"({"enabledAnalyticsSDKs": [0, 2]})"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace
