// Benchmarks of the customization screen, headless at 1080 x 1920 with drawing,
// against frames of the same screen measured in the same run:
//   - BM_BareFrame: the UI root alone (the baseline of every frame here);
//   - BM_ScreenAtRest: the bundled customization screen with its six hair items,
//     the carousel at rest (what a frame costs while the player only looks);
//   - BM_ScreenWhileDragging: the same screen while a finger drags the carousel
//     back and forth (every item moves, is re-posed on its state, re-ordered and
//     drawn again; items go round at the ends).
// The counter "redrawnShare" is the share of the picture drawn again per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"
#include "resources/SceneObjects.h"
#include "resources/UIResources.h"
#include "ui/views/CustomizationCarousel.h"
#include "ui/views/CustomizationScreen.h"
#include "ui/views/WindowKinds.h"

namespace {

using Stories::UI::ViewModels::CustomizationData;
using Stories::UI::Views::CustomizationCarousel;

struct Screen : Stories::Bench::HeadlessScreen {
    std::unique_ptr<Stories::Resources::UIResources> pictures;
    CustomizationCarousel* carousel = nullptr;

    explicit Screen(bool withCustomization) : HeadlessScreen(STORIES_ASSETS_DIR) {
        Stories::UI::RegisterWindowKinds(world);
        if (withCustomization) {
            Build();
        }
        world.RunFrames(120);
    }

    void Build() {
        pictures = Stories::Resources::UIResources::Parse(
            Engine::Resources::Load<Engine::TextAsset>(world, "UI/UIResources")->Text(),
            "UI/UIResources.json", [this](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(world, path);
            });
        auto screen = Engine::Resources::Load<Engine::Template>(
            world, "UI/Customization/CustomizationScreen");
        auto& window =
            Stories::Resources::SceneObjects::Instantiate(world, *screen, root.object, true);
        auto* view = window.GetComponent<Stories::UI::Views::CustomizationScreen>();
        carousel = view->Carousel();
        // Six hair items: three styles, each in two colours, as a long catalogue would.
        std::vector<CustomizationData> items;
        for (const char* hair : {"bob", "long", "curly"}) {
            for (const char* colour : {"brown", "red"}) {
                CustomizationData d;
                d.Id = hair;
                d.SubId = colour;
                d.Skin = Stories::Logic::Data::SkinId(std::string("hair_") + hair + colour);
                d.CostData.Insert(Stories::Logic::Data::ResourceId("crystals"), 10);
                items.push_back(std::move(d));
            }
        }
        auto factory = std::make_shared<Stories::UI::Views::CustomizationItemsFactory>(
            Engine::Resources::Load<Engine::Template>(world, "UI/Customization/CustomizationHair"),
            view->GetParts().skinGroup,
            [this](const CustomizationData&) { carousel->CenterSelected(); }, pictures.get());
        carousel->Initialize(std::move(items), std::move(factory),
                             Stories::Logic::Data::SkinId("hair_bobbrown"), 0.5f, {});
    }
};

void Measure(benchmark::State& state, Screen& screen, bool drag) {
    int frame = 0;
    if (drag) {
        screen.carousel->BeginDrag();
    }
    Stories::Bench::MeasureFrames(state, screen, [&] {
        if (drag) {
            // Half a second each way: the selection changes and items go round.
            screen.carousel->Drag((frame / 30) % 2 == 0 ? -24.0f : 24.0f);
            ++frame;
        }
    });
    if (screen.carousel) {
        state.counters["wraps"] = screen.carousel->Wraps();
    }
}

void BM_BareFrame(benchmark::State& state) {
    Screen screen(false);
    Measure(state, screen, false);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_ScreenAtRest(benchmark::State& state) {
    Screen screen(true);
    Measure(state, screen, false);
}
BENCHMARK(BM_ScreenAtRest)->Unit(benchmark::kMicrosecond);

void BM_ScreenWhileDragging(benchmark::State& state) {
    Screen screen(true);
    Measure(state, screen, true);
}
BENCHMARK(BM_ScreenWhileDragging)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
