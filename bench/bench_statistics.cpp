// The cost of one play event through the analytics hub to the four services'
// adapters and their event files, next to a bare function call with the same
// arguments; and of a frame with the game timer running next to a bare frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "framework/common/FrameEventProvider.h"
#include "platform/core/AnalyticsServices.h"
#include "platform/core/Log.h"
#include "statistics/GameTimer.h"
#include "statistics/Statistics.h"

namespace {

namespace fs = std::filesystem;
using StatisticsVesk::Parameters;
using StatisticsVesk::SDKType;

Parameters SceneStart() {
    return {{"episode_id", std::string("last_train")},
            {"scene_id", std::string("platform")},
            {"device_volume", 0.5f},
            {"music_muted", false},
            {"playtime", std::string("00:12:07")}};
}

[[gnu::noinline]] void BareCall(const std::string& id, const Parameters& parameters) {
    benchmark::DoNotOptimize(id.data());
    benchmark::DoNotOptimize(parameters.data());
}

void BM_BareCall(benchmark::State& state) {
    std::string id = "scene_start";
    auto parameters = SceneStart();
    for (auto _ : state) {
        BareCall(id, parameters);
    }
}
BENCHMARK(BM_BareCall);

struct Folder {
    Folder() {
        path =
            fs::temp_directory_path() / ("stories-bench-statistics-" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Through the hub to Platform, Social, CustomEvents and Attribution, each writing
// its line to its file (the log's lines are made but not shown).
void BM_EventToFourServicesAndFiles(benchmark::State& state) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Exception);
    Folder folder;
    Engine::DesktopAnalyticsServices services(folder.path);
    Stories::Configuration::Config config;
    config.EnabledAnalyticsSDKs = {SDKType::Platform, SDKType::Social, SDKType::CustomEvents,
                                   SDKType::Attribution};
    auto& hub = StatisticsVesk::Statistics::GetInstance();
    hub.SetConfig(config);
    hub.SetServices(&services);
    hub.Initialize();
    StatisticsVesk::AttributionStatistics::AddEventData("scene_start", "ss03kd");
    std::string id = "scene_start";
    auto parameters = SceneStart();
    for (auto _ : state) {
        hub.Event(id, parameters);
    }
    hub.ResetServices();
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Debug);
}
BENCHMARK(BM_EventToFourServicesAndFiles);

struct Game {
    Folder folder;
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60)};
    Vesk::Common::FrameEventProvider& hub =
        world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    Game() { world.SetPreferencesFile(folder.path / "prefs.json"); }
};

void BM_BareFrame(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.world.Frame();
    }
}
BENCHMARK(BM_BareFrame);

// The timer waits for the next milestone (far away, as in most frames of a play).
void BM_FrameWithGameTimer(benchmark::State& state) {
    Game game;
    Stories::Configuration::Config config;
    config.StatisticsTimeEventType = {{"play_time_60_min", 3600}, {"play_time_5_h", 18000}};
    auto& timer = game.world.CreateObject("Timer").AddComponent<Stories::Statistics::GameTimer>();
    timer.Init(config, game.hub);
    for (auto _ : state) {
        game.world.Frame();
    }
}
BENCHMARK(BM_FrameWithGameTimer);

}  // namespace

BENCHMARK_MAIN();
