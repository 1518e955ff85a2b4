// The narration window over the bundled template, for narration nodes of the
// bundled story: placed at the top, in the middle or at the bottom, typing each
// text word by word, taking a tap only once a text is typed and the click delay is
// over, and passable once the panel's exit has played after the last text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BubblesTestSupport.h"
#include "framework/common/PlayHooks.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "tests/CaseNames.h"
#include "ui/viewmodels/NarrationModel.h"
#include "ui/views/NarrationView.h"

namespace BubblesTest {
namespace {

using Logic::Settings::Direction;
using UI::ViewModels::NarrationModel;
using UI::Views::NarrationView;

class NarrationWindow : public BubbleWorld {
protected:
    // Enters the narration node `node` as its action does.
    std::shared_ptr<NarrationModel> Enter(const std::string& node) {
        const auto* narration = Action(node).Narration();
        EXPECT_NE(narration, nullptr) << node << " is no narration";
        auto model = std::make_shared<NarrationModel>(*narration);
        Run(std::make_shared<Scenaries::ShowWindowScenario<NarrationModel>>(model, false));
        return model;
    }
    NarrationView* View() { return ShownView<NarrationView>(); }
    Engine::GameObject& Part(const std::string& path) {
        auto* part = View()->GetGameObject().Find(path);
        EXPECT_NE(part, nullptr) << path;
        return *part;
    }
    Engine::Text& Label() { return *Part("Panel/Text").GetComponent<Engine::Text>(); }
    Engine::RectTransform& Rect(const std::string& path) {
        return *Engine::RectTransform::Find(Part(path));
    }
    Engine::GameObject& Button() { return Part("Button"); }
    int UntilTappable() {
        return RunUntil([&] { return View() && View()->CanPass(); });
    }
};

TEST_F(NarrationWindow, ThreeTextsAreTypedInTurnAndTheNodePassesAfterTheExitOfTheLast) {
    auto model = Enter("carriage_search");
    world.Frame();
    ASSERT_NE(View(), nullptr);
    const std::vector<std::string> texts = {"You reach into your coat. The pocket is empty.",
                                            "Maybe in the suitcase up on the rack?",
                                            "Or did it slip onto the window ledge?"};
    EXPECT_EQ(View()->Message(), texts[0]) << "the first text is there at once";
    EXPECT_FALSE(View()->CanPrint()) << "typing waits for the panel to unfold";
    RunUntil([&] { return View()->CanPrint(); }, 2);
    ASSERT_TRUE(View()->CanPrint());

    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Word by word: every seen text is a growing prefix ending with a space.
        std::vector<std::string> shown;
        RunUntil(
            [&] {
                const std::string& t = Label().GetText();
                const bool seen = Label().GetColor().a > 0;
                if (seen && !t.empty() && (shown.empty() || shown.back() != t)) {
                    shown.push_back(t);
                }
                return t == texts[i] + " ";
            },
            3);
        ASSERT_FALSE(shown.empty()) << i;
        EXPECT_EQ(shown.back(), texts[i] + " ");
        EXPECT_EQ(shown.size(), UI::Views::SplitWords(texts[i]).size()) << "one step per word";

        // Typed, but within the click delay (0.3 s): a tap does nothing.
        EXPECT_FALSE(View()->CanPass());
        Tap(Button());
        EXPECT_EQ(model->Narration().Value()->Phrase, texts[i]);
        const double typedAt = world.GetTime().time;
        UntilTappable();
        EXPECT_NEAR(world.GetTime().time - typedAt, 0.3, 0.1);
        EXPECT_TRUE(Part("Panel/Back/Card/Next").ActiveSelf()) << "the mark says a tap goes on";
        Tap(Button());
        EXPECT_FALSE(model->CanBePassed()) << i;
        if (i + 1 < texts.size()) {
            ASSERT_NE(model->Narration().Value(), nullptr);
            EXPECT_EQ(model->Narration().Value()->Phrase, texts[i + 1]);
        }
    }
    EXPECT_EQ(model->Narration().Value(), nullptr) << "the texts are used up";
    EXPECT_FALSE(Part("Panel/Back/Card/Next").ActiveSelf());
    // The exit plays (0.3 s) before the node may be passed.
    const double exitAt = world.GetTime().time;
    RunUntil([&] { return model->CanBePassed(); }, 2);
    EXPECT_TRUE(model->CanBePassed());
    EXPECT_GE(world.GetTime().time - exitAt, 0.29);
    EXPECT_LT(world.GetTime().time - exitAt, 0.5);
}

TEST_F(NarrationWindow, TapsWhileTypingDoNotSkipTheText) {
    auto model = Enter("carriage_tunnel");
    RunUntil([&] { return View() && View()->CanPrint(); });
    // Taps while the words come and within the delay after them (a tap takes
    // two frames: press, then the release that clicks).
    int taps = 0;
    const double typedBy = world.GetTime().time + 3 * UI::Views::NarrationView::kTextPause + 0.25;
    while (world.GetTime().time < typedBy) {
        Tap(Button());
        ++taps;
        ASSERT_NE(model->Narration().Value(), nullptr);
        EXPECT_EQ(model->Narration().Value()->Phrase,
                  "The train slips into the tunnel, and the carriage goes quiet.");
    }
    EXPECT_GT(taps, 3);
    UntilTappable();
    Tap(Button());
    EXPECT_EQ(model->Narration().Value()->Phrase, "The lamps dim to a warm amber glow.");
}

TEST_F(NarrationWindow, ATapIsOfferedToAPlayerOnlyWhileItGoesOn) {
    Enter("platform_rain");
    RunUntil([&] { return View() && View()->CanPrint(); });
    EXPECT_EQ(Play::Hooks::Get().Tap(), nullptr) << "typing";
    UntilTappable();
    ASSERT_NE(Play::Hooks::Get().Tap(), nullptr);
    EXPECT_FALSE(Play::Hooks::Get().Tap()->TapPoint()) << "anywhere";
    Tap(Button());
    EXPECT_EQ(Play::Hooks::Get().Tap(), nullptr) << "the next text is being typed";
}

struct PlaceCase {
    std::string name;
    std::string node;
    Direction direction;
    Engine::Vector2 anchorMin, anchorMax, pivot;
    float backScaleY;
    bool shade;
};

class NarrationPlace : public NarrationWindow, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(NarrationPlace, ThePanelStandsWhereTheNodeSaysWithItsBackgroundAndPaddings) {
    const auto& c = GetParam();
    auto model = Enter(c.node);
    world.Frame();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(model->Direction(), c.direction);
    EXPECT_EQ(View()->Placed(), c.direction);
    auto& body = Rect("Panel");
    EXPECT_EQ(body.AnchorMin(), c.anchorMin);
    EXPECT_EQ(body.AnchorMax(), c.anchorMax);
    EXPECT_EQ(body.Pivot(), c.pivot);
    EXPECT_EQ(Rect("Panel/Back").LocalScale(), (Engine::Vector2{1, c.backScaleY}));
    EXPECT_EQ(Rect("Panel/Back/Card/Next").LocalScale(), (Engine::Vector2{1, c.backScaleY}))
        << "the mark inside the mirrored background stays upright";
    const auto& padding = Part("Panel").GetComponent<Engine::LayoutGroup>()->GetPadding();
    // As authored for the bottom: 84 above the text, 214 below it.
    EXPECT_EQ(padding.top, c.direction == Direction::Up ? 214 : 84);
    EXPECT_EQ(padding.bottom, c.direction == Direction::Up ? 84 : 214);
    EXPECT_EQ(padding.left, 110);
    EXPECT_EQ(Part("Shade").ActiveSelf(), c.shade);

    // On screen: the panel's card lies within the screen, at its edge.
    RunUntil([&] { return View()->CanPass(); });
    const Engine::Rect card = Rect("Panel/Back/Card").RootRect();
    const Engine::Rect screen = uiRoot.object->GetComponent<Engine::RectTransform>()->RootRect();
    EXPECT_GE(card.x, screen.x);
    EXPECT_LE(card.x + card.width, screen.x + screen.width);
    EXPECT_GE(card.y, screen.y);
    EXPECT_LE(card.y + card.height, screen.y + screen.height);
    const float middle = card.y + card.height / 2 - (screen.y + screen.height / 2);
    if (c.direction == Direction::Middle) {
        EXPECT_LT(std::abs(middle), screen.height / 8);
    } else {
        EXPECT_GT(std::abs(middle), screen.height / 4) << "at an edge";
    }
    if (c.direction == Direction::Up) {
        // The scene's top bar (home, sound, crystals) is 220 of the screen's 1920
        // high: the card hangs below it, not under its buttons.
        const float gap = std::min(std::abs(card.y - screen.y),
                                   std::abs(card.y + card.height - (screen.y + screen.height)));
        EXPECT_GE(gap, screen.height * 220 / 1920) << "the card reaches under the top bar";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, NarrationPlace,
    ::testing::Values(
        PlaceCase{"Up", "carriage_search", Direction::Up, {0, 1}, {1, 1}, {1, 1}, -1, true},
        PlaceCase{"Middle",
                  "platform_rain",
                  Direction::Middle,
                  {0, 0.5f},
                  {1, 0.5f},
                  {0.5f, 0.5f},
                  1,
                  false},
        PlaceCase{"Down", "carriage_tunnel", Direction::Down, {0, 0}, {1, 0}, {0, 0}, 1, true}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) {
        return TestCases::Name(info.index, info.param.name);
    });

}  // namespace
}  // namespace BubblesTest
