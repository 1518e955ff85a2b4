// The dialog window over the bundled template, for dialog nodes of the bundled
// story: typed word by word after its opening unfolds, passed by taps once the
// click delay is over, with its tail, name plate and the speaker's portrait.

#include <gtest/gtest.h>

#include "BubblesTestSupport.h"
#include "tests/CaseNames.h"

namespace BubblesTest {
namespace {

using Scenaries::ShowSpeechBubbleScenario;
using UI::ViewModels::DialogViewModel;
using UI::Views::DialogView;

// Fixture for tests that enter one dialog node. The scene data is shared between the test and the
// model, so a test sets up who stands on the stage before Enter() and reads the counters of
// talking and stopping afterwards. Enter() does not wait for the window: the model can be read at
// once, but View() may still be null until frames have run.
class DialogWindow : public BubbleWorld {
protected:
    // The language goes to the base constructor, so it is fixed before a test body runs. The
    // default serves TEST_F, which needs a fixture that can be built without arguments;
    // NamePlateFit passes its own.
    explicit DialogWindow(Vesk::Localization::Language language = Vesk::Localization::Language::En)
        : BubbleWorld(language) {}

    // Enters the dialog node `node` of scene `scene` as its action does.
    std::shared_ptr<DialogViewModel> Enter(const std::string& scene, const std::string& node) {
        const auto* dialog = Action(node).Dialog();
        EXPECT_NE(dialog, nullptr) << node << " is no dialog";
        // Set before the model is built and the scenario runs, so whatever reads the shared scene
        // data on entry finds the speaker of this node.
        sceneData->speaker = dialog->Character().ToString();
        auto model = std::make_shared<DialogViewModel>(
            Logic::Data::StoryId("last_train"), Logic::Data::SceneId(scene), sceneData, *dialog);
        Run(std::make_shared<ShowSpeechBubbleScenario>(
            model, Scenaries::BubbleContinuation{false, false}));
        return model;
    }
    DialogView* View() { return ShownView<DialogView>(); }
    Engine::Text& Label() {
        return *View()->GetGameObject().Find("Bubble/Text")->GetComponent<Engine::Text>();
    }
    Engine::GameObject& Button() { return *View()->GetGameObject().Find("Button"); }
    // Runs until the window accepts a tap (the phrase typed and the delay over).
    int UntilTappable() {
        // View() is tested first because the window may not be up on the first frames. CanPass()
        // is asked again after each phrase, so this also serves for the second phrase of a dialog.
        return RunUntil([&] { return View() && View()->CanPass(); });
    }

    // GoogleTest builds a new fixture for each test, so the counters start afresh every time.
    std::shared_ptr<SceneData> sceneData = std::make_shared<SceneData>();
};

TEST_F(DialogWindow, TypesThePhraseWordByWordThenATapAfterTheDelayShowsTheNext) {
    sceneData->Stand("mia");
    sceneData->Stand("heroine");
    AddPortrait("mia");
    auto model = Enter("platform", "platform_mia");
    world.Frame();
    ASSERT_NE(View(), nullptr);
    const std::string first = "Hey! You made it. I was starting to think you'd stay home.";

    // While the bubble unfolds nothing is typed yet, and a tap does nothing.
    EXPECT_FALSE(View()->CanPrint());
    // The second argument limits the wait, so a bubble that never unfolds fails at the ASSERT
    // below instead of hanging.
    RunUntil([&] { return View()->CanPrint(); }, 2);
    ASSERT_TRUE(View()->CanPrint()) << "typing starts when the opening has unfolded";

    // Word by word: every shown text is a growing prefix ending with a space.
    std::vector<std::string> shown;
    RunUntil(
        [&] {
            const std::string& t = Label().GetText();
            const bool seen = Label().GetColor().a > 0;  // the first, unseen copy sizes the bubble
            // A text is recorded only when it differs from the last one, so frames between two
            // words add nothing and the size of the list is the number of typing steps.
            if (seen && !t.empty() && (shown.empty() || shown.back() != t)) {
                shown.push_back(t);
            }
            // Each typed word brings its own trailing space, the last one too, so the finished
            // text is the phrase plus a space.
            return t == first + " ";
        },
        3);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), first + " ");
    // The phrase has twelve words split at spaces, from "Hey!" to "home.", and punctuation stays
    // with its word.
    EXPECT_EQ(shown.size(), 12u) << "one step per word";
    EXPECT_EQ(shown.front(), "Hey! ");
    for (std::size_t i = 1; i < shown.size(); ++i) {
        // A result of 0 from rfind with start 0 means that the text begins with the one before it:
        // words are added and nothing shown is rewritten.
        EXPECT_EQ(shown[i].rfind(shown[i - 1], 0), 0u) << shown[i];
    }

    // Typed, but the click delay (0.3 s) is not over: a tap is ignored.
    EXPECT_FALSE(View()->CanPass());
    Tap(Button());
    EXPECT_EQ(model->Phrase().Value()->Phrase, first);
    // The clock is read after the ignored tap, which itself takes a few frames, so the wait
    // measured below comes out slightly under 0.3. The tolerance covers that.
    const double typedAt = world.GetTime().time;
    UntilTappable();
    EXPECT_NEAR(world.GetTime().time - typedAt, 0.3, 0.1);

    Tap(Button());
    ASSERT_NE(model->Phrase().Value(), nullptr);
    EXPECT_EQ(model->Phrase().Value()->Phrase,
              "Sorry, the rain washed your name right out of my head. Remind me?");
    EXPECT_EQ(model->Phrase().Value()->Emotion, Emotion::Dumps);
    // The count is 1 although this is the second phrase shown, so it must not be read as the
    // number of phrases.
    EXPECT_EQ(sceneData->phrases, 1) << "the speaker talks again for the second phrase";
    // Showing the last phrase does not finish the dialog; it still has to be tapped away.
    EXPECT_FALSE(model->CanBePassed());

    UntilTappable();
    EXPECT_EQ(Label().GetText(),
              "Sorry, the rain washed your name right out of my head. Remind me? ");
    Tap(Button());
    // A null phrase marks the end of the dialog, so code that reads Phrase().Value() has to check
    // it before use.
    EXPECT_EQ(model->Phrase().Value(), nullptr);
    EXPECT_TRUE(model->CanBePassed()) << "after the last phrase the node may be passed";
}

// The bundled configuration has voice acting on; a world without an audio
// controller (as here) shows the phrase silent, and the portrait talks the
// configured time instead of the clip's.
TEST_F(DialogWindow, WithVoicesOnAndNoAudioControllerThePortraitTalksTheConfiguredTime) {
    // Guards the premise: with voices off in the configuration, the warning expected below would
    // have no cause.
    ASSERT_TRUE(services.Config().SpeechAsound) << "the shipped configuration speaks";
    sceneData->Stand("mia");
    AddPortrait("mia");
    Enter("platform", "platform_horn");
    EXPECT_TRUE(
        Logged("warning: Voice acting is on, but there is no audio controller: the lines "
               "are shown without their voices"));
    const double shown = world.GetTime().time;
    // Waits for the portrait to stop talking, for a limited time, so a portrait that never stops
    // fails the next check.
    RunUntil([&] { return sceneData->stops > 0; }, 5);
    ASSERT_EQ(sceneData->stops, 1);
    EXPECT_NEAR(world.GetTime().time - shown, services.Config().DefaultSpeechAnimationTime, 0.1);
    // Going without voices counts as a warning and must not be logged as an error.
    EXPECT_FALSE(LoggedContaining("error:"));
}

TEST_F(DialogWindow, TapsWhileTypingOrDuringTheDelayDoNothing) {
    sceneData->Stand("mia");
    AddPortrait("mia");
    auto model = Enter("platform", "platform_horn");
    RunUntil([&] { return View() && View()->CanPrint(); });
    // CanPass() is read before each tap, so the loop ends as soon as a tap would count; five taps
    // are the upper limit. This node has a single phrase, so one counted tap too early would
    // already make the dialog passable.
    for (int i = 0; i < 5 && !View()->CanPass(); ++i) {
        Tap(Button());
        EXPECT_FALSE(model->CanBePassed());
    }
    UntilTappable();
    Tap(Button());
    EXPECT_TRUE(model->CanBePassed()) << "a one-phrase dialog ends with its first counted tap";
}

TEST_F(DialogWindow, TheNamePlateShowsTheSpeakersTranslatedNameOnHerPlate) {
    sceneData->Stand("conductor");
    // The portrait faces right here, and the direction of the bubble is checked against it at the
    // end.
    AddPortrait("conductor", Logic::Settings::Direction::Right);
    Enter("carriage", "carriage_tickets");
    RunUntil([&] { return View() != nullptr; });
    auto& plate = *View()->GetGameObject().Find("Bubble/NamePlate");
    EXPECT_TRUE(plate.ActiveSelf());
    EXPECT_EQ(plate.Find("Name")->GetComponent<Engine::Text>()->GetText(), "Conductor");
    EXPECT_EQ(plate.GetComponent<Engine::Image>()->GetSprite()->Name(),
              "Sprites/Windows/PlateMale");
    EXPECT_EQ(View()->Direction(), "Right") << "the bubble opens to the side the speaker faces";
}

TEST_F(DialogWindow, ThePlayersNameIsPutIntoThePhraseAndHerNamePlate) {
    // The name has to change before Enter(), because the phrase is read from the model straight
    // afterwards, with no frame in between. The plate is the subject of the next test.
    services.Logic().Commands().ChangeName("Vera");
    sceneData->Stand("mia");
    AddPortrait("mia");
    auto model = Enter("platform", "platform_horn");
    EXPECT_EQ(model->Phrase().Value()->Phrase, "Vera! Of course. Come on, it's almost here.");
}

TEST_F(DialogWindow, TheHeroinesNamePlateShowsThePlayersName) {
    services.Logic().Commands().ChangeName("Vera");
    sceneData->Stand("heroine");
    AddPortrait("heroine");
    auto own = Enter("platform", "platform_why");
    // Waits for the window that shows this very model, so the plate read below belongs to it.
    RunUntil([&] { return View() != nullptr && View()->ViewModel() == own; });
    auto& plate = *View()->GetGameObject().Find("Bubble/NamePlate");
    EXPECT_EQ(plate.Find("Name")->GetComponent<Engine::Text>()->GetText(), "Vera");
    EXPECT_EQ(plate.GetComponent<Engine::Image>()->GetSprite()->Name(),
              "Sprites/Windows/PlateFemale");
}

// Every bundled speaker's name, and the longest name the player may type, stays on
// one line inside its plate in both languages.
struct PlateCase {
    // Becomes part of the test's name in GoogleTest, so it must be unique among the cases and hold
    // only letters, digits or underscores.
    std::string name;
    Vesk::Localization::Language language;
    // Has to be the one who speaks at the node below: Enter() takes the speaker from the dialog,
    // while the stage and the portrait are set up from this field.
    std::string character;
    std::string scene, node;
    std::string playerName;  // typed by the player, for the heroine
    std::string shown;
};

// GoogleTest finds this function by the namespace of its argument, so it must stay beside
// PlateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PlateCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds a parameter to the ordinary dialog fixture. GetParam() may be called in the constructor,
// since GoogleTest sets the parameter before it builds the fixture, and that is how the language
// of a case reaches the base.
class NamePlateFit : public DialogWindow, public ::testing::WithParamInterface<PlateCase> {
protected:
    NamePlateFit() : DialogWindow(GetParam().language) {}
};

TEST_P(NamePlateFit, TheNameStaysOnOneLineInsideItsPlate) {
    const PlateCase& c = GetParam();
    // An empty player name leaves the world's own name alone, which is right for the speakers
    // other than the heroine.
    if (!c.playerName.empty()) {
        services.Logic().Commands().ChangeName(c.playerName);
    }
    sceneData->Stand(c.character);
    AddPortrait(c.character);
    auto model = Enter(c.scene, c.node);
    RunUntil([&] { return View() != nullptr && View()->ViewModel() == model; });
    // One more frame, so that the layout can follow the name before it is measured.
    world.Frame();
    auto& plate = *View()->GetGameObject().Find("Bubble/NamePlate");
    auto& label = *plate.Find("Name")->GetComponent<Engine::Text>();
    ASSERT_EQ(label.GetText(), c.shown);
    EXPECT_EQ(label.GetLayout().lines.size(), 1u) << "the name is broken over lines";
    const float labelWidth = Engine::RectTransform::Of(label.GetGameObject()).LocalRect().width;
    // Half a unit is allowed for rounding in the measured text width.
    EXPECT_LE(label.PreferredWidth(), labelWidth + 0.5f) << "the name reaches past its plate";
    // The plate has a least width of 270 and otherwise grows with the name. For a name 100 wide
    // the spare room may be 270 - 100 = 170, plus 1 for rounding. For a name 400 wide the
    // difference is negative, so 48 applies and the plate may be at most 449.
    const float plateWidth = Engine::RectTransform::Of(plate).LocalRect().width;
    EXPECT_GE(plateWidth, 270) << "a plate is never narrower than authored";
    EXPECT_LE(plateWidth, 640);
    // The plate keeps its margins around the name: no wider than the name needs.
    EXPECT_LE(plateWidth - label.PreferredWidth(),
              std::max(48.0f, 270 - label.PreferredWidth()) + 1);
    // Keeps a long name from passing the width checks merely by being shrunk until it is hard to
    // read.
    EXPECT_GE(label.FontSize(), 28);
}

// W is one of the widest Latin letters, so twelve of them strain the plate far more than an
// ordinary name of that length.
const std::string kLongest = "WWWWWWWWWWWW";    // twelve: the story's longest name
// Each of these letters takes two bytes in UTF-8, so the string is 24 bytes long: a limit counted
// in bytes would treat it differently from the Latin one.
const std::string kLongestRu = "ЖЖЖЖЖЖЖЖЖЖЖЖ";  // twelve letters

INSTANTIATE_TEST_SUITE_P(
    Speakers, NamePlateFit,
    ::testing::Values(PlateCase{"ConductorEn", Vesk::Localization::Language::En, "conductor",
                                "carriage", "carriage_tickets", "", "Conductor"},
                      PlateCase{"ConductorRu", Vesk::Localization::Language::Ru, "conductor",
                                "carriage", "carriage_tickets", "", "Проводник"},
                      PlateCase{"MiaRu", Vesk::Localization::Language::Ru, "mia", "platform",
                                "platform_mia", "", "Мия"},
                      PlateCase{"BuskerRu", Vesk::Localization::Language::Ru, "busker", "square",
                                "square_busker", "", "Лео"},
                      PlateCase{"LongestPlayersNameEn", Vesk::Localization::Language::En, "heroine",
                                "platform", "platform_why", kLongest, kLongest},
                      PlateCase{"LongestPlayersNameRu", Vesk::Localization::Language::Ru, "heroine",
                                "platform", "platform_why", kLongestRu, kLongestRu}),
    [](const ::testing::TestParamInfo<PlateCase>& info) { return info.param.name; });

TEST_F(DialogWindow, AThoughtAsTheFirstPhraseHasTheThoughtTail) {
    sceneData->Stand("heroine");
    AddPortrait("heroine");
    Enter("carriage", "carriage_bribe_thought");
    // The tail is checked as soon as the window exists, with no tap and no wait for typing, so it
    // must be right from the first phrase on.
    RunUntil([&] { return View() != nullptr; });
    auto* tail = View()->GetGameObject().Find("Bubble/Tail")->GetComponent<Engine::Image>();
    EXPECT_EQ(tail->GetSprite()->Name(), "Sprites/Windows/TailThink");
}

// Pairs a phrase with the tail it must get, both as the type reported by the component and as the
// sprite drawn, so the two cannot drift apart unnoticed.
struct TailCase {
    std::string name;
    std::string phrase;
    std::string tail;
    std::string sprite;
};

class DialogTail : public DialogWindow, public ::testing::WithParamInterface<TailCase> {};

TEST_P(DialogTail, AnItalicPhraseIsAThoughtAnyOtherIsSaidAloud) {
    sceneData->Stand("mia");
    AddPortrait("mia");
    auto model = Enter("platform", "platform_mia");
    RunUntil([&] { return View() != nullptr; });
    // Replaces the phrase in the model directly, so the wording need not occur in the story. No
    // frame runs before the checks, so the tail has to change within SetValue itself.
    model->Phrase().SetValue(std::make_shared<UI::ViewModels::PhraseData>(
        UI::ViewModels::PhraseData{GetParam().phrase, {}, Emotion::Neutral}));
    auto* tail = View()->GetGameObject().GetComponent<UI::Components::TailChanger>();
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->TailType(), GetParam().tail);
    EXPECT_EQ(View()
                  ->GetGameObject()
                  .Find("Bubble/Tail")
                  ->GetComponent<Engine::Image>()
                  ->GetSprite()
                  ->Name(),
              GetParam().sprite);
}

// The last case has a single word in italics: one italic part anywhere in the phrase is enough to
// make all of it a thought.
INSTANTIATE_TEST_SUITE_P(Phrases, DialogTail,
                         ::testing::Values(TailCase{"Spoken", "Tickets, please.", "outloud",
                                                    "Sprites/Windows/TailOutloud"},
                                           TailCase{"Thought", "<i>Where is my ticket?</i>",
                                                    "think", "Sprites/Windows/TailThink"},
                                           TailCase{"ThoughtInTheMiddle",
                                                    "He looks <i>so</i> tired.", "think",
                                                    "Sprites/Windows/TailThink"}),
                         [](const ::testing::TestParamInfo<TailCase>& info) {
                             return TestCases::Name(info.index, info.param.name);
                         });

TEST_F(DialogWindow, ASpeakerWhoIsNotOnTheStageSpeaksWithoutTheAnimationAndAWarning) {
    // Mia speaks at a node where only the heroine stands.
    sceneData->Stand("heroine");
    // Having a portrait and standing on the stage are separate things: Mia has the first but not
    // the second, and only the second is missing here.
    AddPortrait("mia");
    std::vector<std::string> warnings;
    // The callback holds a reference to the list of warnings. The listener is declared after the
    // list and so is destroyed before it.
    auto listening = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
        // Lets other warnings pass uncounted, such as the one about voices without an audio
        // controller, which would upset the exact count below.
        if (level == Engine::LogLevel::Warning && line.find("not among") != std::string::npos) {
            warnings.push_back(line);
        }
    });
    auto model = Enter("platform", "platform_mia");
    UntilTappable();
    EXPECT_NO_THROW(Tap(Button()));
    ASSERT_NE(model->Phrase().Value(), nullptr);
    EXPECT_EQ(model->Phrase().Value()->Emotion, Emotion::Dumps) << "the second phrase is shown";
    UntilTappable();
    EXPECT_NO_THROW(Tap(Button()));
    EXPECT_TRUE(model->CanBePassed());
    // Both counters stay at zero because no one on the stage is asked to talk or to stop.
    EXPECT_EQ(sceneData->phrases, 0);
    EXPECT_EQ(sceneData->stops, 0);
    // Two phrases were shown by now, so a warning given for each phrase would make this 2.
    ASSERT_EQ(warnings.size(), 1u) << "said once per dialog";
    EXPECT_NE(warnings[0].find("mia"), std::string::npos) << warnings[0];
}

TEST_F(DialogWindow, ThePortraitTakesEachPhrasesEmotionAndIsReleasedWhenTheBubbleGoes) {
    sceneData->Stand("mia");
    auto& mia = AddPortrait("mia");
    auto model = Enter("platform", "platform_mia");
    // The portrait may be bound later than the window is shown, so the avatar itself is awaited.
    RunUntil([&] { return View() && View()->BoundAvatar(); });
    ASSERT_EQ(View()->BoundAvatar(), &mia);
    // The portrait's object is moved into the window while it is bound, so it must be let go
    // before the window disappears.
    EXPECT_EQ(mia.object->Parent(), View()->GetGameObject().Find("Portrait/AvatarPlaceHolder"));
    // Calling back() on an empty vector is undefined, hence an ASSERT and not an EXPECT.
    ASSERT_FALSE(mia.emotions.empty());
    EXPECT_EQ(mia.emotions.back(), Emotion::Smile);
    EXPECT_GE(mia.customized, 1);
    UntilTappable();
    Tap(Button());
    // Read straight after the tap: the portrait changes together with the phrase and does not wait
    // for the typing.
    EXPECT_EQ(mia.emotions.back(), Emotion::Dumps);
    EXPECT_EQ(mia.tints.back(), Emotion::Dumps);
    UntilTappable();
    Tap(Button());
    // The test closes the model itself after the last phrase; the release may take some frames, so
    // it is awaited.
    model->Close();
    RunUntil([&] { return mia.detached > 0; }, 2);
    // Exactly one release: the wait above ends at the first, and a second one in the same frame
    // would show here.
    EXPECT_EQ(mia.detached, 1);
}

}  // namespace
}  // namespace BubblesTest
