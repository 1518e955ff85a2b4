// The game-flow scenarios over small story documents: a play-through scene after
// scene with the fade of each, the three ends of a scene (the next scene, the end
// of the story, the player leaving) and the ways a scene fails to start.

#include <gtest/gtest.h>

#include "../CaseNames.h"
#include "FlowTestSupport.h"
#include "gameplay/scenaries/flow/LoadLastSceneScenario.h"
#include "gameplay/scenaries/flow/StartGameScenario.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace FlowTest {
namespace {

using UI::ViewModels::IStoryInfoModel;
using UI::ViewModels::IThankForPlayScreenModel;
using UI::ViewModels::LoadingScreenModel;
using UI::ViewModels::MainScreenModel;
using UI::ViewModels::MainScreenState;
using UI::ViewModels::StoryInfoScreenModel;
using UI::ViewModels::TermsOfUseScreenModel;
using UI::ViewModels::ThankForPlayScreenModel;

// a1 waits for a tap; a2 goes on into the scene "b", whose b1 waits for a tap
// and b2 ends the story.
const std::string kTwoScenes =
    Document(Cat(Scene("a", kMia,
                       Cat(Node("a1", Link("a2", kClick), R"("flags":"SavePoint")"), ",",
                           Node("a2", Link("b1", kWait0)))),
                 ",",
                 Scene("b", kMia,
                       Cat(Node("b1", Link("b2", kClick), R"("animation":"idle")"), ",",
                           Node("b2", "", R"("flags":"SavePoint")")))));

class FlowTest : public FlowWorld {
protected:
    void PlayTwoScenes() {
        UseDocument(kTwoScenes);
        current = Start(NodeOf("a1"));
        ASSERT_TRUE(RunUntil([&] { return Playing() && Current("a1"); }));
    }
    MainScreenState TopBar() {
        auto main = gameUI->GetUIViewModel<MainScreenModel>();
        return main ? main->State().Value() : MainScreenState::Start;
    }
    bool Current(const std::string& id) {
        auto* runner = Playing();
        const auto* node = runner ? runner->Handler().CurrentNode() : nullptr;
        return node && node->Id() == id;
    }
    void Tap() {
        world.Input().PointerPressed({10, 10});
        world.RunFrames(1);
        world.Input().PointerReleased({10, 10});
        world.RunFrames(1);
    }
};

// The same scenario goes on into the second scene, with that scene's fade.
TEST_F(FlowTest, ASecondSceneLoadsWithItsOwnFade) {
    PlayTwoScenes();
    Tap();
    ASSERT_TRUE(RunUntil([&] { return Current("b1"); })) << ::testing::PrintToString(journal);
    EXPECT_EQ(Lines("load"), (std::vector<std::string>{"load a fade black", "load b fade white"}));
    auto fade = gameUI->GetUIViewModel<FadeScreenModel>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->Time(), 0.25f);
    EXPECT_EQ(Lines("show FadeScreenModel").size(), 2u);
    EXPECT_FALSE(Shown<FadeScreenModel>()) << "the fade hides once the scene plays";
    EXPECT_FALSE(Over()) << "the play-through goes on in the scenario run again";
    EXPECT_EQ(TopBar(), MainScreenState::Scene);
    EXPECT_EQ(current->SceneId().ToString(), "b");
    EXPECT_EQ(Saved(), "a1");
}

// The end of the story: the fade comes, the thank-you screen under it, and the
// story starts from its start next time.
TEST_F(FlowTest, TheEndOfTheStoryShowsTheThankYouScreenAndStartsTheStoryOver) {
    PlayTwoScenes();
    Tap();
    ASSERT_TRUE(RunUntil([&] { return Current("b1"); }));
    Tap();
    ASSERT_TRUE(RunUntil([&] { return Over(); })) << ::testing::PrintToString(journal);
    EXPECT_TRUE(Shown<IThankForPlayScreenModel>());
    EXPECT_FALSE(Shown<FadeScreenModel>());
    const auto thanks = Index("show IThankForPlayScreenModel");
    ASSERT_LT(thanks, journal.size()) << ::testing::PrintToString(journal);
    EXPECT_LT(LastIndex("show FadeScreenModel"), thanks);
    EXPECT_GT(LastIndex("hide FadeScreenModel"), thanks);
    EXPECT_EQ(Saved(), "a1") << "the last storable node b2 gives way to the start";
    EXPECT_FALSE(controller->CheckScriptRanerExisting());
    EXPECT_EQ(audio->calls.back(), "StopAllSoundEffect 1");
}

// The story that ended starts over, even when another story became current
// while it played; the other story keeps its place.
TEST_F(FlowTest, TheStoryThatEndedStartsOverNotTheCurrentOne) {
    PlayTwoScenes();
    auto& commands = services.Logic().Commands();
    commands.ChangeNode(Logic::Data::StoryId("t"), "b1");
    commands.SetCurrentStory(Logic::Data::StoryId("t"));
    Tap();
    ASSERT_TRUE(RunUntil([&] { return Current("b1"); }));
    Tap();
    ASSERT_TRUE(RunUntil([&] { return Over(); }));
    auto& query = services.Logic().Query();
    EXPECT_EQ(query.GetSavedNode(Logic::Data::StoryId("s")).Node().Id(), "a1");
    EXPECT_EQ(query.GetSavedNode(Logic::Data::StoryId("t")).Node().Id(), "b1");
}

// The back button on the stage: the home window returns under the fade, and
// every stage scene, kept ones too, is gone before the fade hides.
TEST_F(FlowTest, LeavingASceneReturnsToTheStoryInfoScreenWithEveryStageUnloaded) {
    PlayTwoScenes();
    controller->ExitGameScene();
    ASSERT_TRUE(RunUntil([&] { return Over(); })) << ::testing::PrintToString(journal);
    EXPECT_TRUE(Shown<IStoryInfoModel>());
    EXPECT_FALSE(Shown<FadeScreenModel>());
    const auto info = LastIndex("show IStoryInfoModel");
    const auto clear = Index("clear all");
    const auto fadeHidden = LastIndex("hide FadeScreenModel");
    ASSERT_LT(clear, journal.size()) << ::testing::PrintToString(journal);
    EXPECT_LT(LastIndex("show FadeScreenModel"), info);
    EXPECT_LT(info, clear);
    EXPECT_LT(clear, fadeHidden);
    EXPECT_FALSE(flowScenes->loaded);
    EXPECT_FALSE(controller->CheckScriptRanerExisting());
    EXPECT_EQ(TopBar(), MainScreenState::Start);
    EXPECT_EQ(Saved(), "a1");
}

// The story info screen the player started from is the one that returns.
TEST_F(FlowTest, LeavingShowsTheHomeWindowTheStoryStartedFrom) {
    UseDocument(kTwoScenes);
    auto home = std::make_shared<StoryInfoScreenModel>();
    services.Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<StoryInfoScreenModel>>(home, true));
    world.RunFrames(30);
    ASSERT_TRUE(Shown<IStoryInfoModel>());
    current = Start(NodeOf("a1"));
    ASSERT_TRUE(RunUntil([&] { return Playing() && Current("a1"); }));
    EXPECT_FALSE(Shown<IStoryInfoModel>()) << "the story hides the home window";
    controller->ExitGameScene();
    ASSERT_TRUE(RunUntil([&] { return Over(); }));
    EXPECT_TRUE(Shown<IStoryInfoModel>());
    EXPECT_EQ(gameUI->GetUIViewModel<StoryInfoScreenModel>(), home);
}

// A scene whose nodes bring no one plays at once.
TEST_F(FlowTest, ASceneWithNoCharactersPlaysAtOnce) {
    UseDocument(Document(Scene("a", "", Node("a1", Link("a1", kClick)))));
    current = Start(NodeOf("a1"));
    ASSERT_TRUE(RunUntil([&] { return flowScenes->loads == 1; }));
    // The stage came: the story info screen hides, and the runner plays.
    ASSERT_TRUE(RunUntil([&] { return Current("a1"); }, 3)) << ::testing::PrintToString(journal);
}

// How a scene can fail to start: what is logged, and where the player is left.
struct StartFailure {
    std::string name;
    std::string scenes;   // the document's scenes
    std::string entry;    // the node played from ("" for none)
    std::string failing;  // the stage that fails to load
    std::vector<std::string> logged;
    int loads;       // stage loads asked for
    bool homeShown;  // the story info screen is up at the end
};

class StartFailureTest : public FlowTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailureTest, IsLoggedAndNeverLeavesTheFadeUp) {
    const auto& c = GetParam();
    UseDocument(Document(c.scenes));
    flowScenes->failing = {c.failing};
    if (c.entry.empty()) {
        current = std::make_shared<Scenaries::LoadSceneScenario>(
            story, static_cast<const Logic::Settings::GameNode*>(nullptr));
        services.Executor().Execute(current, [this] { ++ended; });
    } else {
        current = Start(NodeOf(c.entry));
    }
    ASSERT_TRUE(RunUntil([&] { return Over(); })) << ::testing::PrintToString(journal);
    for (const auto& line : c.logged) {
        EXPECT_TRUE(HasLogged(line)) << line << "\n" << ::testing::PrintToString(logged);
    }
    EXPECT_EQ(flowScenes->loads, c.loads);
    EXPECT_FALSE(Shown<FadeScreenModel>()) << ::testing::PrintToString(journal);
    EXPECT_EQ(Shown<IStoryInfoModel>(), c.homeShown) << ::testing::PrintToString(journal);
    EXPECT_EQ(TopBar(), MainScreenState::Start) << "the top bar is the home window's";
    EXPECT_FALSE(controller->CheckScriptRanerExisting());
    EXPECT_EQ(Saved(), "a1") << "nothing played";
}

const std::string kOneScene = Scene("a", kMia, Node("a1", Link("a1", kClick)));
// a1 goes into b1, whose scene "z" has no description.
const std::string kMissingSecond = Cat(Scene("a", kMia, Node("a1", Link("b1", kWait0))), ",",
                                       Scene("z", kMia, Node("b1", Link("b1", kClick))));

INSTANTIATE_TEST_SUITE_P(
    Flow, StartFailureTest,
    ::testing::Values(
        StartFailure{"stage that does not load",
                     kOneScene,
                     "a1",
                     "a",
                     {"error: Failed to load scene: a"},
                     1,
                     true},
        StartFailure{
            "no start node",
            kOneScene,
            "",
            "",
            {"error: LoadSceneScenario entryNode == null", "error: Failed to get scene data: "},
            0,
            false},
        StartFailure{"start node of no scene",
                     kOneScene + "," + Scene("b", kMia, Node("a2", Link("a2", kClick))),
                     "a2",
                     "",
                     {"error: EMPTY SCENE for entry NODE !!", "error: Failed to get scene data: "},
                     0,
                     false},
        StartFailure{"next scene without a description",
                     kMissingSecond,
                     "a1",
                     "",
                     {"error: Failed to get scene data: z"},
                     1,
                     true}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// --- after start-up and for a finished story ------------------------------------------

TEST_F(FlowTest, StartingTheGameShowsTheStoryInfoScreenAndTakesTheStartUpScreensAway) {
    UseDocument(kTwoScenes);
    services.Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<LoadingScreenModel>>());
    services.Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<TermsOfUseScreenModel>>());
    world.RunFrames(60);
    journal.clear();
    services.Executor().Execute(std::make_shared<Scenaries::StartGameScenario>(),
                                [this] { ++ended; });
    ASSERT_TRUE(RunUntil([&] { return ended == 1; })) << ::testing::PrintToString(journal);
    EXPECT_TRUE(Shown<IStoryInfoModel>());
    EXPECT_FALSE(Shown<LoadingScreenModel>());
    EXPECT_FALSE(Shown<TermsOfUseScreenModel>());
    const auto info = Index("show IStoryInfoModel");
    EXPECT_LT(info, Index("hide ITermsOfUseScreenModel")) << ::testing::PrintToString(journal);
    EXPECT_LT(Index("hide ITermsOfUseScreenModel"), Index("hide ILoadingScreenModel"))
        << ::testing::PrintToString(journal);
}

TEST_F(FlowTest, AFinishedStoryShowsTheThankYouScreenInPlaceOfTheHomeWindow) {
    UseDocument(kTwoScenes);
    services.Logic().Commands().ChangeNode(story, "b2");
    services.Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<StoryInfoScreenModel>>(
            std::make_shared<StoryInfoScreenModel>(), true));
    world.RunFrames(30);
    services.Executor().Execute(std::make_shared<Scenaries::LoadLastSceneScenario>(),
                                [this] { ++ended; });
    ASSERT_TRUE(RunUntil([&] { return ended == 1; })) << ::testing::PrintToString(journal);
    EXPECT_FALSE(Shown<IStoryInfoModel>());
    EXPECT_TRUE(Shown<IThankForPlayScreenModel>());
    EXPECT_LT(Index("hide IStoryInfoModel"), Index("show IThankForPlayScreenModel"));
    EXPECT_EQ(Saved(), "a1");
}

}  // namespace
}  // namespace FlowTest
