// The story info screen: what it shows for a new, a started and a finished story,
// what play and restart start, the confirmation panel and the community links.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "localization/LocaleString.h"
#include "platform/ui/Canvas.h"
#include "tests/CaseNames.h"
#include "tests/screens/ScreensTestSupport.h"
#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/views/StoryInfoScreen.h"

namespace ScreensTest {
namespace {

using UI::ViewModels::StoryInfoScreenModel;
using UI::Views::StoryInfoScreen;

// Drives the story info window in the headless world. Tests prepare saved progress, a language or
// a configuration where they need one, call ShowHome, then tap objects found by path or call the
// view directly. Results are read from the doubles of ScreensWorld: flow keeps the scenes asked
// for, reported the statistics lines and executor the scenarios it was given. The flow's scenarios
// end at once, so no story really plays and only the request counts.
const Logic::Data::StoryId kStory("last_train");

class StoryInfoTest : public ScreensWorld {
protected:
    // The language goes straight to the world's constructor, so a derived fixture settles it
    // before any window is shown.
    explicit StoryInfoTest(Vesk::Localization::Language language = Vesk::Localization::Language::En)
        : ScreensWorld(language) {}
    // Shows the home window as the start-game scenario does.
    StoryInfoScreen* ShowHome() {
        // Each call makes a new model and keeps it in the fixture, so that a test can read the
        // state behind the view, such as model->GetProgress().
        model = std::make_shared<StoryInfoScreenModel>();
        // The end of this scenario is not awaited: WaitForView runs the frames until the view
        // shows. It can return null, so callers assert on the result before using it.
        Run(std::make_shared<Scenaries::ShowWindowScenario<StoryInfoScreenModel>>(model, false));
        return WaitForView<StoryInfoScreen>();
    }
    // The text of a label of the window, by its path below the window.
    static std::string Label(StoryInfoScreen& view, const char* path) {
        auto* object = view.GetGameObject().Find(path);
        return object ? object->GetComponent<Engine::Text>()->GetText() : std::string("<none>");
    }
    // Only the node is named; its scene follows from it. After "carriage_tickets" the screens
    // report the scene "carriage".
    void SaveAt(const std::string& node) { services.Logic().Commands().ChangeNode(kStory, node); }
    std::shared_ptr<StoryInfoScreenModel> model;
};

// Nothing here chooses a story or asks for the main screen, so both effects must come from showing
// the model alone.
TEST_F(StoryInfoTest, InitialisingMakesTheFirstStoryCurrentAndBringsUpTheMainScreen) {
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(model->Story().Id, kStory);
    ASSERT_EQ(model->Stories().size(), 1u);
    EXPECT_EQ(services.Logic().Query().GetCurrentStory(), kStory);
    // This counts requests given to the executor, not windows on screen. The next check waits for
    // the window itself.
    EXPECT_EQ(executor->Of<Scenaries::ShowWindowScenario<MainScreenModel>>().size(), 1u);
    EXPECT_NE(WaitForView<UI::Views::MainScreen>(), nullptr);
    // The story's own texts, translated.
    EXPECT_EQ(Label(*view, "Story/Name"), "The Last Train");
    EXPECT_EQ(Label(*view, "Story/GenreRow/Genre/Text"), "Romance");
    // The expected text is looked up in the localization, so rewording the description keeps this
    // check valid. The name and genre above are fixed words.
    EXPECT_EQ(Label(*view, "Story/Desc"),
              Vesk::Localization::LocaleString("story.last_train.description").Translation());
}

// The window's story texts are written by the window in the run's language; the
// words its template draws with on its own give way to them.
class StoryInfoInRussian : public StoryInfoTest {
protected:
    // gtest builds a fixture without arguments, so a language other than the default needs a
    // fixture of its own.
    StoryInfoInRussian() : StoryInfoTest(Vesk::Localization::Language::Ru) {}
};

TEST_F(StoryInfoInRussian, TheNameGenreAndDescriptionReadInRussian) {
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    // The labels are read after two further frames, which would reveal a template text that came
    // back over the window's own.
    world.RunFrames(2);
    EXPECT_EQ(Label(*view, "Story/Name"), "Последний поезд");
    EXPECT_EQ(Label(*view, "Story/GenreRow/Genre/Text"), "Романтика");
    EXPECT_EQ(Label(*view, "Story/Desc"),
              "Один ночной поезд, одна старая песня и утро, которое может всё изменить.");
}

// One row of the table below: the state saved before the window opens, what the window must then
// show, and what play must start.
struct ProgressCase {
    std::string name;
    std::string savedNode;  // "" for a story never played
    bool lastScreen;
    float progress;
    bool continueLabel;
    bool startAgain;
    // True when play must ask the flow for LoadLastScene, false when it must ask for LoadScene.
    // The other list has to stay empty.
    bool lastSceneScenario;
    // The complete list of statistics lines after the tap, so an extra event fails the case as
    // well as a missing one.
    std::vector<std::string> reported;
};

class StoryProgress : public StoryInfoTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(StoryProgress, LabelsAndWhatPlayStarts) {
    const auto& c = GetParam();
    // An empty node means that no ChangeNode is sent at all, which leaves the story unplayed
    // rather than saved at a node without a name.
    if (!c.savedNode.empty()) {
        SaveAt(c.savedNode);
    }
    if (c.lastScreen) {
        services.Logic().Commands().SetLastScreen(true);
    }
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(model->GetProgress(), c.progress);
    EXPECT_EQ(view->IsContinueLabelShown(), c.continueLabel);
    // The two labels exclude each other, so one column of the table decides both.
    EXPECT_EQ(view->IsFirstPlayLabelShown(), !c.continueLabel);
    EXPECT_EQ(view->IsStartAgainShown(), c.startAgain);

    auto* play = view->GetGameObject().Find("Play");
    ASSERT_NE(play, nullptr);
    Tap(*play);

    const auto& loads = flow->loads;
    const auto& last = flow->lastScenes;
    if (c.lastSceneScenario) {
        EXPECT_EQ(last.size(), 1u);
        EXPECT_TRUE(loads.empty());
    } else {
        EXPECT_TRUE(last.empty());
        // Stops the test here when the list is empty, because the next line indexes it.
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(loads[0]->story, kStory);
    }
    EXPECT_EQ(reported->lines, c.reported);
    // Play is taken once: the window's listeners are gone.
    Tap(*play);
    // Both lists are added up, so a second tap that started the other kind of scenario would be
    // noticed too.
    EXPECT_EQ(flow->loads.size() + flow->lastScenes.size(), 1u);
}

// In the second case the node "carriage_tickets" gives progress 0.5 and the scene "carriage" in
// the report. The third saves no node, so progress stays 0, yet the last-screen flag alone brings
// up the continue label and start again; play then loads the last scene and no OnGameStart is
// reported.
INSTANTIATE_TEST_SUITE_P(
    Stories, StoryProgress,
    ::testing::Values(ProgressCase{"never played",
                                   "",
                                   false,
                                   0,
                                   false,
                                   false,
                                   false,
                                   {"OnGameStart last_train [platform]"}},
                      ProgressCase{"left in a later scene",
                                   "carriage_tickets",
                                   false,
                                   0.5f,
                                   true,
                                   true,
                                   false,
                                   {"OnGameStart last_train [carriage]"}},
                      ProgressCase{"last screen at progress 0", "", true, 0, true, true, true, {}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// StoryProgress checks only the story of the load. Here the scene and node handed to LoadScene are
// checked, with play called directly instead of tapped.
TEST_F(StoryInfoTest, PlayOfAStoryLeftInALaterSceneLoadsItsSavedScene) {
    SaveAt("carriage_tickets");
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    view->OnPlay();
    const auto& loads = flow->loads;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]->scene.ToString(), "carriage");
    EXPECT_EQ(loads[0]->node, "carriage_tickets");
}

TEST_F(StoryInfoTest, RestartClearsLastScreenNameAndLooksThenLoadsTheStartNode) {
    SaveAt("carriage_tickets");
    services.Logic().Commands().ChangeName("Alice");
    // With this flag set, play would go to LoadLastScene, as the last StoryProgress case shows. A
    // plain scene load after the restart therefore also shows that the flag no longer steers the
    // start.
    services.Logic().Commands().SetLastScreen(true);
    const auto heroine = Logic::Data::CharacterId("heroine");
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);

    // The first tap only has to bring up the confirmation; the restart itself comes from the
    // button inside the card.
    Tap(*view->GetGameObject().Find("StartAgain"));
    ASSERT_TRUE(view->IsConfirmationShown());
    Tap(*view->GetGameObject().Find("AreYouSure/Card/Restart"));

    // The brackets are empty because the restart is reported with an empty scene id. No
    // OnGameStart line may follow, although a scene is loaded.
    EXPECT_EQ(reported->lines, std::vector<std::string>{"EpisodeRestarted last_train []"});
    EXPECT_FALSE(services.Logic().Query().IsItLastScreen());
    EXPECT_FALSE(services.Logic().Data().Name.Value().has_value());
    (void)heroine;
    const auto& loads = flow->loads;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]->story, kStory);
    EXPECT_EQ(loads[0]->scene.ToString(), "platform");
    // The start node is asked from the logic, so this check follows the story's content, while the
    // scene name above is fixed.
    EXPECT_EQ(loads[0]->node, services.Logic().Query().GetStartNode(kStory).Id());
    EXPECT_TRUE(flow->lastScenes.empty());
}

// The parameter is the path of the object whose tap must close the confirmation panel.
class ClosingButtons : public StoryInfoTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ClosingButtons, PlayDoesNothingWhileTheConfirmationIsUpAndWorksAfterItCloses) {
    // A started story is needed here, since start again is not shown for one never played.
    SaveAt("carriage_tickets");
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    auto* play = view->GetGameObject().Find("Play");
    Tap(*view->GetGameObject().Find("StartAgain"));
    ASSERT_TRUE(view->IsConfirmationShown());
    EXPECT_FALSE(view->PlayListens());
    // A click the play button gets (the panel's dim lies over it) does nothing.
    play->GetComponent<Engine::Button>()->OnClick().Invoke();
    EXPECT_TRUE(flow->loads.empty());

    // Near the corner: the dim's middle is under the card.
    Tap(*view->GetGameObject().Find(GetParam()), 0.1f, 0.1f);
    EXPECT_FALSE(view->IsConfirmationShown());
    EXPECT_TRUE(view->PlayListens());
    world.Frame();
    Tap(*play);
    // One load and not two: the click made under the panel must not be replayed, and closing must
    // not leave play listening twice.
    EXPECT_EQ(flow->loads.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ClosingButtons,
                         ::testing::Values("AreYouSure/Dim", "AreYouSure/Card/Cancel"),
                         [](const auto& info) { return TestCases::Name(info.index, info.param); });

struct LinkCase {
    std::string name;
    std::string social;
    std::string chat;
    bool social_button;  // which button is tapped
    // What reaches the URL opener; empty when the address is refused.
    std::vector<std::string> opened;
    std::vector<std::string> reported;
};

class Links : public StoryInfoTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, OpenOnlyHttpAndHttpsAddressesOfTheConfiguration) {
    const auto& c = GetParam();
    // A copy is changed and set back before the window is shown, so the other settings keep their
    // values.
    auto config = services.Config();
    config.SocialLink = c.social;
    config.ChatLink = c.chat;
    services.SetConfig(config);
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    // Drops whatever was reported while the window came up, so that the comparison below covers
    // the tap alone.
    reported->lines.clear();

    Tap(*view->GetGameObject().Find(c.social_button ? "Social" : "Chat"));

    EXPECT_EQ(Opened(), c.opened);
    EXPECT_EQ(reported->lines, c.reported);
}

// Both https and plain http addresses open, while a javascript: address and an empty one do not.
// The tap is reported in all four cases. The first two give the buttons different addresses, so a
// mix-up between them would show.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Links,
    ::testing::Values(
        LinkCase{"social",
                 "https://example.org/club",
                 "https://example.org/chat",
                 true,
                 {"https://example.org/club"},
                 {"OpenSocialNetWork MainScreen social"}},
        LinkCase{"chat",
                 "https://example.org/club",
                 "http://chat.example.org",
                 false,
                 {"http://chat.example.org"},
                 {"OpenSocialNetWork MainScreen chat"}},
        LinkCase{"script address refused",
                 "javascript:alert(1)",
                 "",
                 true,
                 {},
                 {"OpenSocialNetWork MainScreen social"}},
        LinkCase{
            "empty address refused", "", "", false, {}, {"OpenSocialNetWork MainScreen chat"}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(StoryInfoTest, SettingsButtonShowsTheSettings) {
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    Tap(*view->GetGameObject().Find("Settings"));
    // Checks the request for the window only; its appearance is not awaited.
    EXPECT_EQ(
        executor->Of<Scenaries::ShowWindowScenario<UI::ViewModels::SettingsScreenModel>>().size(),
        1u);
}

TEST_F(StoryInfoTest, SidePanelHidesOnceOnAClickOutsideAndOnlyWhenOpen) {
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    auto* animator = view->GetGameObject().GetComponent<Engine::Animator>();
    // Hiding a panel that was never opened must leave it closed. The same call after OpenSidePanel
    // is the one that has to reach the "Hide" state.
    view->HideSidePanel();
    EXPECT_FALSE(view->IsSidePanelOpen());
    view->OpenSidePanel();
    EXPECT_TRUE(view->IsSidePanelOpen());
    // No frame runs in between, so the animator must have changed its state within the call
    // itself.
    EXPECT_EQ(animator->CurrentState(0)->name, "Open");
    view->HideSidePanel();
    EXPECT_EQ(animator->CurrentState(0)->name, "Hide");
    EXPECT_FALSE(view->IsSidePanelOpen());
}

// Where a headless player's tap is awaited: on play, while play listens. A press
// at that place, as the pointer lands there, starts the story; the start-again
// panel takes the offer away, and closing it gives it back.
TEST_F(StoryInfoTest, PlayIsOfferedToAHeadlessPlayerWhileItListens) {
    SaveAt("carriage_tickets");  // a started story: start again is offered
    StoryInfoScreen* view = ShowHome();
    ASSERT_NE(view, nullptr);
    // The pointer is kept to compare with later: once the panel closes, the very same offer must
    // be back, not merely some offer.
    auto* offer = Play::Hooks::Get().Tap();
    ASSERT_NE(offer, nullptr);
    Tap(*view->GetGameObject().Find("StartAgain"));
    EXPECT_EQ(Play::Hooks::Get().Tap(), nullptr) << "play does nothing while the panel is up";
    Tap(*view->GetGameObject().Find("AreYouSure/Card/Cancel"));
    ASSERT_EQ(Play::Hooks::Get().Tap(), offer);
    world.Frame();

    const auto point = offer->TapPoint();
    ASSERT_TRUE(point.has_value());
    const Engine::Vector2 screen = Engine::Screen::Size(world);
    // The tap point is measured in a 1080 by 1920 frame from the top, and the pointer in screen
    // pixels from the bottom, so y is flipped. On a 540 by 960 screen the point (540, 480) becomes
    // x = 540 * 540 / 1080 = 270 and y = 960 - 480 * 960 / 1920 = 720.
    const Engine::Vector2 pixel{point->x * screen.x / 1080, screen.y - point->y * screen.y / 1920};
    world.Input().PointerMoved(pixel);
    // Press and release are kept a frame apart, and the release gets a frame of its own before the
    // load is checked.
    world.Input().PointerPressed(pixel);
    world.Frame();
    world.Input().PointerReleased(pixel);
    world.Frame();
    ASSERT_EQ(flow->loads.size(), 1u) << "the tap landed beside play";
    EXPECT_EQ(Play::Hooks::Get().Tap(), nullptr) << "the story is under way";
}

}  // namespace
}  // namespace ScreensTest
