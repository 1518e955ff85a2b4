// Playing real nodes of the bundled story frame by frame, as the game plays them:
// the runner enters the scene's first node, records storable nodes through the
// logic, follows the first link whose transition holds, and hands back the next
// scene's first node or, after the last node's action, a final node.

#include "RunnerTestSupport.h"
#include "gameplay/interactive/IInteractive.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"

namespace RunnerTest {
namespace {

using UI::ViewModels::ChoiceBubblesContainerModel;
using UI::ViewModels::CustomizationScreenModel;
using UI::ViewModels::DialogViewModel;
using UI::ViewModels::FadeScreenModel;
using UI::ViewModels::NameWindowModel;
using UI::ViewModels::NarrationModel;

// Sets up the bundled story for tests that drive the runner through the models of its windows. A
// step has two parts: the test finishes the current node's activator, then runs a frame in which
// the runner sees that and moves on. A helper casts the activator to the model it expects, so it
// must be called while the right node is current.
class BundledStoryTest : public RunnerWorld {
protected:
    // Also makes the runner, so a test can call Play at once.
    BundledStoryTest() { UseBundledStory(); }

    // Types the phrases of the current dialog through.
    void FinishDialog() {
        // A failed ASSERT leaves only this helper and the test goes on, so callers check Current()
        // after it.
        auto dialog = Activator<DialogViewModel>();
        ASSERT_NE(dialog, nullptr) << Current() << " plays no dialog";
        // As the window's taps do: the next phrase until there is none, which the
        // window accepts.
        while (dialog->Phrase().Value()) {
            dialog->Next();
        }
        // Makes the dialog passable but does not change the node; callers run a frame for that.
        dialog->Accept();
    }

    // Takes the first item of the current customization screen, as "Choose" would.
    void ChooseFirstLook(const std::string& node) {
        // The expected node is checked here, so callers can chain calls without a check of their
        // own in between.
        ASSERT_EQ(Current(), node);
        auto screen = Activator<CustomizationScreenModel>();
        ASSERT_NE(screen, nullptr) << node << " shows no customization screen";
        // Gives the screen's window a few frames to come up before a choice is made.
        world.RunFrames(3);
        using Mode = Logic::Settings::CustomizeMode;
        // The screen edits one feature at a time, and only that feature may be set. There is no
        // default: a mode not listed would choose nothing and go straight to Accept.
        switch (screen->CurrentMode()) {
            case Mode::BodyColor:
                screen->SetBodyColor(screen->BodyColors().at(0));
                break;
            case Mode::HairStyle:
                screen->SetHair(screen->Hairs().at(0));
                break;
            case Mode::HairColor:
                screen->SetHairColor(screen->HairColors().at(0));
                break;
            case Mode::EyesColor:
                screen->SetEyesColor(screen->EyesColors().at(0));
                break;
            case Mode::EmotionCircle:
                screen->SetEmotionCircle(screen->EmotionCircles().at(0));
                break;
            case Mode::Frame:
                screen->SetFrame(screen->Frames().at(0));
                break;
        }
        ASSERT_TRUE(screen->Accept());
        // Lets the runner follow the link, so the helper ends on the next node, unlike
        // FinishDialog.
        world.RunFrames(1);
    }
};

// Walks from platform_start to platform_train and checks at the stops what was saved, played and
// shown. The next node's name is expected exactly one frame after a window is passed, so a
// transition that came a frame late would fail here.
TEST_F(BundledStoryTest, ThePlatformSceneIsWalkedNodeByNodeAsThePlayerPassesEachWindow) {
    // Play puts the fade screen up first, as this node's action works on it.
    Play(NodeOf("platform_start"));
    EXPECT_EQ(Current(), "platform_start");
    EXPECT_EQ(Saved(), "platform_start") << "Start|SavePoint is storable";
    EXPECT_TRUE(Logged("debug: ------Change node: platform_start"));
    ASSERT_NE(Activator<FadeScreenModel>(), nullptr);
    // After the two ids come loop 1, delay -1, fade-in 1.5 and shuffle 1, in the order the audio
    // double writes them.
    EXPECT_EQ(audio->calls,
              std::vector<std::string>{"PlayCollection music_rain_1 music_rain_2 1 -1 1.5 1"});
    EXPECT_TRUE(statistics->events.empty()) << "flags 6 are not exactly Start";

    // The fade hides, and its end passes the node.
    ASSERT_TRUE(RunUntilNext());
    EXPECT_EQ(Current(), "platform_headphones");
    // Without voice acting the headphones notice is passed at once.
    ASSERT_TRUE(RunUntilNext(2));
    EXPECT_EQ(Current(), "platform_rain");
    EXPECT_FALSE(gameUI->IsViewShown<FadeScreenModel>());
    auto narration = Activator<NarrationModel>();
    ASSERT_NE(narration, nullptr);
    world.RunFrames(2);
    EXPECT_TRUE(gameUI->IsViewShown<NarrationModel>());
    // False means that in 120 frames neither the node changed nor the runner handed one back.
    EXPECT_FALSE(RunUntilNext(120)) << "the narration waits for the player";
    narration->Accept();
    world.RunFrames(1);
    EXPECT_EQ(Current(), "platform_mia");
    EXPECT_FALSE(gameUI->IsViewShown<NarrationModel>()) << "the narration window is hidden";
    EXPECT_TRUE(gameUI->IsViewShown<DialogViewModel>());

    auto dialog = Activator<DialogViewModel>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->CharacterID().ToString(), "mia");
    FinishDialog();
    world.RunFrames(1);
    EXPECT_EQ(Current(), "platform_name");
    EXPECT_EQ(Saved(), "platform_name");
    ASSERT_NE(Activator<NameWindowModel>(), nullptr);
    world.RunFrames(3);
    EXPECT_TRUE(gameUI->IsViewShown<NameWindowModel>()) << "a player without a name is asked";
    // The name goes to the logic as a command, past the window; the node passes because the player
    // now has a name, not because the window was accepted.
    services.Logic().Commands().ChangeName("Anna");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "platform_horn");
    // Loop 0, delay 0.5 and fade-in -1: the horn sounds once, half a second into the node.
    EXPECT_EQ(audio->calls.back(), "Play sfx_train_horn 0 0.5 -1");

    // Mia and the heroine talk, then the heroine sees her reflection.
    for (const char* next : {"platform_why", "platform_plan", "platform_case"}) {
        // The first pass finishes platform_horn's dialog and `next` names the node that must
        // follow. The call after the loop finishes the last one, platform_case.
        FinishDialog();
        world.RunFrames(1);
        ASSERT_EQ(Current(), next);
    }
    FinishDialog();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "platform_reflection");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "platform_look_body");
    world.RunFrames(3);
    EXPECT_TRUE(gameUI->IsViewShown<CustomizationScreenModel>());
    ChooseFirstLook("platform_look_body");
    ChooseFirstLook("platform_mirror");
    EXPECT_EQ(Current(), "platform_train");
    // Read from the state itself, because the Activator helper also gives null for a missing state
    // or another model type.
    EXPECT_EQ(runner->Handler().State()->Activator(), nullptr) << "a node without an action";
    // The walk has stayed inside the scene, so nothing has been handed back.
    EXPECT_EQ(finishedCalls, 0);
}

// Walks the whole carriage scene, through a search, a question, timed nodes and two looks, to its
// last link. That link leads into another scene, so the runner does not play the target: it
// records it, hands it back once and stops.
TEST_F(BundledStoryTest, ALinkIntoTheNextSceneHandsItsFirstNodeBackAndRecordsIt) {
    Play(NodeOf("carriage_start"));
    ASSERT_TRUE(RunUntilNext());
    ASSERT_EQ(Current(), "carriage_settle");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    for (const char* next : {"carriage_mia_asks", "carriage_heroine_tells", "carriage_tickets"}) {
        ASSERT_EQ(Current(), next);
        FinishDialog();
        world.RunFrames(1);
    }
    ASSERT_EQ(Current(), "carriage_search");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "carriage_lost_ticket");
    // The stage's object is the player's to tap; its model is what the link waits on.
    auto search = Activator<Interactive::IInteractiveModel>();
    ASSERT_NE(search, nullptr);
    // The search has no time limit within these 30 frames; only Done() lets the link hold.
    EXPECT_FALSE(RunUntilNext(30));
    search->Done();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "carriage_found");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "carriage_choice");
    auto question = Activator<ChoiceBubblesContainerModel>();
    ASSERT_NE(question, nullptr);
    world.RunFrames(1);
    EXPECT_FALSE(RunUntilNext(60)) << "no answer taken";
    // The answer decides the branch: the links of this node depend on which bubble was selected,
    // not merely on the question being over.
    ASSERT_TRUE(question->Select(1));
    world.RunFrames(1);
    EXPECT_EQ(Current(), "carriage_bribe") << "the link of the answer taken";
    for (const char* next : {"carriage_bribe_mia", "carriage_bribe_thought", "carriage_lights"}) {
        FinishDialog();
        world.RunFrames(1);
        ASSERT_EQ(Current(), next);
    }

    // A tap or four seconds: nobody taps.
    EXPECT_FALSE(RunUntilNext(4 * 60 - 5));
    ASSERT_TRUE(RunUntilNext(10));
    ASSERT_EQ(Current(), "carriage_doze");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    // The night passes behind a fade to black and back.
    ASSERT_EQ(Current(), "carriage_night");
    // A limit, not a length: the fade may end sooner, but must end within 180 frames.
    ASSERT_TRUE(RunUntilNext(3 * 60));
    ASSERT_EQ(Current(), "carriage_wake");
    // RunUntilNext returned in the frame of the change, so the node is recorded as it is entered.
    EXPECT_EQ(Saved(), "carriage_wake");
    ASSERT_TRUE(RunUntilNext(3 * 60));
    ASSERT_EQ(Current(), "carriage_wake_mia");
    FinishDialog();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "carriage_window");
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    ChooseFirstLook("carriage_reflection_hair");
    ChooseFirstLook("carriage_reflection_eyes");
    ASSERT_EQ(Current(), "carriage_tunnel");
    Activator<NarrationModel>()->Accept();
    // Drops what the walk has reported so far. Cleared after Accept and before the frame, so that
    // only the events of leaving the scene remain.
    statistics->events.clear();
    world.RunFrames(1);

    EXPECT_EQ(finishedCalls, 1);
    ASSERT_NE(handedBack, nullptr);
    // The first node of the next scene; its scene is left for the caller to load.
    EXPECT_EQ(handedBack->Id(), "arrival_start");
    EXPECT_EQ(Saved(), "arrival_start") << "recorded before the scene is left";
    EXPECT_EQ(statistics->events, std::vector<std::string>{"SceneFinished last_train carriage"})
        << "the tunnel's flags are exactly Finish";
    EXPECT_FALSE(runner->IsPlaying());
    // The runner has stopped, but its windows still get a few frames to close.
    world.RunFrames(3);
    EXPECT_FALSE(gameUI->IsViewShown<NarrationModel>());
    EXPECT_FALSE(gameUI->IsViewShown<DialogViewModel>());
}

// The last node has no links, so its end cannot come from a transition: the runner must wait for
// the node's own action to be passed. Ending on the lack of links alone would take the narration
// away as soon as it appeared.
TEST_F(BundledStoryTest, TheLastNodeEndsTheEpisodeOnlyOnceItsNarrationHasBeenPassed) {
    // The walk starts past platform_name, where a player would have been asked, so the name is
    // given here.
    services.Logic().Commands().ChangeName("Anna");
    // Resumed at the last question, the player takes the train home.
    services.Logic().Commands().ChangeNode(story, "square_decide");
    // The saved node comes back as a resume point, which brings the scene and music of its path
    // along with the node.
    Play(services.Logic().Query().GetSavedNode(story));
    ASSERT_EQ(Current(), "square_decide");
    auto decision = Activator<ChoiceBubblesContainerModel>();
    ASSERT_NE(decision, nullptr);
    world.RunFrames(1);
    ASSERT_TRUE(decision->Select(1));
    world.RunFrames(1);
    ASSERT_EQ(Current(), "ending_home");
    // The first dialog finished is ending_home's; the names are those of the nodes that follow.
    for (const char* next :
         {"ending_home_heroine", "ending_home_busker", "ending_home_mia", "ending_home_end"}) {
        FinishDialog();
        world.RunFrames(1);
        ASSERT_EQ(Current(), next);
    }
    EXPECT_TRUE(NodeOf("ending_home_end").Links().empty());

    // The last narration is on screen for as long as the player reads it.
    world.RunFrames(600);
    EXPECT_EQ(finishedCalls, 0);
    EXPECT_TRUE(gameUI->IsViewShown<NarrationModel>());
    EXPECT_TRUE(runner->IsPlaying());

    statistics->events.clear();
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_NE(handedBack, nullptr);
    // The story's end is told by a final node, not by null, which stands for leaving to the menu.
    EXPECT_TRUE(handedBack->IsFinalNode());
    // The scene is reported before the episode. The outer parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(statistics->events, (std::vector<std::string>{"SceneFinished last_train square",
                                                            "EpisodeFinished last_train"}));
    world.RunFrames(3);
    EXPECT_FALSE(gameUI->IsViewShown<NarrationModel>());
}

// Leaving is not the same as finishing a node: the callback still comes once, but with null, and
// the saved node stays as it was, so the player can resume there.
TEST_F(BundledStoryTest, LeavingForTheMenuHandsBackNoneAndRecordsNothing) {
    Play(NodeOf("carriage_start"));
    ASSERT_TRUE(RunUntilNext());
    ASSERT_EQ(Current(), "carriage_settle");
    const std::string saved = Saved();
    audio->calls.clear();
    // Reaches the runner through the controller, which Play gave it to. The hand-back happens
    // inside this call; no frame is run before it is checked.
    controller->ExitGameScene();
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(handedBack, nullptr);
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(audio->calls,
              (std::vector<std::string>{"StopAllSoundEffect 0.25", "StopMusicCollection"}));
    // Accepting the narration would normally lead on in the next frame. The state is still there
    // to be asked, but the runner no longer follows its links.
    Activator<NarrationModel>()->Accept();
    world.RunFrames(2);
    EXPECT_EQ(Current(), "carriage_settle") << "the runner no longer walks";
}

// Follows a look from the player's settings to the scene data, and checks that the graph stays
// bare, since its variants are shared by later visits.
TEST_F(BundledStoryTest, TheStageShowsTheNodesCharactersInTheLooksThePlayerWears) {
    Play(NodeOf("platform_start"));
    auto data = controller->Data().Value();
    ASSERT_NE(data, nullptr) << "the controller mirrors the runner's scene data";
    // Both hand out the same object, so a change made through the controller is seen by whoever
    // watches the runner's data.
    EXPECT_EQ(data, runner->GameSceneData().Value());
    const auto& characters = data->Characters();
    ASSERT_GT(characters.Count(), 0u);
    bool heroine = false;
    for (const auto& variant : characters) {
        if (variant->Id().ToString() == "heroine") {
            heroine = true;
            ASSERT_NE(variant->Skin(), nullptr);
            EXPECT_EQ(variant->Skin()->HairSkin(), "hair_bob");
        }
    }
    EXPECT_TRUE(heroine);
    for (const auto& [id, variant] : NodeOf("platform_start").Characters()) {
        EXPECT_EQ(variant->Skin(), nullptr) << "the graph's own variants stay undressed";
    }

    // A look chosen on the customization screen is seen at once.
    std::vector<Vesk::Common::CollectionChange> changes;
    auto seen =
        data->Characters().Subscribe([&](const auto& change) { changes.push_back(change.change); });
    // The callback returns a new variant with other hair and leaves the old one untouched.
    // Watchers get a single Replace within the call, not a removal and an addition, so the
    // character never drops out of the list.
    controller->ChangeCharacter(Logic::Data::CharacterId("heroine"), [](const auto& variant) {
        return variant->CopyReplacingLook(variant->Skin()->CopyReplacingHair("hair_long"));
    });
    EXPECT_EQ(changes, std::vector{Vesk::Common::CollectionChange::Replace});
    // An unknown character is an error and not a silent no-op.
    EXPECT_THROW(controller->ChangeCharacter(Logic::Data::CharacterId("nobody"),
                                             [](const auto& v) { return v; }),
                 std::invalid_argument);
}

}  // namespace
}  // namespace RunnerTest

namespace RunnerTest {
namespace {

// Every node a save can point to is found again from the entry, with what
// resuming there needs: its scene's stage, an animation on it and the music of
// the path.
TEST_F(BundledStoryTest, EveryStorableNodeIsFoundAgainWithItsSceneAnimationAndMusic) {
    auto& graph = settings->FindStory(story)->StoryRecord().Graph();
    // The result is dropped on purpose: NodeOf makes the same call before it looks a node up, and
    // here it comes before the scenes are read.
    graph.GetEntry();
    std::vector<std::string> storable;
    for (const auto& [key, scene] : graph.Scenes()) {
        for (const auto& node : scene.Nodes()) {
            // Storable is judged by the config's save flags, which the test config sets to
            // "SavePoint".
            if (node.IsStorable(services.Config().SaveFlags)) {
                storable.push_back(node.Id());
            }
        }
    }
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_GE(storable.size(), 10u) << "save points all along the story";
    for (const auto& id : storable) {
        // Adds the node's id to a failure below, as the checks are the same for all nodes.
        SCOPED_TRACE(id);
        // A round trip by id: the command stores the node, and the query has to find it in the
        // graph again and gather its path.
        services.Logic().Commands().ChangeNode(story, id);
        const auto point = services.Logic().Query().GetSavedNode(story);
        ASSERT_EQ(point.Node().Id(), id) << "found again, not sent back to the start";
        EXPECT_FALSE(point.Scene().IsUndefined());
        ASSERT_NE(point.Animation(), nullptr);
        EXPECT_FALSE(point.Animation()->IsUndefined());
        ASSERT_NE(point.Audio(), nullptr) << "the scene's music";
        // Must hold before front() is called on the list below.
        ASSERT_FALSE(point.Audio()->Actions().empty());
        EXPECT_EQ(point.Audio()->Actions().front().Type(),
                  Logic::Settings::AudioActionType::PlayCollection);
    }
    // Checked once after the loop, so it covers all the lookups made above.
    EXPECT_FALSE(Logged("can't be loaded"));
}

// Plays the resume point itself and not the bare node: scene, music and animation come from the
// path to the node, which the runner could not know from the node alone.
TEST_F(BundledStoryTest, AResumedStoryStartsAtItsSavedNodeWithTheScenesMusicAndAnimation) {
    services.Logic().Commands().ChangeNode(story, "carriage_choice");
    const auto point = services.Logic().Query().GetSavedNode(story);
    ASSERT_EQ(point.Node().Id(), "carriage_choice");
    Play(point);
    EXPECT_EQ(Current(), "carriage_choice");
    EXPECT_EQ(runner->Handler().SceneId().ToString(), "carriage") << "the path's scene";
    // Two ids, then loop 1, delay -1, fade-in 1.5 and shuffle 1. It is the only call, so the music
    // is started once and nothing else from the path is replayed.
    EXPECT_EQ(
        audio->calls,
        std::vector<std::string>{"PlayCollection music_night_ride music_night_ride_2 1 -1 1.5 1"})
        << "the music of the path";
    const auto& animation = runner->GameSceneData().Value()->Animation().Value();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->Name(), "CarriageIdle");
    EXPECT_EQ(animation->Offset(), 1) << "shown at its end";
    // The node's own action starts as on an ordinary visit: the question is there to be answered.
    ASSERT_NE(Activator<UI::ViewModels::ChoiceBubblesContainerModel>(), nullptr);
}

}  // namespace
}  // namespace RunnerTest
