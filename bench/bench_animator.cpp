// Benchmarks of the animators' cost per frame, headless with nothing drawn (as
// auto-play runs), each against a bare frame of the same screen measured in the
// same run (BM_BareFrame, the baseline):
//   - a frame with the bundled dialog window open, its animator playing its
//     shown state, through the game's window table;
//   - a frame with a stage character standing, its six animation parts (lids,
//     eyes, mouth, pose and the two emotions) playing on their layers;
//   - making a copy of the dialog window's template, controllers and all, and
//     destroying it (its cost against the bare frame, a frame per copy).
// The counter "animators" is the number of animators running in the frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/Services.h"
#include "gameplay/entity/GameScene.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIData.h"
#include "ui/framework/UIService.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/views/WindowKinds.h"

namespace {

// The game's screen without a display: hub, root canvas with the window
// container and the closer, the UI service over the game's table.
struct QuietScreen {
    Stories::Startup::Services services;  // outlives the world, as in the game
    Engine::World world;
    Engine::UIRoot root;
    std::unique_ptr<Stories::UI::UIService> ui;

    QuietScreen() {
        Engine::SetAssetsPath(STORIES_ASSETS_DIR);
        Stories::UI::RegisterWindowKinds(world);
        Stories::Gameplay::Entity::RegisterEntityKinds(world);
        auto& hub =
            world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(hub);
        root = Engine::CreateUIRoot(world);
        root.object->AddComponent<Stories::UI::UIContainer>();
        auto& closer = world.CreateObject("Closer", root.object);
        closer.AddComponent<Engine::Button>();
        closer.AddComponent<Stories::UI::UICloser>();
        ui = std::make_unique<Stories::UI::UIService>(std::make_unique<Stories::UI::UIData>(world),
                                                      hub, services);
        world.RunFrames(3);
    }
    ~QuietScreen() { ui.reset(); }

    int RunningAnimators() const {
        int count = 0;
        for (auto* scene : world.LoadedScenes()) {
            for (auto* object : scene->RootObjects()) {
                for (auto* a : object->GetComponentsInChildren<Engine::Animator>()) {
                    count += a->IsActiveAndEnabled() ? 1 : 0;
                }
            }
        }
        return count;
    }
};

void BM_BareFrame(benchmark::State& state) {
    QuietScreen screen;
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_DialogWindowFrame(benchmark::State& state) {
    QuietScreen screen;
    auto dialog = std::make_shared<Stories::UI::ViewModels::DialogViewModel>();
    screen.ui->Interface().BindToView(dialog);
    screen.ui->Interface().ShowWindow(dialog);
    screen.world.RunFrames(120);  // shown, its opening played
    for (auto _ : state) {
        screen.world.Frame();
    }
    state.counters["animators"] = screen.RunningAnimators();
}
BENCHMARK(BM_DialogWindowFrame)->Unit(benchmark::kMicrosecond);

void BM_StageCharacterFrame(benchmark::State& state) {
    QuietScreen screen;
    auto source = Engine::Resources::Load<Engine::Template>(screen.world, "Characters/Mia");
    auto& character = Engine::Instantiate(screen.world, *source);
    auto* animator = character.GetComponentInChildren<Engine::Animator>(true);
    if (!animator) {
        state.SkipWithError("the character has no animator");
        return;
    }
    const char* parts[][2] = {{"lids", "Blink"},          {"eyes", "Look"},
                              {"mouth", "Talk"},          {"pose", "Stand"},
                              {"mouth_emotion", "Smile"}, {"eyes_emotion", "Smile"}};
    for (int layer = 0; layer < animator->LayerCount(); ++layer) {
        for (const auto& [name, play] : parts) {
            if (animator->HasState(layer, play)) {
                animator->Play(play, layer);
            }
        }
    }
    screen.world.RunFrames(3);
    for (auto _ : state) {
        screen.world.Frame();
    }
    state.counters["animators"] = screen.RunningAnimators();
}
BENCHMARK(BM_StageCharacterFrame)->Unit(benchmark::kMicrosecond);

void BM_DialogTemplateCopy(benchmark::State& state) {
    QuietScreen screen;
    auto source = Engine::Resources::Load<Engine::Template>(screen.world, "UI/Speech/DialogView");
    for (auto _ : state) {
        Engine::Instantiate(*source, *screen.root.object).Destroy();
        screen.world.Frame();
    }
}
BENCHMARK(BM_DialogTemplateCopy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
