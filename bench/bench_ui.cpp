// Benchmarks of the visual layer, each with a baseline measured in the same run:
//   - one headless frame of the gallery at 1080 × 1920 (animation, layout when
//     needed, drawing what changed) against clearing the image alone
//     (BM_ClearImage, the baseline), against the same frame drawn whole (as a
//     window's back buffer needs it), against a bare frame of an empty screen,
//     and against the gallery frame forced to lay the tree out again;
//   - a frame of a speaker's portrait clipped by its round mask against the same
//     portrait unclipped (BM_PortraitFrame, the baseline), both drawn whole, and
//     the masked frame drawn by the renderer's triangles instead of the painter's
//     own spans and soft edge;
//   - a tinted picture blended over the image by the painter itself, against the
//     same copy through the renderer and against the copy untinted (counter
//     "perPixel": the time a pixel);
//   - the layout of a 200-word paragraph with its glyph metrics cached, against the
//     same layout from a cold glyph cache, and a label asked again for the layout of
//     that unchanged paragraph;
//   - with nothing drawn (no display), against a bare frame of the same undrawn
//     screen (BM_UndrawnBareFrame, the baseline): a frame of the bundled dialog
//     window after its phrase changed (the relayout; to one of two phrases, and
//     to a phrase never shown before), a ray cast over the open
//     dialog, choice and narration windows (as it is, and after a window changed),
//     and a phrase typed word by word into the dialog (a frame a word).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Rendering.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace {

void UseBundledData() {
    Engine::SetAssetsPath(STORIES_ASSETS_DIR);
}

struct GalleryScreen {
    Engine::World world;
    Engine::HeadlessDisplay display{world, 1080, 1920};
    Engine::UIRoot root = Engine::CreateUIRoot(world);
    explicit GalleryScreen(bool withGallery) {
        if (withGallery) {
            auto source = Engine::Resources::Load<Engine::Template>(world, "UI/Gallery");
            Engine::ShowTemplate(world, *source, root);
        }
        world.RunFrames(3);  // textures and glyphs made, first layout done
    }
};

// The baseline: clearing the 1080 × 1920 image, nothing else.
void BM_ClearImage(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(false);
    auto& painter = screen.display.GetDisplay().GetPainter();
    for (auto _ : state) {
        painter.Clear(Engine::Color::FromBytes(24, 26, 33));
    }
}
BENCHMARK(BM_ClearImage)->Unit(benchmark::kMicrosecond);

void BM_BareFrame(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(false);
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_GalleryFrame(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(true);
    auto passes = screen.root.canvas->LayoutPasses();
    for (auto _ : state) {
        screen.world.Frame();
    }
    state.counters["layoutPasses"] =
        static_cast<double>(screen.root.canvas->LayoutPasses() - passes);
}
BENCHMARK(BM_GalleryFrame)->Unit(benchmark::kMicrosecond);

// Every frame drawn whole, as into a window's back buffer.
void BM_GalleryFrameDrawnWhole(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(true);
    screen.display.GetDisplay().GetPainter().SetKeepsPicture(false);
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_GalleryFrameDrawnWhole)->Unit(benchmark::kMicrosecond);

void BM_GalleryFrameWithLayout(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(true);
    for (auto _ : state) {
        screen.root.canvas->SetLayoutDirty();
        screen.world.Frame();
    }
}
BENCHMARK(BM_GalleryFrameWithLayout)->Unit(benchmark::kMicrosecond);

// The layout pass alone over the gallery's tree, as a change would run it.
void BM_GalleryLayoutPass(benchmark::State& state) {
    UseBundledData();
    GalleryScreen screen(true);
    for (auto _ : state) {
        screen.root.canvas->UpdateLayout(true);
    }
}
BENCHMARK(BM_GalleryLayoutPass)->Unit(benchmark::kMicrosecond);

std::string Paragraph() {
    const char* words[] = {"the",    "story",  "<i>goes</i>",
                           "on",     "and",    "<b>Анна</b>",
                           "smiles", "at",     "<color=#FF8800>dawn</color>",
                           "while",  "музыка", "plays"};
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += words[i % 12];
        text += ' ';
    }
    return text;
}

void BM_ParagraphLayoutColdGlyphs(benchmark::State& state) {
    UseBundledData();
    std::string text = Paragraph();
    Engine::Fonts fonts;
    Engine::TextSettings settings;
    settings.fontSize = 40;
    Engine::LayoutText(fonts, text, settings, 900);  // the fonts are open
    for (auto _ : state) {
        fonts.ClearGlyphCache();
        benchmark::DoNotOptimize(Engine::LayoutText(fonts, text, settings, 900));
    }
}
BENCHMARK(BM_ParagraphLayoutColdGlyphs)->Unit(benchmark::kMicrosecond);

void BM_ParagraphLayoutCachedGlyphs(benchmark::State& state) {
    UseBundledData();
    std::string text = Paragraph();
    Engine::Fonts fonts;
    Engine::TextSettings settings;
    settings.fontSize = 40;
    Engine::LayoutText(fonts, text, settings, 900);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::LayoutText(fonts, text, settings, 900));
    }
    state.counters["lines"] =
        static_cast<double>(Engine::LayoutText(fonts, text, settings, 900).lines.size());
}
BENCHMARK(BM_ParagraphLayoutCachedGlyphs)->Unit(benchmark::kMicrosecond);

// A label asked for its layout again with nothing changed: the layout is kept.
void BM_ParagraphLabelUnchanged(benchmark::State& state) {
    UseBundledData();
    Engine::World world;
    auto& o = world.CreateObject("label");
    Engine::RectTransform::Of(o).SetSizeDelta({900, 1000});
    auto& text = o.AddComponent<Engine::Text>();
    text.SetFontSize(40);
    text.SetText(Paragraph());
    text.GetLayout();
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.GetLayout().lines.size());
    }
    state.counters["layouts"] = static_cast<double>(text.LayoutCount());
}
BENCHMARK(BM_ParagraphLabelUnchanged)->Unit(benchmark::kMicrosecond);

// A speaker's portrait: six pictures of 560 x 900 stacked, as a dialog shows it,
// drawn whole every frame (the talking mouth redraws it in a kept picture too),
// with its round mask and without, on an otherwise empty 1080 x 1920 screen.
struct PortraitScreen {
    Engine::World world;
    Engine::HeadlessDisplay display{world, 1080, 1920};
    Engine::UIRoot root = Engine::CreateUIRoot(world);
    explicit PortraitScreen(bool masked, bool asTriangles = false) {
        display.GetDisplay().GetPainter().SetKeepsPicture(false);
        if (asTriangles) {
            display.GetDisplay().GetPainter().SetSoftwareTarget(nullptr);
        }
        auto& portrait = world.CreateObject("Portrait", root.object);
        Engine::RectTransform::Of(portrait).SetSizeDelta({516, 516});
        if (masked) {
            portrait.AddComponent<Engine::EllipseMask2D>().SetSoftness(1.5f);
        }
        for (const char* part :
             {"Sprites/Characters/Avatar/circle_plain", "Sprites/Characters/Avatar/frame_plain_top",
              "Sprites/Characters/Mia/Body", "Sprites/Characters/Mia/Eyes",
              "Sprites/Characters/Mia/Hair", "Sprites/Characters/Avatar/frame_plain_bottom"}) {
            auto& o = world.CreateObject(part, &portrait);
            auto& rt = Engine::RectTransform::Of(o);
            rt.SetSizeDelta({560, 900});
            rt.SetAnchoredPosition({0, -150});
            o.AddComponent<Engine::Image>().SetSprite(
                Engine::Resources::Load<Engine::Sprite>(world, part));
        }
        world.RunFrames(3);
    }
};

void BM_PortraitFrame(benchmark::State& state) {
    UseBundledData();
    PortraitScreen screen(false);
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_PortraitFrame)->Unit(benchmark::kMicrosecond);

void BM_RoundMaskedPortraitFrame(benchmark::State& state) {
    UseBundledData();
    PortraitScreen screen(true);
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_RoundMaskedPortraitFrame)->Unit(benchmark::kMicrosecond);

void BM_RoundMaskedPortraitFrameAsTriangles(benchmark::State& state) {
    UseBundledData();
    PortraitScreen screen(true, true);
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_RoundMaskedPortraitFrameAsTriangles)->Unit(benchmark::kMicrosecond);

// One 560 x 900 picture of a character copied at its own size over the image,
// 100 times a frame, tinted (or not) as the customization screen tints its items.
void MeasureCopies(benchmark::State& state, Engine::Color color, bool throughTheRenderer) {
    UseBundledData();
    GalleryScreen screen(false);
    auto& painter = screen.display.GetDisplay().GetPainter();
    painter.SetKeepsPicture(false);
    if (throughTheRenderer) {
        painter.SetSoftwareTarget(nullptr);
    }
    auto sprite =
        Engine::Resources::Load<Engine::Sprite>(screen.world, "Sprites/Characters/Mia/Hair");
    const Engine::Rect source = sprite->PixelRect();
    constexpr int kCopies = 100;
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i) {
            painter.DrawSprite(*sprite, source, {100 + static_cast<float>(i % 4), 400, 560, 900},
                               color);
        }
    }
    state.counters["perPixel"] = benchmark::Counter(
        static_cast<double>(source.width * source.height) * kCopies,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const Engine::Color kItemTint{0.85f, 0.6f, 0.95f, 0.9f};

void BM_UntintedCopy(benchmark::State& state) {
    MeasureCopies(state, Engine::Color::White(), false);
}
BENCHMARK(BM_UntintedCopy)->Unit(benchmark::kMicrosecond);

void BM_TintedCopy(benchmark::State& state) {
    MeasureCopies(state, kItemTint, false);
}
BENCHMARK(BM_TintedCopy)->Unit(benchmark::kMicrosecond);

void BM_TintedCopyThroughTheRenderer(benchmark::State& state) {
    MeasureCopies(state, kItemTint, true);
}
BENCHMARK(BM_TintedCopyThroughTheRenderer)->Unit(benchmark::kMicrosecond);

// ---- nothing drawn -------------------------------------------------------------------

// The bundled windows of a story's node on a screen without a display: laid out,
// hit by the pointer, never drawn.
struct UndrawnWindows {
    Engine::World world;
    Engine::UIRoot root = Engine::CreateUIRoot(world);
    std::vector<std::shared_ptr<Engine::Template>> sources;
    Engine::Text* phrase = nullptr;  // the dialog's phrase
    Engine::GameObject* dialog = nullptr;
    explicit UndrawnWindows(std::initializer_list<const char*> windows) {
        for (const char* path : windows) {
            sources.push_back(Engine::Resources::Load<Engine::Template>(world, path));
            auto& window = Engine::ShowTemplate(world, *sources.back(), root);
            if (!dialog) {
                dialog = &window;
            }
        }
        if (auto* label = dialog ? dialog->Find("Bubble/Text") : nullptr) {
            phrase = label->GetComponent<Engine::Text>();
        }
        world.RunFrames(3);
    }
};

const char* const kPhrases[2] = {
    "The last train leaves at midnight, and nobody on the platform seems to know where it goes.",
    "Анна смотрит на часы: поезд опаздывает, а музыка на площади всё играет и играет."};

void BM_UndrawnBareFrame(benchmark::State& state) {
    UseBundledData();
    UndrawnWindows screen({});
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_UndrawnBareFrame)->Unit(benchmark::kMicrosecond);

// A frame of the dialog window after its phrase changed: the part of the tree the
// change reaches is laid out again.
void BM_DialogRelayoutAfterText(benchmark::State& state) {
    UseBundledData();
    UndrawnWindows screen({"UI/Speech/DialogView"});
    int i = 0;
    for (auto _ : state) {
        screen.phrase->SetText(kPhrases[i++ % 2]);
        screen.world.Frame();
    }
    state.counters["layoutPasses"] = static_cast<double>(screen.root.canvas->LayoutPasses());
}
BENCHMARK(BM_DialogRelayoutAfterText)->Unit(benchmark::kMicrosecond);

// The same with a phrase never shown before each time: its layout is made anew.
void BM_DialogRelayoutAfterNewText(benchmark::State& state) {
    UseBundledData();
    UndrawnWindows screen({"UI/Speech/DialogView"});
    int i = 0;
    for (auto _ : state) {
        screen.phrase->SetText(kPhrases[i % 2] + std::string(" ") + std::to_string(i));
        ++i;
        screen.world.Frame();
    }
}
BENCHMARK(BM_DialogRelayoutAfterNewText)->Unit(benchmark::kMicrosecond);

// A tap's ray cast over the dialog, the answers and the narration panel, at the
// dialog's centre and at a corner.
void RaycastOpenWindows(benchmark::State& state, bool changed) {
    UseBundledData();
    UndrawnWindows screen(
        {"UI/Speech/DialogView", "UI/Choice/ChoiceBubblesContainer", "UI/Narration/Narration"});
    const Engine::Vector2 points[2] = {{540, 960}, {40, 1880}};
    auto* toggled =
        screen.dialog->Children().empty() ? nullptr : screen.dialog->Children()[0].get();
    std::size_t hits = 0;
    int i = 0;
    for (auto _ : state) {
        if (changed && toggled) {
            toggled->SetActive(!toggled->ActiveSelf());  // a window changed since the last tap
        }
        hits += Engine::RaycastAll(screen.world, points[i++ % 2]).size();
    }
    state.counters["hitsPerCast"] =
        static_cast<double>(hits) /
        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
}
void BM_RaycastOpenWindows(benchmark::State& state) {
    RaycastOpenWindows(state, false);
}
BENCHMARK(BM_RaycastOpenWindows)->Unit(benchmark::kMicrosecond);
void BM_RaycastOpenWindowsAfterAChange(benchmark::State& state) {
    RaycastOpenWindows(state, true);
}
BENCHMARK(BM_RaycastOpenWindowsAfterAChange)->Unit(benchmark::kMicrosecond);

// The dialog's phrase typed word by word, a frame a word, as the bubble types it:
// the time of one word.
void BM_TypedPhraseWord(benchmark::State& state) {
    UseBundledData();
    UndrawnWindows screen({"UI/Speech/DialogView"});
    std::vector<std::string> steps;
    for (const char* phrase : kPhrases) {
        std::string text = phrase, shown;
        for (int repeat = 0; repeat < 3; ++repeat) {  // a long phrase, over many lines
            std::size_t from = 0;
            while (from < text.size()) {
                std::size_t space = text.find(' ', from);
                shown += text.substr(from, space - from) + ' ';
                steps.push_back(shown);
                from = space == std::string::npos ? text.size() : space + 1;
            }
        }
        steps.push_back(std::string());  // the next phrase starts empty
    }
    std::size_t i = 0;
    for (auto _ : state) {
        screen.phrase->SetText(steps[i++ % steps.size()]);
        screen.world.Frame();
    }
    state.counters["words"] = static_cast<double>(steps.size());
}
BENCHMARK(BM_TypedPhraseWord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
