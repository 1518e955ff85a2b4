// Reading the story document into its records: enumerations by name or number,
// optional keys and their defaults, document order, typed maps and localized strings.

#include <gtest/gtest.h>

#include "SchemeTestSupport.h"
#include "localization/LocaleString.h"
#include "scheme/SchemeError.h"

namespace {

using namespace Stories::Logic::Settings;
using Stories::Audio::AudioId;
using Stories::Logic::Data::CharacterGroupId;
using Stories::Logic::Data::CharacterId;
using Stories::Logic::Data::HairId;
using Stories::Logic::Data::ResourceId;
using Stories::Logic::Data::SceneId;
using Stories::Logic::Data::StoryId;

// Each test starts from records.json parsed anew by SchemeTest::Parse, which also keeps the
// written JSON text beside the typed records. _story points into _settings and lives only as long
// as it does. Translations are cleared through a static call, so they are shared by the whole
// process: they are emptied before and after each test to keep one test from seeing another's.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vesk::Localization::LocaleStringBase::ClearTranslations();
        _settings = SchemeTest::Parse(SchemeTest::ReadFixture("records.json"));
        _story = _settings->FindStory(StoryId("tale"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use _story
        // without a null check of their own.
        ASSERT_NE(_story, nullptr);
    }
    void TearDown() override { Vesk::Localization::LocaleStringBase::ClearTranslations(); }

    // The first scene of the story's graph. The reference points into the records that _settings
    // owns, so it must not outlive the test.
    const SceneContentData& Scene() const {
        return _story->StoryRecord().Graph().Scenes().First().second;
    }
    // The index is the node's place in the scene's list, so inserting a node in the fixture shifts
    // every number used below. at() throws on an index past the end instead of reading beyond the
    // list.
    const GameNode& NodeAt(std::size_t i) const { return Scene().Nodes().at(i); }

    std::unique_ptr<GameSettings> _settings;
    StoryGameSettings* _story = nullptr;
};

TEST_F(RecordsTest, StoriesKeepDocumentOrderAndTheirIds) {
    const auto& stories = _settings->StoriesData();
    ASSERT_EQ(stories.Size(), 2u);
    EXPECT_EQ(stories.EntryAt(0).first, StoryId("tale"));
    EXPECT_EQ(stories.EntryAt(1).first, StoryId("second"));
    EXPECT_EQ(stories.EntryAt(1).second->Id(), StoryId("second"));
}

TEST_F(RecordsTest, EnumerationsByNameOrNumberWithTheStoredNegativeValues) {
    const auto& hero = *Scene().DefaultCharacters().At(CharacterId("hero"));
    // The number is compared, not the enumerator, so renumbering the enumeration fails here even
    // if its names stay the same.
    EXPECT_EQ(static_cast<int>(hero.Position()), 10);                             // "Fourth"
    EXPECT_EQ(static_cast<int>(hero.Direction()), -1);                            // "Right"
    EXPECT_EQ(hero.Animations()->Eyes()->PlayType(), AnimationPlayType::Looped);  // 1

    const auto& mia = *Scene().DefaultCharacters().At(CharacterId("mia"));
    // A number without an enumerator is neither refused nor replaced: 3 comes through as 3, and
    // just IsEnumMember tells it apart. Code that switches on a position has to expect such
    // values.
    EXPECT_EQ(static_cast<int>(mia.Position()), 3);
    EXPECT_FALSE(IsEnumMember(mia.Position()));   // 3 names no position
    EXPECT_EQ(mia.Direction(), Direction::Down);  // -2

    const auto& emotions = NodeAt(0).Action()->Dialog()->Emotion();
    // The parentheses around the vector keep the commas in its braces from being taken as further
    // macro arguments.
    EXPECT_EQ(emotions, (std::vector<Emotion>{Emotion::Smile, Emotion::Fear, Emotion::EvilJoy}));
    EXPECT_EQ(static_cast<int>(Emotion::Smile), -1);
    EXPECT_EQ(NodeAt(4).Action()->Type(), GameNodeActionType::FadeScreen);     // 7
    EXPECT_EQ(NodeAt(0).Audio()->Actions()[1].Type(), AudioActionType::Play);  // 0
    EXPECT_EQ(_story->CharactersRecord().Characters().At(CharacterId("mia")).Sex(), Sex::Female);
}

TEST_F(RecordsTest, OptionalKeysTakeTheirDefaults) {
    const auto& hero = *Scene().DefaultCharacters().At(CharacterId("hero"));
    const auto& lids = *hero.Animations()->Lids();
    EXPECT_FLOAT_EQ(lids.MixTime(), 0.25f);
    EXPECT_EQ(lids.Min(), 2);
    EXPECT_EQ(lids.Max(), 7);
    // The lids above carry values of their own; the eyes show what is used without them: a mix
    // time of 1 and the range 0 to 0.
    const auto& eyes = *hero.Animations()->Eyes();
    EXPECT_FLOAT_EQ(eyes.MixTime(), 1.0f);
    EXPECT_EQ(eyes.Min(), 0);
    EXPECT_EQ(eyes.Max(), 0);
    // A variant without animations has a null pointer here, not a set of default parts, so callers
    // must check before they reach for a part.
    EXPECT_EQ(Scene().DefaultCharacters().At(CharacterId("mia"))->Animations(), nullptr);

    EXPECT_EQ(NodeAt(2).Flags(), GameNodeFlags::Undefined);  // no "flags"
    EXPECT_EQ(NodeAt(0).Flags(), GameNodeFlags::Start);
    EXPECT_EQ(NodeAt(1).Flags(), GameNodeFlags::Start | GameNodeFlags::SavePoint);

    // This action is written with its id, type and delay alone, as the JSON text compared further
    // down shows. The fades of -1 and the two false flags are therefore defaults.
    const auto& door = NodeAt(0).Audio()->Actions()[1];
    EXPECT_FLOAT_EQ(door.Delay(), 0.5f);
    EXPECT_FLOAT_EQ(door.FadeIn(), -1.0f);
    EXPECT_FLOAT_EQ(door.FadeOut(), -1.0f);
    EXPECT_FALSE(door.Looped());
    EXPECT_FALSE(door.Shuffle());

    // A fade's time: -1 and absent both give 0.75 seconds.
    EXPECT_FLOAT_EQ(NodeAt(4).Action()->FadeScreen()->Time(), 0.75f);
    EXPECT_EQ(NodeAt(4).Action()->FadeScreen()->FadeType(), FadeType::Hide);
    const auto& sceneFade = _story->ScenesRecord().Scenes().At(SceneId("street"))->FadeScreen();
    EXPECT_FLOAT_EQ(sceneFade.Time(), 0.75f);
    EXPECT_EQ(sceneFade.FadeType(), FadeType::Open);

    const auto& mia = _story->CharactersRecord().Characters().At(CharacterId("mia"));
    EXPECT_FALSE(mia.Avatar().has_value());
    EXPECT_FALSE(mia.Group().has_value());  // a fixed look: no group
    const auto& hero2 = _story->CharactersRecord().Characters().At(CharacterId("hero"));
    EXPECT_EQ(*hero2.Group(), CharacterGroupId("hero"));
}

// An empty name and an absent key both give null, so one null check covers both. A named animation
// is made on request and then kept, which the comparison of the two pointers shows.
TEST_F(RecordsTest, AnimationIsMadeOnceFromTheNameAtOffsetZeroAndNoneWhenEmpty) {
    auto animation = NodeAt(0).Animation();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->Name(), "Rain");
    EXPECT_FLOAT_EQ(animation->Offset(), 0.0f);
    EXPECT_EQ(NodeAt(0).Animation(), animation);  // kept: the same object
    EXPECT_EQ(NodeAt(1).Animation(), nullptr);    // ""
    EXPECT_EQ(NodeAt(2).Animation(), nullptr);    // absent
}

// Three cases have to be told apart: node 0 has actions, node 2 has an audio record without
// actions (IsUndefined), and node 3 has no record at all (null). A caller checks for null first
// and then asks IsUndefined.
TEST_F(RecordsTest, AudioIsUndefinedWithoutActionsAndKeepsTheActionsAsWritten) {
    EXPECT_TRUE(NodeAt(2).Audio()->IsUndefined());
    EXPECT_EQ(NodeAt(3).Audio(), nullptr);
    const auto& audio = *NodeAt(0).Audio();
    EXPECT_FALSE(audio.IsUndefined());
    EXPECT_EQ(audio.Actions()[0].Id(),
              (std::vector<AudioId>{AudioId("music_a"), AudioId("music_b")}));
    // The text keeps the key order and the spelling of each value: one type stays the name
    // "PlayCollection" and the other the number 0, although both were read into the same
    // enumeration. It is there because the fixture parses with keepWrittenJson set.
    EXPECT_EQ(
        audio.ActionsJson().ToJson(),
        R"([{"id":["music_a","music_b"],"type":"PlayCollection","loop":true,"shuffle":true,"fadeIn":1.5},)"
        R"({"id":["door"],"type":0,"delay":0.5}])");
}

// This test does without the fixture because it needs ParseGameSettings with its default options.
// The typed records are the same as in the other tests, but the written payload is empty and the
// written audio actions are null, so only callers that set keepWrittenJson may rely on them.
TEST(RecordsReadTest, TheGameReadsTheTypedRecordsOnly) {
    auto settings = ParseGameSettings(SchemeTest::ReadFixture("records.json"));
    const auto& node =
        SchemeTest::GraphOf(*settings, "tale").Scenes().First().second.Nodes().front();
    EXPECT_NE(node.Action()->Dialog(), nullptr);
    EXPECT_TRUE(node.Action()->PayloadText().empty());
    EXPECT_TRUE(node.Audio()->ActionsJson().IsNull());
    EXPECT_FALSE(node.Audio()->IsUndefined());
}

TEST_F(RecordsTest, OnlyThePayloadOfTheTypeIsReadAndKeptAsWritten) {
    const auto& action = *NodeAt(1).Action();
    EXPECT_EQ(action.Type(), GameNodeActionType::Choices);
    EXPECT_EQ(action.Dialog(), nullptr);  // "dialog" is there but not of the type
    ASSERT_NE(action.Choices(), nullptr);
    // These 22 characters end just inside the second key, which is enough to show that the payload
    // begins with the keys and the order of the document.
    EXPECT_EQ(action.PayloadJson().ToJson().substr(0, 22), R"({"character":"hero","p)");

    // The type alone does not promise a payload: this node is a Dialog whose Dialog() is null.
    // Code that branches on the type still has to check the pointer.
    EXPECT_EQ(NodeAt(8).Action()->Type(), GameNodeActionType::Dialog);
    EXPECT_EQ(NodeAt(8).Action()->Dialog(), nullptr);  // the payload is absent
    EXPECT_TRUE(NodeAt(8).Action()->PayloadJson().IsNull());

    EXPECT_EQ(*NodeAt(6).Action()->InputName(), "hero");
    EXPECT_EQ(*NodeAt(7).Action()->Interactive(), "window");
    EXPECT_EQ(NodeAt(5).Action()->Minigame()->LogicPath(), "Minigames/song1");
    EXPECT_EQ(NodeAt(3).Action()->Customize()->Mode(), CustomizeMode::HairColor);
}

TEST_F(RecordsTest, PhrasesKeepDocumentOrderWithVoiceClipsNamedByTheirKeys) {
    const auto& dialog = *NodeAt(0).Action()->Dialog();
    EXPECT_EQ(dialog.Character(), CharacterId("mia"));
    ASSERT_EQ(dialog.Phrases().size(), 3u);
    // "line.two" stands before "line.one", so a container that sorts its keys would fail here.
    EXPECT_EQ(dialog.Phrases()[0]->Translation(), "line.two");
    EXPECT_EQ(dialog.Phrases()[1]->Translation(), "line.one");
    EXPECT_EQ(&dialog.Phrases(), &dialog.Phrases());  // built once
    EXPECT_EQ(dialog.Phrases()[0], dialog.Phrases()[0]);
    // A phrase has no separate clip name: its key serves as the audio id as well, and both lists
    // are read by the same index.
    EXPECT_EQ(dialog.VoiceActing()[2], AudioId("line.three"));

    const auto& narration = *NodeAt(2).Action()->Narration();
    EXPECT_EQ(narration.Direction(), Direction::Middle);
    EXPECT_EQ(narration.Narrations()[1]->Translation(), "tell.two");
    EXPECT_EQ(narration.VoiceActing()[0], AudioId("tell.one"));
}

TEST_F(RecordsTest, ChoicesUseTheFirstPhraseAndTheFirstCostEntry) {
    const auto& choices = *NodeAt(1).Action()->Choices();
    EXPECT_EQ(choices.Phrase()->Translation(), "ask.q");
    EXPECT_EQ(choices.Emotion(), Emotion::Wonder);
    ASSERT_EQ(choices.ChoiceData().size(), 2u);
    const auto& free = choices.ChoiceData()[0];
    EXPECT_EQ(free.Cost(), 0);  // an amount below 1: free, and still one entry
    EXPECT_EQ(free.CostData().Size(), 1u);
    const auto& paid = choices.ChoiceData()[1];
    // The resource and the amount come from one and the same entry, which is also the single entry
    // that CostData holds: crystals, 5.
    EXPECT_EQ(paid.ResourceId(), ResourceId("crystals"));
    EXPECT_EQ(paid.Cost(), 5);
    EXPECT_EQ(paid.CostData().Size(), 1u);
    EXPECT_EQ(&paid.CostData(), &paid.CostData());
}

// A transition is an object whose member name is the type and whose member value is the argument,
// here "Wait" with 1.5. The order of the members decides which one counts, so a reader that
// reorders keys could pick another.
TEST_F(RecordsTest, TheFirstMemberOfATransitionIsTheOneUsed) {
    const auto& link = NodeAt(0).Links()[0];
    EXPECT_EQ(link.NodeId(), "ask");
    EXPECT_EQ(link.TransitionType(), "Wait");
    EXPECT_DOUBLE_EQ(link.TransitionValue().AsDouble(), 1.5);
    EXPECT_EQ(link.Node(), nullptr);  // not bound yet
}

TEST_F(RecordsTest, LookCatalogueMapsAreNewOnEveryAccessWithTheSameItems) {
    const auto& look = _story->PlayerRecord().Look();
    auto first = look.Hairs();
    auto second = look.Hairs();
    EXPECT_NE(&first, &second);
    ASSERT_EQ(first.Size(), 2u);
    EXPECT_EQ(first, second);
    // Pointers are compared here: the maps are separate, but they share their items, so whatever
    // an item keeps is kept for both.
    EXPECT_EQ(first.At(HairId("bob")), second.At(HairId("bob")));  // the same item object
    EXPECT_EQ(look.HairRefs().First().second, (std::vector<HairId>{HairId("long"), HairId("bob")}));

    const auto& dark = *look.BodyColors().EntryAt(1).second;
    EXPECT_EQ(dark.CostData().Size(), 1u);
    EXPECT_EQ(dark.CostData().First().second, 10);
    EXPECT_EQ(dark.Name()->Translation(), "look.dark");
    EXPECT_EQ(dark.Name(), dark.Name());  // kept

    const auto& uncosted = *look.Hairs().At(HairId("long"));
    // A missing cost is an error only when it is asked for: the catalogue was built and this item
    // looked up without trouble.
    EXPECT_THROW((void)uncosted.CostData(), std::runtime_error);
}

TEST_F(RecordsTest, LookStateCopiesLeaveTheOriginalUnchanged) {
    auto looks = _story->Player().DefaultLooks();
    // The state is a reference into the local map, so looks has to stay alive for as long as state
    // is used.
    const LookState& state = looks.At(CharacterGroupId("hero"));
    LookState copy = state.Copy(HairId("long"));
    EXPECT_EQ(copy.Hair(), HairId("long"));
    EXPECT_EQ(state.Hair(), HairId("bob"));
    EXPECT_EQ(copy.BodyColor(), state.BodyColor());
}

TEST_F(RecordsTest, StoryCardTextsAreNewLocalizedStringsOnEveryAccess) {
    const auto& info = _story->StoryInfo();
    // Both results are alive during the comparison, so different addresses do mean two objects.
    // Anyone who needs one lasting string has to hold on to the pointer; a character's name,
    // checked below, is kept by its record instead.
    EXPECT_NE(info.StoryName(), info.StoryName());
    EXPECT_EQ(info.StoryName()->Translation(), "tale.name");
    EXPECT_EQ(info.Icon(), "tale_icon");
    const auto& hero = _story->CharactersRecord().Characters().At(CharacterId("hero"));
    EXPECT_EQ(hero.CharacterName(), hero.CharacterName());  // kept
}

TEST_F(RecordsTest, TheSceneDescriptionsAreTypedAndInOrder) {
    const auto& scenes = _story->Scenes().Scenes();
    ASSERT_EQ(scenes.Size(), 1u);
    EXPECT_EQ(scenes.First().second->Resource(), "Stage_Street");
    EXPECT_TRUE(scenes.First().first.Equals(SceneId("street")));
}

TEST(VariantCopyTest, CopiesEveryPartAndTheSkinAndFailsWithoutAPart) {
    auto settings = SchemeTest::Parse(SchemeTest::ReadFixture("records.json"));
    const auto& scene = SchemeTest::GraphOf(*settings, "tale").Scenes().First().second;
    auto hero = scene.DefaultCharacters().At(CharacterId("hero"));
    auto copy = hero->Copy();
    EXPECT_NE(copy.get(), hero.get());
    EXPECT_EQ(copy->Id(), CharacterId("hero"));
    // The range is copied but the mix time is not: the hero's lids have 0.25, and the copy has 1,
    // the same value as an absent key gives.
    EXPECT_EQ(copy->Animations()->Lids()->Min(), 2);
    EXPECT_FLOAT_EQ(copy->Animations()->Lids()->MixTime(), 1.0f);  // the copy's mix time is 1
    EXPECT_EQ(copy->Skin(), nullptr);

    // The second text is the hair skin and the sixth the frame, as the next checks show. Swapping
    // two arguments would still compile, since they are all texts.
    auto dressed = hero->CopyReplacingLook(LookSkin("b", "h", "hc", "e", "c", "f"));
    EXPECT_EQ(dressed->Skin()->HairSkin(), "h");
    EXPECT_EQ(dressed->Copy()->Skin()->Frame(), "f");

    auto mia = scene.DefaultCharacters().At(CharacterId("mia"));
    // Mia has no animations, and Copy needs all the parts, so it throws instead of returning a
    // half-filled variant.
    EXPECT_THROW(mia->Copy(), std::runtime_error);
    auto partial = hero->Copy();
    // Part gives access to the slot itself, so resetting it leaves the other parts in place and
    // "eyes" alone missing. The message has to name that part, which is why the exception is
    // caught by hand and not with EXPECT_THROW.
    partial->Animations()->Part("eyes")->reset();
    try {
        partial->Copy();
        FAIL() << "a variant without a part was copied";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"eyes\""), std::string::npos) << e.what();
    }
}

}  // namespace
