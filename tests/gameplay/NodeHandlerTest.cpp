// The node handler and the node actions on small story documents: which link is
// followed and when, what is reported, what each kind of action starts and hands
// to its links, and the nodes that end the episode.

#include "../CaseNames.h"
#include "../scheme/SchemeTestSupport.h"
#include "RunnerTestSupport.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "minigames/guitar/GuitarMinigameModel.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"

namespace RunnerTest {
namespace {

using SchemeTest::Cat;
using SchemeTest::Link;
using SchemeTest::Node;
using SchemeTest::Scene;
using SchemeTest::Variant;
using UI::ViewModels::ChoiceBubblesContainerModel;
using UI::ViewModels::CustomizationScreenModel;
using UI::ViewModels::DialogViewModel;
using UI::ViewModels::FadeScreenModel;
using UI::ViewModels::NameWindowModel;
using UI::ViewModels::NarrationModel;

// Builds the action part of a node as JSON text. `phrases` goes in raw as the inside of an object,
// with phrase keys and their emotions as values, so the caller writes the quotes and commas; the
// written order is the order of the phrases.
std::string Dialog(std::string_view speaker, std::string_view phrases) {
    return Cat(R"("action":{"type":"Dialog","dialog":{"character":")", speaker, R"(","phrase":{)",
               phrases, "}}}");
}
// A question with two free answers, so Select(0) and Select(1) are both valid. `emotion` belongs
// to the question itself and is what the bubble tests compare.
std::string Question(std::string_view asker, std::string_view emotion) {
    return Cat(R"("action":{"type":"Choices","choices":{"character":")", asker,
               R"(","phrase":{"q.ask":")", emotion,
               R"("},"choices":[{"phrase":"q.yes","cost":{"crystals":0}},)",
               R"({"phrase":"q.no","cost":{"crystals":0}}]}})");
}
std::string Narration() {
    return R"("action":{"type":"Narration","narration":{"direction":"Middle","text":["n.one"]}})";
}
// `type` is inserted without quotes, so a caller can pass a JSON string such as "Hide" with its
// own quotes or a bare number such as 5.
std::string Fade(std::string_view type) {
    return Cat(R"("action":{"type":"FadeScreen","fade_screen":{"color":"black","fade_type":)", type,
               "}}");
}
// A wait of zero is armed when its node is entered and holds at the next step, so such a link
// takes one frame to follow.
constexpr std::string_view kWait0 = R"("Wait":0)";
// No test here presses the pointer, so a link with this condition keeps the story at its node.
// Many last nodes use it, because a node with neither links nor action would end the episode.
constexpr std::string_view kClick = R"("Click":null)";
// The document's hero wears a look of a group it gives no default for.
const std::string kCharacters = Cat(R"("mia":)", Variant("Second", "Right"));

class NodeHandlerTest : public RunnerWorld {
protected:
    // One scene "a" with mia on the stage.
    void Load(const std::string& nodes, std::string_view entry = "a1") {
        UseDocument(SchemeTest::Document(Scene("a", kCharacters, nodes), entry));
    }
    void PlayFrom(const std::string& id) { Play(NodeOf(id), false); }
};

// Both links hold at the same step, so their order in the document decides. The log is searched as
// well, since a change to a3 that was then overwritten would not show in the current node.
TEST_F(NodeHandlerTest, OfTwoLinksThatHoldInTheSameFrameTheFirstIsFollowed) {
    Load(Cat(Node("a1", Cat(Link("a2", kWait0), ",", Link("a3", kWait0))), ",",
             Node("a2", Link("a1", kClick)), ",", Node("a3", Link("a1", kClick))));
    PlayFrom("a1");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2");
    EXPECT_FALSE(Logged("debug: ------Change node: a3"));
}

// Following one link must not go on to test the links of the node just entered. Otherwise a chain
// of zero waits would run through in a single frame and skip the nodes between.
TEST_F(NodeHandlerTest, AtMostOneLinkIsFollowedInAFrame) {
    Load(Cat(Node("a1", Link("a2", kWait0)), ",", Node("a2", Link("a3", kWait0)), ",",
             Node("a3", Link("a1", kClick))));
    PlayFrom("a1");
    EXPECT_EQ(Current(), "a1");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2") << "a2's wait is armed in this frame and holds only after it";
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a3");
}

// The end comes in the same frame as the link that leads to a2, so one frame is enough for the
// finished call, the node handed back and the statistics event.
TEST_F(NodeHandlerTest, ANodeWithoutLinksOrActionEndsTheEpisodeInTheFrameItIsEntered) {
    Load(Cat(Node("a1", Link("a2", kWait0)), ",", Node("a2", "")));
    PlayFrom("a1");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2");
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_NE(handedBack, nullptr);
    EXPECT_TRUE(handedBack->IsFinalNode());
    EXPECT_EQ(statistics->events, std::vector<std::string>{"EpisodeFinished s"});
}

TEST_F(NodeHandlerTest, ANarrationWithoutLinksIsReadBeforeTheEpisodeEnds) {
    Load(Node("a1", "", Narration()));
    PlayFrom("a1");
    // Gives the episode ample time to end too early; the missing links must not count as an end
    // while the text is unread.
    world.RunFrames(120);
    EXPECT_EQ(finishedCalls, 0) << "the narration is on screen";
    EXPECT_TRUE(gameUI->IsViewShown<NarrationModel>());
    // Closes the narration as its view would. The end follows at the next step, not inside this
    // call.
    Activator<NarrationModel>()->Accept();
    world.RunFrames(1);
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_NE(handedBack, nullptr);
    EXPECT_TRUE(handedBack->IsFinalNode());
}

TEST_F(NodeHandlerTest, AQuestionWithoutLinksEndsTheEpisodeOnceAnswered) {
    Load(Node("a1", "", Question("mia", "Smile")));
    PlayFrom("a1");
    world.RunFrames(60);
    EXPECT_EQ(finishedCalls, 0);
    // Picks the second answer. With no link to match it, having an answer at all is what lets the
    // episode end.
    Activator<ChoiceBubblesContainerModel>()->Select(1);
    world.RunFrames(1);
    EXPECT_EQ(finishedCalls, 1);
}

// A mistake in the story data must not block the player: the fade model is still made, and the
// unconditional link is followed on the next frame.
TEST_F(NodeHandlerTest, AnUnknownFadeTypeIsLoggedAndTheNodePasses) {
    Load(Cat(Node("a1", Link("a2"), Fade("5")), ",", Node("a2", Link("a1", kClick))));
    PlayFrom("a1");
    EXPECT_TRUE(Logged("error: Using unknown FadeType: 5"));
    ASSERT_NE(Activator<FadeScreenModel>(), nullptr);
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2") << "the story goes on";
}

// With no fade on screen there is nothing to hide, so the action must count as complete at once;
// waiting for a fade to finish would hold the story here.
TEST_F(NodeHandlerTest, AFadeOutWithNoFadeShownPassesAtOnce) {
    Load(Cat(Node("a1", Link("a2"), Fade(R"("Hide")")), ",", Node("a2", Link("a1", kClick))));
    PlayFrom("a1");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2");
}

TEST_F(NodeHandlerTest, AFadeInShowsTheFadeAndTheNodePassesOnceItHasRun) {
    Load(Cat(Node("a1", Link("a2"), Fade(R"("Open")")), ",", Node("a2", Link("a1", kClick))));
    PlayFrom("a1");
    auto fade = Activator<FadeScreenModel>();
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(gameUI->IsViewShown<FadeScreenModel>());
    EXPECT_TRUE(RunUntilNext(120));
    EXPECT_EQ(Current(), "a2");
}

// --- statistics by flags ------------------------------------------------------------

struct FlagsCase {
    std::string name;
    // Written to the document as plain numbers, `entryFlags` on a1 and `lastFlags` on a2, so the
    // cases also cover flags given in numeric form.
    int entryFlags;
    int lastFlags;
    std::vector<std::string> events;
};

class FlagsTest : public NodeHandlerTest, public ::testing::WithParamInterface<FlagsCase> {};

// Takes two frames: a1 to a2 inside the scene, then a2 to b1 across the border. Crossing into
// another scene ends this run, and b1 is handed back instead of being played.
TEST_P(FlagsTest, SceneStartAndFinishAreReportedForExactFlagsOnly) {
    const auto& c = GetParam();
    // a2 leads into the scene "b", which makes b1 a scene start.
    UseDocument(SchemeTest::Document(Cat(
        Scene("a", kCharacters,
              Cat(Node("a1", Link("a2", kWait0), Cat(R"("flags":)", std::to_string(c.entryFlags))),
                  ",",
                  Node("a2", Link("b1", kWait0), Cat(R"("flags":)", std::to_string(c.lastFlags))))),
        ",", Scene("b", kCharacters, Node("b1", Link("b1", kClick))))));
    PlayFrom("a1");
    world.RunFrames(2);
    EXPECT_EQ(finishedCalls, 1);
    ASSERT_NE(handedBack, nullptr);
    EXPECT_EQ(handedBack->Id(), "b1");
    EXPECT_EQ(statistics->events, c.events);
}

// The flags are compared as a whole, not bit by bit. On a1 the value 2 reports the start, but 6,
// which is 2 + 4, does not; on a2 the value 8 reports the finish, but 12, which is 8 + 4, does
// not.
INSTANTIATE_TEST_SUITE_P(
    Flags, FlagsTest,
    ::testing::Values(
        FlagsCase{"start_and_finish", 2, 8, {"SceneStarted s a", "SceneFinished s a"}},
        FlagsCase{"start_with_save_point", 6, 8, {"SceneFinished s a"}},
        FlagsCase{"finish_with_save_point", 2, 12, {"SceneStarted s a"}},
        FlagsCase{"plain_nodes", 0, 0, {}}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// The record moves at the moment the link is followed, although b1 is not played in this run: the
// save names b1 while the runner has already stopped.
TEST_F(NodeHandlerTest, ALinkIntoAnotherSceneRecordsItsStorableFirstNode) {
    UseDocument(SchemeTest::Document(
        Cat(Scene("a", kCharacters, Node("a1", Link("b1", kWait0))), ",",
            Scene("b", kCharacters,
                  Node("b1", Link("b1", kClick), R"("flags":"SavePoint","animation":"idle")")))));
    PlayFrom("a1");
    EXPECT_EQ(Saved(), "a1") << "nothing recorded yet";
    world.RunFrames(1);
    ASSERT_NE(handedBack, nullptr);
    EXPECT_EQ(Saved(), "b1");
    EXPECT_FALSE(runner->IsPlaying());
}

// --- bubble continuity ----------------------------------------------------------------

struct BubbleCase {
    std::string name;
    std::string first;
    std::string next;
    // The expected pair: whether the bubble stays on screen into the next node, and whether its
    // emotion is unchanged as well.
    bool keep;
    bool sameEmotion;
};

class BubbleTest : public NodeHandlerTest, public ::testing::WithParamInterface<BubbleCase> {};

// Asks the handler about a2 while a1 is still current. The click link keeps the story at a1, so
// the answer comes from comparing the two nodes' actions and not from a change of node.
TEST_P(BubbleTest, TheBubbleOfTheSameSpeakerIsKeptAndItsEmotionCompared) {
    const auto& c = GetParam();
    Load(Cat(Node("a1", Link("a2", kClick), c.first), ",", Node("a2", Link("a1", kClick), c.next)));
    PlayFrom("a1");
    const auto pair = runner->Handler().BubbleContinuationTo(NodeOf("a2"));
    EXPECT_EQ(pair.first, c.keep);
    EXPECT_EQ(pair.second, c.sameEmotion);
}

// A bubble is kept between a question and a phrase of the same speaker, in either order, but not
// between two phrases. The emotions compared are those that meet at the border: the first phrase
// after a question, the last phrase before one. With phrases Fear, Smile and then a question in
// Fear, the bubble is kept, but the emotion differs because Smile came last.
INSTANTIATE_TEST_SUITE_P(
    Bubbles, BubbleTest,
    ::testing::Values(BubbleCase{"question_then_phrase_same_emotion", Question("mia", "Smile"),
                                 Dialog("mia", R"("d.one":"Smile","d.two":"Fear")"), true, true},
                      BubbleCase{"question_then_phrase_other_emotion", Question("mia", "Smile"),
                                 Dialog("mia", R"("d.one":"Fear","d.two":"Smile")"), true, false},
                      BubbleCase{"question_then_phrase_of_another", Question("mia", "Smile"),
                                 Dialog("hero", R"("d.one":"Smile")"), false, false},
                      BubbleCase{"phrase_then_question_last_emotion",
                                 Dialog("mia", R"("d.one":"Smile","d.two":"Fear")"),
                                 Question("mia", "Fear"), true, true},
                      BubbleCase{"phrase_then_question_first_emotion_only",
                                 Dialog("mia", R"("d.one":"Fear","d.two":"Smile")"),
                                 Question("mia", "Fear"), true, false},
                      BubbleCase{"phrase_then_phrase", Dialog("mia", R"("d.one":"Smile")"),
                                 Dialog("mia", R"("d.two":"Smile")"), false, false},
                      BubbleCase{"no_action_then_phrase", "", Dialog("mia", R"("d.two":"Smile")"),
                                 false, false}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(NodeHandlerTest, AQuestionAfterAPhraseOfTheSameSpeakerKeepsTheDialogWindow) {
    Load(Cat(Node("a1", Link("a2"), Dialog("mia", R"("d.one":"Smile")")), ",",
             Node("a2", Link("a1", kClick), Question("mia", "Smile"))));
    PlayFrom("a1");
    world.RunFrames(3);
    ASSERT_TRUE(gameUI->IsViewShown<DialogViewModel>());
    // The dialog is finished in two calls: Next moves beyond the last phrase, and Accept then
    // closes the dialog so that the link can be followed.
    Activator<DialogViewModel>()->Next();  // past the only phrase
    Activator<DialogViewModel>()->Accept();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "a2");
    world.RunFrames(3);
    EXPECT_TRUE(gameUI->IsViewShown<ChoiceBubblesContainerModel>());
}

// --- what each action starts -----------------------------------------------------------

struct ActionCase {
    std::string name;
    std::string action;
    // Takes the world as an argument because the cases are built before any fixture exists; the
    // running test passes itself in.
    std::function<bool(RunnerWorld&)> check;
};

class ActionTest : public NodeHandlerTest, public ::testing::WithParamInterface<ActionCase> {
public:
    // Builds a check that asks for two things: that the links were handed a model of type T, and
    // that the view for that type is on screen. The lambda captures nothing, so it can be stored
    // in the static list of cases.
    template <class T>
    static std::function<bool(RunnerWorld&)> Shows() {
        return [](RunnerWorld& w) {
            return w.Activator<T>() != nullptr && w.gameUI->IsViewShown<T>();
        };
    }
};

TEST_P(ActionTest, TheActionStartsItsPresentationAndHandsItsModelToTheLinks) {
    const auto& c = GetParam();
    // Placed on the stage for every case, although only the interactive one looks for it, so that
    // all cases share one setup.
    stage.interactives.emplace("door", ScenariesTest::InteractiveObject("door"));
    // Two links lead to a2, one unconditional and one on an answer. Neither may be followed while
    // the player has not finished with the action, which the three frames below check.
    Load(Cat(Node("a1", Cat(Link("a2"), ",", Link("a2", R"("Choice":0)")), c.action), ",",
             Node("a2", Link("a1", kClick))));
    PlayFrom("a1");
    world.RunFrames(3);
    EXPECT_EQ(Current(), "a1") << "the node waits for its window";
    EXPECT_TRUE(c.check(*this));
}

// The first five cases open a window and use the shared check. An interactive object has no window
// of its own, so that case looks at the door instead.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionTest,
    ::testing::Values(
        ActionCase{"dialog", Dialog("mia", R"("d.one":"Smile")"),
                   ActionTest::Shows<DialogViewModel>()},
        ActionCase{"choices", Question("mia", "Smile"),
                   ActionTest::Shows<ChoiceBubblesContainerModel>()},
        ActionCase{"narration", Narration(), ActionTest::Shows<NarrationModel>()},
        ActionCase{
            "customize",
            R"("action":{"type":"Customize","customize":{"character":"hero","mode":"HairStyle"}})",
            ActionTest::Shows<CustomizationScreenModel>()},
        ActionCase{"input_name", R"("action":{"type":"InputName","input_name":"hero"})",
                   ActionTest::Shows<NameWindowModel>()},
        ActionCase{"interactive", R"("action":{"type":"Interactive","interactive":"door"})",
                   [](RunnerWorld& w) {
                       // The door must be active and hold the very model the links were given; a
                       // second model would take the player's touch without the link ever hearing
                       // of it.
                       auto model = w.Activator<Stories::Interactive::IInteractiveModel>();
                       const auto& door = w.stage.interactives.at("door");
                       return model && door.active && door.model == model;
                   }}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

// The link needs result 0, so a fresh model must not match it: the result starts at a separate "no
// result" value, which must not be mistaken for the first outcome.
TEST_F(NodeHandlerTest, AGuitarMinigameHandsItsModelToTheLinks) {
    Load(Node("a1", Link("a1", R"("Choice":0)"),
              R"("action":{"type":"Minigame","minigame":{"type":"gUITAR","logic_path":"m"}})"));
    PlayFrom("a1");
    auto model = Activator<Minigames::Guitar::GuitarMinigameModel>();
    ASSERT_NE(model, nullptr) << "the type is read without regard to case";
    EXPECT_EQ(model->Rezult(), Minigames::Guitar::GuitarMinigameModel::kNoResult);
    EXPECT_FALSE(model->Match(0)) << "no result before the end button";
}

// Actions start inside Play, so the exception reaches the caller here directly and no frame has to
// run. The text is compared in full because it names the refused type for whoever edits the story.
TEST_F(NodeHandlerTest, AMinigameOfNoPlayableKindIsRefusedByName) {
    Load(Node("a1", Link("a1", R"("Choice":0)"),
              R"("action":{"type":"Minigame","minigame":{"type":"Undefined","logic_path":"m"}})"));
    try {
        PlayFrom("a1");
        FAIL() << "no minigame model";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unhandled type Undefined");
    }
}

TEST_F(NodeHandlerTest, AMinigameTypeOfNoKindIsAnArgumentError) {
    Load(Node("a1", Link("a1", R"("Choice":0)"),
              R"("action":{"type":"Minigame","minigame":{"type":"Piano","logic_path":"m"}})"));
    EXPECT_THROW(PlayFrom("a1"), std::invalid_argument);
}

// The speaker is a separate object in the world that lasts as long as the narration has texts. The
// sound calls are checked by their recorded text, so a change to the clip, its order or its fade
// shows up here.
TEST_F(NodeHandlerTest, WithVoiceActingANarrationSpeaksThroughItsOwnSpeaker) {
    services.SetConfig(Configuration::Config::FromJson(
        R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
            "speechAsound": true})",
        "test config"));
    Load(Node("a1", Link("a1", kClick), Narration()));
    PlayFrom("a1");
    ASSERT_NE(world.Find("NarrationSpeaker"), nullptr);
    EXPECT_EQ(audio->calls.back(), "Play n.one 0 0 0");
    // Moves beyond the only text, which stops its clip at once; the speaker object itself is gone
    // after the next frame.
    Activator<NarrationModel>()->GetNextNarration();
    EXPECT_EQ(audio->calls.back(), "Stop n.one 0.15");
    world.RunFrames(1);
    EXPECT_EQ(world.Find("NarrationSpeaker"), nullptr) << "gone once the texts are used up";
}

TEST_F(NodeHandlerTest, WithVoiceActingANarrationWhoseClipTheManifestLacksIsShownSilent) {
    services.SetConfig(Configuration::Config::FromJson(
        R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
            "speechAsound": true})",
        "test config"));
    // Makes the fake audio act as if the manifest had no entry for this clip.
    audio->missing = {"n.one"};
    // The warning is given once for each clip, and the log remembers that across tests in one
    // process. Without this reset an earlier test could have used it up.
    Engine::Log::ForgetFirstTimes();
    Load(Node("a1", Link("a1", kClick), Narration()));
    PlayFrom("a1");
    EXPECT_TRUE(
        Logged("warning: No voice clip \"n.one\" in the audio manifest: the narration is "
               "shown without its voice (said once for each clip)"));
    EXPECT_FALSE(LoggedContaining("Undefined audio id")) << "a story without its voices plays on";
    ASSERT_TRUE(gameUI->IsViewShown<NarrationModel>()) << "the text is shown all the same";
    Activator<NarrationModel>()->GetNextNarration();
    // Searches every recorded call, since a stop for a clip that was never played would be as
    // wrong as a play.
    for (const auto& call : audio->calls) {
        EXPECT_EQ(call.find("n.one"), std::string::npos) << "nothing to play or stop: " << call;
    }
}

TEST_F(NodeHandlerTest, ANarrationWithoutTextsIsPassedWithAnErrorAndShowsNothing) {
    // Voice is turned on so that the missing speaker below is due to the empty text list and not
    // to the setting.
    services.SetConfig(Configuration::Config::FromJson(
        R"({"statePath": "save_{0}.json", "stateVersion": 1, "maxBatchCommands": 100,
            "speechAsound": true})",
        "test config"));
    Load(Cat(Node("a1", Link("a2"),
                  R"("action":{"type":"Narration","narration":{"direction":"Up","text":[]}})"),
             ",", Node("a2", Link("a1", kClick))));
    PlayFrom("a1");
    EXPECT_TRUE(Logged("error: A narration without texts has nothing to show and is passed"));
    EXPECT_EQ(world.Find("NarrationSpeaker"), nullptr) << "nothing to speak";
    world.RunFrames(3);
    EXPECT_EQ(Current(), "a2") << "the story goes on";
    EXPECT_FALSE(gameUI->IsViewShown<NarrationModel>()) << "no empty panel";
}

// --- speech events ---------------------------------------------------------------------

TEST_F(NodeHandlerTest, APhraseIsAnnouncedForItsSpeakerOnStage) {
    Load(Cat(Node("a1", Link("a2"), Dialog("mia", R"("d.one":"Smile")")), ",",
             Node("a2", Link("a1", kClick), Dialog("nobody", R"("d.two":"Smile")"))));
    PlayFrom("a1");
    // Held in a local so that the same scene data can be used again after the story has moved on
    // to a2.
    auto data = runner->GameSceneData().Value();
    std::vector<std::string> heard;
    auto updated = data->PhraseUpdated(
        [&](const auto& speaker) { heard.push_back("updated " + speaker.Id().ToString()); });
    auto stopped = data->PhraseStopped(
        [&](const auto& speaker) { heard.push_back("stopped " + speaker.Id().ToString()); });
    // Called directly on the scene data, as a dialog would when it moves on; the event must carry
    // the character on the stage, found from the current dialog.
    data->NextDialogPhrase();
    data->StopSpeechAnimation();
    EXPECT_EQ(heard, (std::vector<std::string>{"updated mia", "stopped mia"}));
    ASSERT_NE(data->Dialog().Value(), nullptr);

    Activator<DialogViewModel>()->Next();  // past the only phrase
    Activator<DialogViewModel>()->Accept();
    world.RunFrames(1);
    ASSERT_EQ(Current(), "a2");
    // The dialog of a2 names a character who is not on the stage, so there is no speaker to
    // announce and the call throws instead of staying silent.
    EXPECT_THROW(data->NextDialogPhrase(), std::invalid_argument);
}

}  // namespace
}  // namespace RunnerTest

namespace RunnerTest {
namespace {

// Stands in for the context that link conditions read, so that the test decides how far the stage
// animation has run. Game time still comes from the world, while the pointer is never pressed,
// which keeps the click link of a2 from being followed.
class StageAnimation final : public Stories::Gameplay::Data::Transitions::ITransitionContext {
public:
    explicit StageAnimation(Engine::World& world) : _world(world) {}
    double GameTime() const override { return _world.GetTime().time; }
    bool PointerWentDown() const override { return false; }
    // Hands out the shared stage itself, so a time the test sets later is seen by conditions that
    // were created earlier.
    Stories::Gameplay::Data::Transitions::StageAnimatorRef StageAnimator() const override {
        return stage;
    }

    class Stage final : public Engine::IAnimatorState {
    public:
        // Gives the same state whatever layer is asked for, with the values as they are at that
        // moment.
        std::optional<Engine::AnimatorStateInfo> CurrentState(int) const override {
            return Engine::AnimatorStateInfo{name, normalizedTime};
        }
        std::string name = "Arrive";
        // Counts in whole plays of the animation: 0 is its start and 1 its end.
        float normalizedTime = 0;
    };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();

private:
    Engine::World& _world;
};

class AnimationEndTest : public NodeHandlerTest {};

TEST_F(AnimationEndTest, TheControllerTellsWhetherTheNodeStillWaitsForItsAnimation) {
    Load(Cat(Node("a1", Link("a2", R"("AnimEnd":"Arrive")"), R"("animation":"Arrive")"), ",",
             Node("a2", Link("a1", kClick))));
    auto context = std::make_shared<StageAnimation>(world);
    // Replaces the fixture's runner before anything is played, because the link conditions are
    // built by the creator passed in here and read the context given to it.
    runner = std::make_shared<Gameplay::Core::ScriptRunner>(
        services,
        std::make_shared<Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator>(
            context));
    EXPECT_FALSE(controller->CheckCurentAnimationEnd()) << "no scene";
    PlayFrom("a1");
    EXPECT_TRUE(controller->CheckScriptRanerExisting());
    // True means that the node still waits for its animation, despite what the name suggests. It
    // is false without a scene, once the animation has run, and at a node that waits for none.
    EXPECT_TRUE(controller->CheckCurentAnimationEnd());
    ASSERT_NE(runner->GameSceneData().Value()->Animation().Value(), nullptr);
    EXPECT_EQ(runner->GameSceneData().Value()->Animation().Value()->Name(), "Arrive");
    // Time alone must not satisfy the link: five frames pass while the animation stays at 0.
    world.RunFrames(5);
    EXPECT_EQ(Current(), "a1");
    // The controller sees the change at once, while the link is followed only when the next frame
    // tests it.
    context->stage->normalizedTime = 1;
    EXPECT_FALSE(controller->CheckCurentAnimationEnd());
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2");
    EXPECT_FALSE(controller->CheckCurentAnimationEnd()) << "a2 waits for no animation";
    controller->Dispose();
    EXPECT_FALSE(controller->CheckScriptRanerExisting());
}

// A number is accepted as an action type when the document is read, so the refusal comes only when
// the node is played, and the message gives the number because there is no name for it.
TEST_F(NodeHandlerTest, AnActionTypeOutsideTheKnownOnesIsRefusedByName) {
    Load(Node("a1", Link("a1", kClick), R"("action":{"type":9})"));
    try {
        PlayFrom("a1");
        FAIL() << "an action of no known type";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unhandled type 9");
    }
}

TEST_F(NodeHandlerTest, PlayingAgainStartsOverWithOneFrameStep) {
    Load(Cat(Node("a1", Link("a2", kWait0)), ",", Node("a2", Link("a3", kWait0)), ",",
             Node("a3", Link("a1", kClick))));
    PlayFrom("a1");
    // The second call must replace the first run together with its frame step. If the old step
    // stayed registered, one frame would move the story twice and end at a3.
    PlayFrom("a1");
    world.RunFrames(1);
    EXPECT_EQ(Current(), "a2") << "one step a frame, not two";
}

}  // namespace
}  // namespace RunnerTest
