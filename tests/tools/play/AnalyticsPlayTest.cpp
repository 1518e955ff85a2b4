// `stories play` with the analytics services on: every event the transcript
// reports is in its service's file of the data folder, in order; and start-up
// with no service, an unknown one, or a number no service has goes on into the
// game.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../CaseNames.h"
#include "platform/core/JsonValue.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<Engine::JsonValue> Lines(const std::string& text) {
    std::vector<Engine::JsonValue> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(Engine::JsonValue::Parse(line, "line"));
        }
    }
    return lines;
}

class AnalyticsPlay : public ::testing::Test {
protected:
    void SetUp() override {
        // A parameterised case's name holds a '/': one folder per case all the same.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : name) {
            c = c == '/' ? '_' : c;
        }
        work = fs::temp_directory_path() /
               ("stories_analytics_play_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(work);
        fs::create_directories(work / "data");
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(work);
        }
    }

    // Runs the bundled game with `append` as the data folder's AppendConfig.json.
    std::vector<Engine::JsonValue> Play(const std::string& append, const std::string& args) {
        std::ofstream(work / "data" / "AppendConfig.json") << append;
        std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy '" +
                              std::string(STORIES_TOOL) + "' play --no-draw --data '" +
                              (work / "data").string() + "' --transcript '" +
                              (work / "transcript.jsonl").string() + "' " + args + " 2> '" +
                              (work / "stderr.txt").string() + "'";
        int status = std::system(command.c_str());
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        raw = Read(work / "transcript.jsonl");
        return Lines(raw);
    }

    static std::vector<const Engine::JsonValue*> Events(const std::vector<Engine::JsonValue>& lines,
                                                        const std::string& event) {
        std::vector<const Engine::JsonValue*> found;
        for (const auto& line : lines) {
            if (line.Find("event")->AsString() == event) {
                found.push_back(&line);
            }
        }
        return found;
    }

    fs::path work;
    int code = -1;
    std::string raw;
};

// The play-time milestones come early here (before the home window's play,
// whose game start is an event of its own), so that every service has events
// of its own whatever the auto-player reaches.
TEST_F(AnalyticsPlay, EveryEventOfThePlayIsInItsServiceFileInOrder) {
    auto lines = Play(
        R"({"enabledAnalyticsSDKs": ["Platform", "Social", "CustomEvents", "Attribution"],
            "statisticsTimeEventType": {"play_time_5_min": 1, "play_time_15_min": 2}})",
        "--auto --step 0.25 --max-frames 400");
    auto analytics = Events(lines, "analytics");
    ASSERT_FALSE(analytics.empty()) << raw;
    std::map<std::string, std::vector<std::string>> reported;
    for (const auto* line : analytics) {
        reported[line->Find("service")->AsString()].push_back(line->Find("name")->AsString() + " " +
                                                              line->Find("params")->ToJson());
    }
    for (const char* service : {"Platform", "Social", "CustomEvents", "Attribution"}) {
        auto file = work / "data" / "Analytics" / (std::string(service) + ".jsonl");
        ASSERT_TRUE(fs::exists(file)) << service;
        std::vector<std::string> kept;
        std::int64_t seq = 0;
        for (const auto& event : Lines(Read(file))) {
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
    auto lines = Play(GetParam().append, "--auto --step 0.25 --max-frames 400");
    EXPECT_FALSE(Events(lines, "node").empty()) << raw;
    bool loadingHidden = false;
    for (const auto* line : Events(lines, "window")) {
        loadingHidden =
            loadingHidden || (line->Find("window")->AsString() == "ILoadingScreenModel" &&
                              !line->Find("shown")->AsBool());
    }
    EXPECT_TRUE(loadingHidden) << raw;
}

INSTANTIATE_TEST_SUITE_P(
    Analytics, StartUpWith,
    ::testing::Values(StartCase{"no service", R"({"enabledAnalyticsSDKs": []})"},
                      StartCase{"an unknown service", R"({"enabledAnalyticsSDKs": ["Undefined"]})"},
                      StartCase{"a number no service has", R"({"enabledAnalyticsSDKs": [0, 2]})"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

}  // namespace
