// The cost of a frame with the idle timer and the pause screen's checks running
// beside the game timer, next to a bare frame and a frame with the game timer
// alone: what the device services add to every frame of a play.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "device/PauseScreenController.h"
#include "device/SleepChecker.h"
#include "framework/common/FrameEventProvider.h"
#include "statistics/GameTimer.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace {

namespace fs = std::filesystem;

// Takes the scenarios it is asked to run and runs none (the idle time never
// runs out in a benchmark of a minute).
class Executor final : public Vesk::Execution::IExecutor {
public:
    void Execute(Vesk::Execution::ScenarioPtr, Vesk::Common::Action) override {}
    Engine::Routine ExecuteAsync(Vesk::Execution::ScenarioPtr) override { co_return; }
    void Stop(const Vesk::Execution::ScenarioPtr&) override {}
    void StopAll() override {}
};

struct Game {
    Game() {
        folder = fs::temp_directory_path() / ("stories-bench-device-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        world.SetPreferencesFile(folder / "prefs.json");
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void AddGameTimer() {
        config.StatisticsTimeEventType = {{"play_time_60_min", 3600}, {"play_time_5_h", 18000}};
        world.CreateObject("Timer").AddComponent<Stories::Statistics::GameTimer>().Init(config,
                                                                                        hub);
    }
    void AddPauseScreen() {
        auto& controller = world.CreateObject("PauseScreenController")
                               .AddComponent<Stories::Utilities::PauseScreenController>();
        controller.Initialize(std::make_shared<Stories::UI::ViewModels::TapToContinueScreenModel>(),
                              hub, executor);
        // Far beyond any run of the benchmark: every frame counts and checks.
        controller.AddSleepChecker(std::make_unique<Stories::Utilities::SleepTimer>(1e9f, world));
        controller.Activate();
    }

    fs::path folder;
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60)};
    Vesk::Common::FrameEventProvider& hub =
        world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    Stories::Configuration::Config config;
    Executor executor;
};

void BM_BareFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.world.Frame();
    }
}
BENCHMARK(BM_BareFrame);

void BM_FrameWithGameTimer(benchmark::State& state) {
    Game game;
    game.AddGameTimer();
    for (auto _ : state) {
        game.world.Frame();
    }
}
BENCHMARK(BM_FrameWithGameTimer);

void BM_FrameWithGameTimerAndSleepChecker(benchmark::State& state) {
    Game game;
    game.AddGameTimer();
    game.AddPauseScreen();
    for (auto _ : state) {
        game.world.Frame();
    }
}
BENCHMARK(BM_FrameWithGameTimerAndSleepChecker);

}  // namespace

BENCHMARK_MAIN();
