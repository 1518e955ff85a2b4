// A process that is killed while it writes the save file never leaves a file
// that does not load: after each kill the file holds the old or a new state,
// whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

#include "logic/LogicFacade.h"
#include "logic/SaveFile.h"
#include "platform/core/Preferences.h"
#include "scheme/StoryScheme.h"
#include "tests/logic/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;
namespace Data = Stories::Logic::Data;

// A state large enough that a write takes a while, and whose every part depends
// on its name, so that a file mixing two writes cannot pass for either.
std::unique_ptr<StaticGameState> MakeState(const std::string& name) {
    auto state = std::make_unique<StaticGameState>();
    state->SetName(name);
    ResourceMap balance;
    balance.Append(Data::ResourceId("crystal"), static_cast<int>(name.size()));
    state->SetFirstResource(balance);
    auto stories = std::make_shared<StoryNodeMap>();
    for (int i = 0; i < 1500; ++i) {
        stories->Append("story_" + std::to_string(i), name + "/node_" + std::to_string(i));
    }
    state->SetStories(stories);
    state->SetBoughtItems(std::make_shared<ItemList>(ItemList{name}));
    return state;
}

TEST(SaveCrash, KilledWriterAlwaysLeavesALoadableSave) {
    LogicTesting::TempFolder dir;
    auto config = Stories::Configuration::Config::FromJson(
        R"({"statePath": "crash_{0}.json", "stateVersion": 1, "initResources": {"crystal": 1}})",
        "crash config");
    fs::path file = StateFilePath(config, dir.path);
    std::string current = "start";
    WriteStateFile(*MakeState(current), file);

    // Kills land at random instants over about five writes, whatever the speed
    // of this build and disk.
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        WriteStateFile(*MakeState(current), file);
    }
    auto perWrite = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count() /
                    3;
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<long> instant(0, 5 * std::max<long>(perWrite, 200));
    constexpr int kKills = 40;
    int newer = 0;
    for (int round = 1; round <= kKills; ++round) {
        std::string prefix = "round" + std::to_string(round) + "-";
        pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            try {
                for (long k = 0;; ++k) {
                    WriteStateFile(*MakeState(prefix + std::to_string(k)), file);
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        ::usleep(static_cast<useconds_t>(instant(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself in round " << round;

        LogicTesting::LogLines log;
        auto loaded = LoadState(config, dir.path);
        ASSERT_EQ(loaded.origin, StateOrigin::File) << "round " << round;
        ASSERT_TRUE(log.Errors().empty()) << log.Errors()[0];
        ASSERT_TRUE(loaded.state->Name());
        std::string name = *loaded.state->Name();
        ASSERT_TRUE(name == current || name.rfind(prefix, 0) == 0)
            << "round " << round << " loaded " << name << " after " << current;
        // Whole: byte for byte the state that was written under that name.
        ASSERT_EQ(LogicTesting::ReadText(file), MakeState(name)->Serialize());
        if (fs::exists(Engine::BackupPath(file))) {
            ASSERT_NO_THROW(ParseState(LogicTesting::ReadText(Engine::BackupPath(file)), "backup"));
        }
        ASSERT_TRUE(dir.FilesStartingWith("crash_1.json.broken-").empty());
        // The kill leaves temporary files behind; loading clears them.
        ASSERT_TRUE(dir.FilesStartingWith("crash_1.json.tmp-").empty());
        newer += name != current;
        current = name;
    }
    // The kills landed while writes were going on, not only before the first.
    EXPECT_GT(newer, kKills / 4);
}

// The same through the saver, whose writer thread writes while the game goes
// on: a process killed at any moment leaves a whole file, and the state it
// holds is never older than the one the last run started from.
TEST(SaveCrash, KilledGameWithItsWriterThreadAlwaysLeavesALoadableSave) {
    LogicTesting::TempFolder dir;
    auto config = Stories::Configuration::Config::FromJson(
        R"({"statePath": "crash_{0}.json", "stateVersion": 1, "maxBatchCommands": 1,
            "initResources": {"crystal": 0}})",
        "crash config");
    auto settings =
        Settings::LoadGameSettings(fs::path(STORIES_TEST_DIR) / "fixtures" / "story.json");
    fs::path file = StateFilePath(config, dir.path);
    CostData crystal;
    crystal.Insert(Data::ResourceId("crystal"), 0);

    std::mt19937 random(20240612u);
    std::uniform_int_distribution<long> instant(2000, 60000);
    constexpr int kKills = 20;
    int balance = 0;
    int moved = 0;
    for (int round = 1; round <= kKills; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0) << "fork failed";
        if (child == 0) {
            Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);  // a line a command
            try {
                // A game that starts from the file and earns a crystal a command,
                // each command saved.
                auto loaded = LoadState(config, dir.path);
                Engine::Preferences preferences(dir.path / "prefs.json");
                LogicFacade logic(std::make_unique<Logic>(*loaded.state, *settings,
                                                          Data::StoryId("main"), preferences),
                                  config, dir.path);
                for (;;) {
                    logic.Commands().AddFunds(crystal, 1);
                }
            } catch (...) {
                ::_exit(3);
            }
        }
        ::usleep(static_cast<useconds_t>(instant(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the game stopped by itself in round " << round;
        if (!fs::exists(file)) {
            continue;  // killed before its first write
        }
        LogicTesting::LogLines log;
        auto loaded = LoadState(config, dir.path);
        ASSERT_EQ(loaded.origin, StateOrigin::File) << "round " << round;
        ASSERT_TRUE(log.Errors().empty()) << log.Errors()[0];
        ASSERT_EQ(LogicTesting::ReadText(file), loaded.state->Serialize()) << "round " << round;
        int now = loaded.state->Resources()->At(Data::ResourceId("crystal"));
        ASSERT_GE(now, balance) << "round " << round << " went back to an older state";
        moved += now > balance;
        balance = now;
    }
    EXPECT_GT(moved, kKills / 4);
}

}  // namespace
