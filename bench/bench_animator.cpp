// Benchmarks of the animators' cost per frame, headless with nothing drawn (as
// auto-play runs), each against a bare frame of the same screen measured in the
// same run (BM_BareFrame, the baseline):
//   - a frame with a stage character standing, its six animation parts (lids,
//     eyes, mouth, pose and the two emotions) playing on their layers;
//   - a frame of the station stage, its rain, train and marker animations;
//   - making a copy of the dialog window's template, controller and all, and
//     destroying it with a frame (its cost against the bare frame).
// The counter "animators" is the number of animators running in the frame.

#include <benchmark/benchmark.h>

#include "gameplay/entity/GameScene.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"
#include "ui/views/WindowKinds.h"

namespace {

// The game's kinds of components and a root canvas, without a display.
struct QuietScreen {
    Engine::World world;
    Engine::UIRoot root;

    QuietScreen() {
        Engine::SetAssetsPath(STORIES_ASSETS_DIR);
        Stories::UI::RegisterWindowKinds(world);
        Stories::Gameplay::Entity::RegisterEntityKinds(world);
        root = Engine::CreateUIRoot(world);
        world.RunFrames(3);
    }

    // A copy of a template's roots, switched on (windows and stages are kept
    // inactive until shown).
    Engine::GameObject& Copy(const char* path, Engine::GameObject* parent = nullptr) {
        auto source = Engine::Resources::Load<Engine::Template>(world, path);
        auto roots = Engine::InstantiateAll(world, *source, parent);
        for (auto* r : roots) {
            r->SetActive(true);
        }
        return *roots.front();
    }

    int RunningAnimators() const {
        int count = 0;
        auto scenes = world.LoadedScenes();
        scenes.push_back(&world.KeptObjects());
        for (auto* scene : scenes) {
            for (auto* object : scene->RootObjects()) {
                for (auto* a : object->GetComponentsInChildren<Engine::Animator>()) {
                    count += a->IsActiveAndEnabled() ? 1 : 0;
                }
            }
        }
        return count;
    }

    void Measure(benchmark::State& state) {
        for (auto _ : state) {
            world.Frame();
        }
        state.counters["animators"] = RunningAnimators();
    }
};

void BM_BareFrame(benchmark::State& state) {
    QuietScreen screen;
    screen.Measure(state);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_StageCharacterFrame(benchmark::State& state) {
    QuietScreen screen;
    auto* animator = screen.Copy("Characters/Mia").GetComponentInChildren<Engine::Animator>(true);
    if (!animator) {
        state.SkipWithError("the character has no animator");
        return;
    }
    const char* plays[] = {"Blink", "Look", "Talk", "Stand", "Smile"};
    for (int layer = 0; layer < animator->LayerCount(); ++layer) {
        for (const char* play : plays) {
            if (animator->HasState(layer, play)) {
                animator->Play(play, layer);
            }
        }
    }
    screen.world.RunFrames(3);
    screen.Measure(state);
}
BENCHMARK(BM_StageCharacterFrame)->Unit(benchmark::kMicrosecond);

void BM_StationStageFrame(benchmark::State& state) {
    QuietScreen screen;
    screen.Copy("Stages/Stage_Station");
    screen.world.RunFrames(3);
    screen.Measure(state);
}
BENCHMARK(BM_StationStageFrame)->Unit(benchmark::kMicrosecond);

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
