// Benchmarks of the game's start-up, headless at 1080 x 1920 with drawing:
//   - a cold start (a new world, the first scene, the entry, every start-up task,
//     the terms accepted before) until the game is handed over, on the bundled
//     data, against loading and binding the bundled story document alone;
//   - the same with a generated 100,000-node story document: start-up must not
//     grow by more than that document's own load and bind;
//   - a frame of the home window (the story info screen) and a frame of a dialog
//     node, against a bare frame of the same screen (BM_BareFrame).
// Ratios to the baselines of the same run are printed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "framework/startup/boot/Reloader.h"
#include "platform/core/Files.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "scheme/StoryGenerator.h"
#include "scheme/StoryScheme.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace {

namespace fs = std::filesystem;
using Stories::Startup::BootOptions;
using Stories::Startup::Reloader;
using Stories::Startup::Services;

const fs::path& Scratch() {
    static const fs::path folder = [] {
        auto f = fs::temp_directory_path() / ("stories-bench-boot-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

const fs::path& BundledStory() {
    static const fs::path file = fs::path(STORIES_ASSETS_DIR) / "Stories" / "stories.json";
    return file;
}

const fs::path& GeneratedStory() {
    static const fs::path file = [] {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = 100'000;
        options.seed = 7;
        auto path = Scratch() / "generated.json";
        Engine::WriteFileAtomically(path, Stories::Scheme::GenerateStoryDocument(options));
        return path;
    }();
    return file;
}

// A running game: the first scene, the entry and its start-up, drawn headless.
// The reloader is the process's: one game at a time, released after its world.
struct Game {
    explicit Game(BootOptions options) {
        Reloader::Release();
        world = std::make_unique<Engine::World>();
        display = std::make_unique<Engine::HeadlessDisplay>(*world, 1080, 1920);
        Engine::CreateUIRoot(*world);
        Engine::CreateEventSystem(*world);
        options.onDone = [this](Services& s) { services = &s; };
        Stories::Startup::Entry::Place(*world, std::move(options));
    }
    ~Game() {
        display.reset();
        world.reset();
        Reloader::Release();
    }
    // Frames until start-up handed the game over; the terms of a first start
    // are accepted as the button would.
    bool RunStartUp() {
        auto* reloader = Reloader::Instance();
        for (int i = 0; i < 1000 && !services && reloader->Failure().empty(); ++i) {
            auto& s = reloader->CurrentServices();
            if (s.HasUI() &&
                s.UI().IsShown(
                    Vesk::UI::TypeOf<Stories::UI::ViewModels::ITermsOfUseScreenModel>())) {
                s.UI().GetUIViewModel<Stories::UI::ViewModels::TermsOfUseScreenModel>()->Accept();
            }
            world->Frame();
        }
        return services != nullptr;
    }

    std::unique_ptr<Engine::World> world;
    std::unique_ptr<Engine::HeadlessDisplay> display;
    Services* services = nullptr;
};

// A data folder whose terms were accepted: every measured start is the second
// start of a player, not the first.
void PrepareDataFolder(const std::string& name) {
    auto folder = Scratch() / name;
    fs::create_directories(folder);
    Engine::SetPersistentDataPath(folder);
    Game first({});
    first.RunStartUp();
}

void BM_LoadAndBindStory(benchmark::State& state, const fs::path& (*file)()) {
    const auto& path = file();
    for (auto _ : state) {
        auto settings = Stories::Logic::Settings::LoadGameSettings(path);
        for (auto& [id, story] : settings->StoriesData()) {
            benchmark::DoNotOptimize(&story->Story().StoryGameNode());
        }
    }
}

void BM_ColdStart(benchmark::State& state, const fs::path& (*file)(), bool ownDocument) {
    const auto& path = file();
    PrepareDataFolder(ownDocument ? "generated" : "bundled");
    for (auto _ : state) {
        BootOptions options;
        if (ownDocument) {
            options.storyScheme = path;
        }
        auto game = std::make_unique<Game>(std::move(options));
        const bool started = game->RunStartUp();
        // The world's teardown is not the start's.
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("start-up did not finish");
            break;
        }
    }
}

const fs::path& Bundled() {
    return BundledStory();
}
const fs::path& Generated() {
    return GeneratedStory();
}

BENCHMARK_CAPTURE(BM_LoadAndBindStory, bundled, &Bundled)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndBindStory, generated100k, &Generated)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ColdStart, bundled, &Bundled, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ColdStart, generated100k, &Generated, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// ---- frames against a bare frame -------------------------------------------

void BM_BareFrame(benchmark::State& state) {
    Engine::World world;
    Engine::HeadlessDisplay display(world, 1080, 1920);
    Engine::CreateUIRoot(world);
    Engine::CreateEventSystem(world);
    world.RunFrames(3);
    for (auto _ : state) {
        world.Frame();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_FrameStoryInfoScreen(benchmark::State& state) {
    PrepareDataFolder("bundled");
    Game game({});
    if (!game.RunStartUp()) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    auto& ui = game.services->UI();
    if (!ui.IsShown(Vesk::UI::TypeOf<Stories::UI::ViewModels::IStoryInfoModel>())) {
        ui.Interface().ShowWindow(
            std::make_shared<Stories::UI::ViewModels::StoryInfoScreenModel>());
    }
    game.world->RunFrames(180);  // its opening played
    for (auto _ : state) {
        game.world->Frame();
    }
}
BENCHMARK(BM_FrameStoryInfoScreen)->Unit(benchmark::kMicrosecond);

void BM_FrameDialogNode(benchmark::State& state) {
    PrepareDataFolder("bundled");
    Game game({});
    if (!game.RunStartUp()) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    auto& ui = game.services->UI();
    // Play on the home window, as its button does.
    std::shared_ptr<Stories::UI::ViewModels::StoryInfoScreenModel> home;
    for (int i = 0; i < 600 && !home; ++i) {
        if (ui.IsShown(Vesk::UI::TypeOf<Stories::UI::ViewModels::IStoryInfoModel>())) {
            home = ui.GetUIViewModel<Stories::UI::ViewModels::StoryInfoScreenModel>();
        }
        game.world->Frame();
    }
    if (!home) {
        state.SkipWithError("the home window did not show");
        return;
    }
    home->Start();
    // The story's first phrase, played with taps where the story awaits one.
    bool shown = false;
    for (int i = 0; i < 3000 && !shown; ++i) {
        shown = ui.IsShown(Vesk::UI::TypeOf<Stories::UI::ViewModels::IDialogViewModel>());
        if (!shown && i % 60 == 30) {
            game.world->Input().PointerMoved({540, 960});
            game.world->Input().PointerPressed({540, 960});
        } else if (!shown && i % 60 == 31) {
            game.world->Input().PointerReleased({540, 960});
        }
        game.world->Frame();
    }
    if (!shown) {
        state.SkipWithError("no dialog node was reached");
        return;
    }
    game.world->RunFrames(120);  // the phrase typed out
    for (auto _ : state) {
        game.world->Frame();
    }
}
BENCHMARK(BM_FrameDialogNode)->Unit(benchmark::kMicrosecond);

// Keeps each run's time (per iteration, in milliseconds) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                double ms = run.GetAdjustedRealTime();
                if (run.time_unit == benchmark::kMicrosecond) {
                    ms /= 1000.0;
                }
                times[run.benchmark_name()] = ms;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const std::string& name) {
        auto found = reporter.times.find(name);
        return found == reporter.times.end() ? -1.0 : found->second;
    };
    auto ratio = [&](const std::string& what, const std::string& base) {
        double a = get(what), b = get(base);
        if (a < 0 || b <= 0) {
            return;
        }
        std::printf("%-40s %10.3f ms / %-34s %10.3f ms = %7.2fx\n", what.c_str(), a, base.c_str(),
                    b, a / b);
    };
    std::printf("\nRatios against the baselines of this run\n");
    ratio("BM_ColdStart/bundled", "BM_LoadAndBindStory/bundled");
    ratio("BM_ColdStart/generated100k/iterations:5",
          "BM_LoadAndBindStory/generated100k/iterations:5");
    ratio("BM_FrameStoryInfoScreen", "BM_BareFrame");
    ratio("BM_FrameDialogNode", "BM_BareFrame");
    const double coldSmall = get("BM_ColdStart/bundled");
    const double coldLarge = get("BM_ColdStart/generated100k/iterations:5");
    const double loadSmall = get("BM_LoadAndBindStory/bundled");
    const double loadLarge = get("BM_LoadAndBindStory/generated100k/iterations:5");
    if (coldSmall > 0 && coldLarge > 0 && loadSmall > 0 && loadLarge > 0) {
        const double growth = coldLarge - coldSmall;
        const double load = loadLarge - loadSmall;
        std::printf(
            "start-up grows by %.1f ms with the 100,000-node document; its load and bind grows "
            "by %.1f ms: %.2fx (%s)\n",
            growth, load, growth / load,
            growth <= load * 1.1 ? "within the document's own load and bind"
                                 : "MORE than the document's own load and bind");
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return 0;
}
