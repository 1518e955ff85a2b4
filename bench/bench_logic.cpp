// The cost of a command in the frame in which the batched save saves, next to
// the baseline of the same command in a frame without a save: with the file
// written on the main thread, and as the saver does it (in the background).
// The write goes to a folder on the same disk as the build (the persistent data
// folder of a player is on the device's disk too). Timed on the wall clock: a
// write waits for the disk, which costs no processor time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "config/Config.h"
#include "logic/LogicFacade.h"
#include "logic/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "scheme/StoryScheme.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;

class Folder {
public:
    Folder()
        : path(fs::current_path() /
               (".bench-logic-" + std::to_string(::getpid()) + "-" + std::to_string(++count))) {
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    fs::path path;

private:
    static inline int count = 0;
};

// The bundled story and configuration, with a save state that has `stories`
// saved nodes beside the bundled story's (a player who has been in many).
struct Game {
    explicit Game(int batch, int stories)
        : settings(Settings::LoadGameSettings(fs::path(STORIES_ASSETS_DIR) / "Stories" /
                                              "stories.json")),
          config(Stories::Configuration::Config::FromJson(
              R"({"statePath": "GameState_{0}.json", "stateVersion": 1, "maxBatchCommands": )" +
                  std::to_string(batch) + R"(, "initResources": {"crystals": 10}})",
              "bench config")),
          preferences(folder.path / "prefs.json"),
          state(NewState(config)) {
        // The command's own log line is part of its cost; printing it is not.
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Warning);
        auto saved = std::make_shared<StoryNodeMap>();
        for (int i = 0; i < stories; ++i) {
            saved->Append("story_" + std::to_string(i), "node_" + std::to_string(i));
        }
        state->SetStories(saved);
        logic = std::make_unique<LogicFacade>(
            std::make_unique<Logic>(*state, *settings, Data::StoryId("last_train"), preferences),
            config, folder.path);
        cost.Insert(Data::ResourceId("crystals"), 1);
    }

    Folder folder;
    std::unique_ptr<Settings::GameSettings> settings;
    Stories::Configuration::Config config;
    Engine::Preferences preferences;
    std::unique_ptr<StaticGameState> state;
    std::unique_ptr<LogicFacade> logic;
    CostData cost;
};

// Baseline: a command counted by the batch, no write in this frame.
void BM_CommandWithoutSave(benchmark::State& state) {
    Game game(INT_MAX, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game.logic->Commands().AddFunds(game.cost, 1);
    }
    state.counters["save_bytes"] = static_cast<double>(game.state->Serialize().size());
}
BENCHMARK(BM_CommandWithoutSave)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The command whose count reaches the batch, when it writes the save file on
// the main thread itself (as the saver once did): the text, then the atomic
// replacement of the file, waiting for the disk.
void BM_CommandThatSavesOnTheMainThread(benchmark::State& state) {
    Game game(INT_MAX, static_cast<int>(state.range(0)));
    const fs::path file = game.logic->Saver().File();
    for (auto _ : state) {
        game.logic->Commands().AddFunds(game.cost, 1);
        WriteStateFile(*game.state, file);
    }
    state.counters["save_bytes"] = static_cast<double>(game.state->Serialize().size());
}
BENCHMARK(BM_CommandThatSavesOnTheMainThread)
    ->Arg(0)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The command whose count reaches the batch, as the saver does it: the text is
// taken in the frame, the file is written by the saver's writer thread.
void BM_CommandThatSaves(benchmark::State& state) {
    Game game(1, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game.logic->Commands().AddFunds(game.cost, 1);
    }
    game.logic->SavePending();
    state.counters["save_bytes"] = static_cast<double>(game.state->Serialize().size());
}
BENCHMARK(BM_CommandThatSaves)->Arg(0)->Arg(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
