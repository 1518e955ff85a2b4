// Benchmarks of the window lifecycle on the game's window table over the bundled
// window templates, headless at 1080 x 1920 with drawing, each against a bare
// frame of the same screen measured in the same run (BM_BareFrame, the baseline):
//   - a show and hide of a creating window (a dialog: created, shown, hidden and
//     destroyed), frames included;
//   - a show and hide of a cached window (the message window: reactivated and
//     deactivated), frames included;
//   - a frame with every window of the table open that the stack lets stay open
//     together (the auto-closing screens and the settings close one another; the
//     counter "windowsOpen" says how many stayed), also against a frame with the
//     home window open;
//   - a copy of the dialog's template under the root canvas, woken, then
//     destroyed and freed, with no frame: what making and dropping a window
//     costs without the frames its show and hide take;
// The counter "frames" is the number of frames one show and hide took; a show's
// own cost is the time per iteration less that many bare frames.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"
#include "framework/startup/Services.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIData.h"
#include "ui/framework/UIService.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"
#include "ui/views/WindowKinds.h"

namespace {

using namespace Stories::UI::ViewModels;
using Vesk::UI::WindowViewModelPtr;

// The game's screen: hub, root canvas with the window container and the closer,
// the service container and the UI service over the game's table.
struct GameScreen {
    Stories::Startup::Services services;  // outlives the world, as in the game
    Engine::World world;
    Engine::HeadlessDisplay display{world, 1080, 1920};
    Engine::UIRoot root;
    Vesk::Common::FrameEventProvider* hub = nullptr;
    std::unique_ptr<Stories::UI::UIService> ui;

    GameScreen() {
        Engine::SetAssetsPath(STORIES_ASSETS_DIR);
        Stories::UI::RegisterWindowKinds(world);
        hub =
            &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(*hub);
        // The pictures and colours the game's windows look up, as start-up reads them.
        services.SetUIResources(Stories::Resources::UIResources::Parse(
            Engine::Resources::Load<Engine::TextAsset>(world, "UI/UIResources")->Text(),
            "UI/UIResources.json", [this](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(world, path);
            }));
        root = Engine::CreateUIRoot(world);
        root.object->AddComponent<Stories::UI::UIContainer>();
        auto& closer = world.CreateObject("Closer", root.object);
        closer.AddComponent<Engine::Button>();
        closer.AddComponent<Stories::UI::UICloser>();
        ui = std::make_unique<Stories::UI::UIService>(std::make_unique<Stories::UI::UIData>(world),
                                                      *hub, services);
        world.RunFrames(3);
    }
    ~GameScreen() { ui.reset(); }

    Vesk::UI::IUIFacade& Facade() { return ui->Interface(); }

    // Shows, runs frames until shown, hides, runs frames until hidden; the frames run.
    int ShowAndHide(const WindowViewModelPtr& model) {
        int frames = 0;
        bool shown = false;
        Facade().ShowWindow(model, [&] { shown = true; });
        while (!shown && frames < 600) {
            world.Frame();
            ++frames;
        }
        bool hidden = false;
        Facade().HideWindow(model, [&] { hidden = true; });
        while (!hidden && frames < 1200) {
            world.Frame();
            ++frames;
        }
        return frames;
    }
};

void BM_BareFrame(benchmark::State& state) {
    GameScreen screen;
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_ShowHideCreatingWindow(benchmark::State& state) {
    GameScreen screen;
    int frames = 0;
    for (auto _ : state) {
        auto dialog = std::make_shared<DialogViewModel>();
        screen.Facade().BindToView(dialog);
        frames += screen.ShowAndHide(dialog);
        screen.Facade().UnbindFromView(dialog);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowHideCreatingWindow)->Unit(benchmark::kMicrosecond);

void BM_CopyAndDestroyDialogTemplate(benchmark::State& state) {
    GameScreen screen;
    auto source = Engine::Resources::Load<Engine::Template>(screen.world, "UI/Speech/DialogView");
    if (!source) {
        state.SkipWithError("no dialog template");
        return;
    }
    for (auto _ : state) {
        Engine::GameObject& copy = Engine::Instantiate(*source, *screen.root.object);
        copy.Destroy();
        screen.world.CollectDestroyed();
    }
}
BENCHMARK(BM_CopyAndDestroyDialogTemplate)->Unit(benchmark::kMicrosecond);

void BM_ShowHideCachedWindow(benchmark::State& state) {
    GameScreen screen;
    auto message = screen.Facade().GetViewModel<MessageScreenModel>();
    screen.ShowAndHide(message);  // created once
    int frames = 0;
    for (auto _ : state) {
        frames += screen.ShowAndHide(message);
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowHideCachedWindow)->Unit(benchmark::kMicrosecond);

void BM_FrameWithEveryWindowOpen(benchmark::State& state) {
    GameScreen screen;
    auto& f = screen.Facade();
    auto made = [&](WindowViewModelPtr model) {
        f.BindViewModel(model);
        return model;
    };
    std::vector<WindowViewModelPtr> models = {
        f.GetViewModel<LoadingScreenModel>(),
        f.GetViewModel<TermsOfUseScreenModel>(),
        f.GetViewModel<FadeScreenModel>(),
        f.GetViewModel<MainScreenModel>(),
        made(std::make_shared<CustomizationScreenModel>()),
        made(std::make_shared<ThankForPlayScreenModel>()),
        f.GetViewModel<SettingsScreenModel>(),
        f.GetViewModel<MessageScreenModel>(),
        made(std::make_shared<NarrationModel>()),
        made(std::make_shared<ChoiceBubblesContainerModel>()),
        made(std::make_shared<DialogViewModel>()),
        made(std::make_shared<NameWindowModel>()),
        // Late: its prompt pulses, so from then on every frame is drawn whole.
        f.GetViewModel<TapToContinueScreenModel>(),
        made(std::make_shared<StoryInfoScreenModel>()),
    };
    for (std::size_t i = 0; i < models.size(); ++i) {
        f.ShowWindow(models[i]);
        // Show and hide animations end within two seconds; the last two closes
        // nothing, and their frames are drawn whole.
        screen.world.RunFrames(i + 2 < models.size() ? 120 : 40);
    }
    int open = 0;
    for (const auto& child : screen.root.object->Children()) {
        open += child->ActiveSelf() && child->Name() != "Closer" ? 1 : 0;
    }
    std::uint64_t redrawn = 0;
    for (auto _ : state) {
        screen.world.Frame();
        redrawn += screen.display.GetDisplay().GetPainter().LastRedrawnArea();
    }
    state.counters["windowsOpen"] = open;
    // The share of the picture drawn again per frame (what keeps animating).
    state.counters["redrawnShare"] = benchmark::Counter(
        static_cast<double>(redrawn) / (1080.0 * 1920.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameWithEveryWindowOpen)->Unit(benchmark::kMicrosecond);

// A second baseline for the frame above: one full-screen window open, the home
// window (the story info screen) over the persistent main screen.
void BM_FrameWithTheHomeWindowOpen(benchmark::State& state) {
    GameScreen screen;
    auto& f = screen.Facade();
    f.ShowWindow(f.GetViewModel<MainScreenModel>());
    auto home = std::make_shared<StoryInfoScreenModel>();
    f.BindToView(home);
    f.ShowWindow(home);
    screen.world.RunFrames(120);
    std::uint64_t redrawn = 0;
    for (auto _ : state) {
        screen.world.Frame();
        redrawn += screen.display.GetDisplay().GetPainter().LastRedrawnArea();
    }
    state.counters["redrawnShare"] = benchmark::Counter(
        static_cast<double>(redrawn) / (1080.0 * 1920.0), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameWithTheHomeWindowOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
