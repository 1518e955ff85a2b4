// Binding a story's graph: node references across scenes, scene starts, the
// characters present at each node (defaults, overrides, node additions) and every
// binding failure with its message and place.

#include <gtest/gtest.h>

#include "SchemeTestSupport.h"
#include "scheme/SchemeError.h"

namespace {

using namespace Stories::Logic::Settings;
using namespace SchemeTest;
using Stories::Logic::Data::CharacterId;
using Stories::Logic::Data::SceneId;
using Stories::Scheme::SchemeError;

// Builds small stories as JSON text, parses them and checks the graph that binding makes of them.
// Parsing alone leaves a story unbound; the first request for its entry, through GetEntry or
// StoryGameNode, binds it, so the tests make that request before they read link targets, scene
// starts or characters. Failures arrive as a SchemeError, whose reason is compared word for word
// and whose pointer names the place in the document. Further tests cover storable flags, the final
// node and scenes of very uneven size.
const std::string kHero = "\"hero\":" + Variant("First", "Right");
// Like kHero, a bare object member without braces, so that several can be joined with commas into
// one object. The same text serves as a scene default and, wrapped in braces, as a node's own
// characters.
const std::string kMia = "\"mia\":" + Variant("Third", "Left");

// Returns the story's own node, not a copy, so callers can compare addresses. It uses EXPECT_NE
// because the ASSERT macros cannot be used in a function that returns a value; the id must name a
// node of the story.
const GameNode& NodeOf(Story& story, std::string_view id) {
    const GameNode* node = story.FindNode(id);
    EXPECT_NE(node, nullptr) << id;
    return *node;
}

// The graph runs a1 to a2, a2 to b1 and a3, b1 to b2, and b2 back to a3. Three nodes therefore
// start a scene: a1 as the entry, b1 because a2 leads into it from scene a, and a3 because b2
// leads into it from scene b.
TEST(BindingTest, LinksAreBoundAndScenesStartAtTheEntryAndWhereAnotherSceneLeadsIn) {
    auto settings = Parse(
        Document(Scene("a", kHero,
                       Node("a1", Link("a2")) + "," + Node("a2", Link("b1") + "," + Link("a3")) +
                           "," + Node("a3", Link("missing"))) +
                 "," + Scene("b", kHero, Node("b1", Link("b2")) + "," + Node("b2", Link("a3")))));
    Story& story = GraphOf(*settings);
    // Parsing has finished by now, yet no link has a target. The request on the next line does the
    // binding, and it goes through the settings to show that this path binds too.
    EXPECT_FALSE(story.IsBound());
    const GameNode& entry =
        settings->FindStory(Stories::Logic::Data::StoryId("s"))->Story().StoryGameNode();
    EXPECT_TRUE(story.IsBound());
    EXPECT_EQ(entry.Id(), "a1");
    EXPECT_EQ(&story.GetEntry(), &entry);  // bound once

    EXPECT_TRUE(entry.Scene().Equals(SceneId("a")));
    EXPECT_TRUE(NodeOf(story, "a2").Scene().IsUndefined());  // reached only from its own scene
    EXPECT_TRUE(NodeOf(story, "b1").Scene().Equals(SceneId("b")));
    EXPECT_TRUE(NodeOf(story, "b2").Scene().IsUndefined());
    // The link from a2, in the same scene, does not count against it: one link from another scene
    // is enough to make a node a start.
    EXPECT_TRUE(NodeOf(story, "a3").Scene().Equals(SceneId("a")));  // b2 leads back into a

    EXPECT_EQ(entry.Links()[0].Node(), &NodeOf(story, "a2"));
    EXPECT_EQ(NodeOf(story, "a3").Links()[0].Node(), nullptr);  // names no node: left unbound
    // The five are a1, a2, a3, b1 and b2. The unresolved target adds no placeholder node.
    EXPECT_EQ(story.NodeCount(), 5u);
}

// What counts is the number of links, not of different targets. Node a1 has one link and cannot go
// back; a2 has two, both leading to a1, and can.
TEST(BindingTest, CustomizationCanGoBackOnlyWithMoreThanOneLink) {
    // A bare member appended to both nodes, so the two differ only in their links.
    const std::string customize =
        R"("action":{"type":"Customize","customize":{"character":"hero","mode":"Frame"}})";
    auto settings = Parse(Document(
        Scene("a", kHero,
              Node("a1", Link("a2", R"("Choice":0)"), customize) + "," +
                  Node("a2", Link("a1", R"("Choice":0)") + "," + Link("a1", R"("Choice":1)"),
                       customize))));
    Story& story = GraphOf(*settings);
    // Called only for its binding; the returned entry is not needed.
    story.GetEntry();
    EXPECT_FALSE(NodeOf(story, "a1").Action()->Customize()->CanBack());
    EXPECT_TRUE(NodeOf(story, "a2").Action()->Customize()->CanBack());
}

// Lists the ids in the map's own order, so the comparisons that use it check the order of the
// characters as well as their presence.
std::vector<std::string> Ids(const CharacterMap& characters) {
    std::vector<std::string> ids;
    for (const auto& [id, variant] : characters) {
        ids.push_back(id.Value());
    }
    return ids;
}

// One scene with two defaults and three nodes: a1 removes mia and changes hero, a2 changes
// nothing, and a3 removes mia and then brings its own. Each node has to start again from the
// untouched defaults, or the changes of a1 would show up in a2.
TEST(CharactersTest, DefaultsAreCopiedPerNodeAndOverridesChangeOnlyThatNode) {
    auto settings = Parse(Document(Scene(
        "a", kHero + "," + kMia,
        Node(
            "a1", Link("a2"),
            R"("override_character_parameters":{"mia":null,"hero":{"position":"Second",)"
            R"("animations":{"pose":{"name":"Sit","playType":"partial","start":3,"finish":9,"mixTime":0.5},)"
            R"("mouth":null}}})") +
            "," + Node("a2", Link("a3")) + "," +
            Node("a3", "",
                 R"("override_character_parameters":{"mia":null},"characters":{"mia":)" +
                     Variant("Twelfth", "Middle", "Wave") + "}"))));
    Story& story = GraphOf(*settings);
    story.GetEntry();
    const SceneContentData& scene = story.Scenes().First().second;
    // The scene's own hero, kept as the reference for the checks of identity and values below.
    const auto& heroDefault = *scene.DefaultCharacters().At(CharacterId("hero"));

    const CharacterMap& first = NodeOf(story, "a1").Characters();
    EXPECT_EQ(Ids(first), (std::vector<std::string>{"hero"}));  // mia removed here only
    const auto& hero = *first.At(CharacterId("hero"));
    EXPECT_EQ(hero.Position(), CharacterPosition::Second);
    EXPECT_EQ(hero.Animations()->Pose()->Name(), "Sit");
    EXPECT_EQ(hero.Animations()->Pose()->PlayType(), AnimationPlayType::Partial);  // any case
    // The JSON fields start and finish are read back as Min and Max.
    EXPECT_EQ(hero.Animations()->Pose()->Min(), 3);
    EXPECT_EQ(hero.Animations()->Pose()->Max(), 9);
    EXPECT_FLOAT_EQ(hero.Animations()->Pose()->MixTime(), 0.5f);
    // A null removes whatever it is given to: here one animation part, for mia above the whole
    // character. The pose beside it is still there.
    EXPECT_EQ(hero.Animations()->Mouth(), nullptr);
    // The node holds a copy. Writing the override into the default itself would change hero at the
    // other nodes of the scene.
    EXPECT_NE(&hero, &heroDefault);

    // The scene default and the next node keep their own values.
    EXPECT_EQ(heroDefault.Position(), CharacterPosition::First);
    EXPECT_EQ(heroDefault.Animations()->Pose()->Name(), "Stand");
    const CharacterMap& second = NodeOf(story, "a2").Characters();
    EXPECT_EQ(Ids(second), (std::vector<std::string>{"hero", "mia"}));
    EXPECT_EQ(second.At(CharacterId("hero"))->Position(), CharacterPosition::First);
    // Node a2 has no override and still gets its own hero, not one shared with a1.
    EXPECT_NE(second.At(CharacterId("hero")).get(), first.At(CharacterId("hero")).get());

    // A node's own character, after an override removed the default: itself, not a copy.
    const GameNode& third = NodeOf(story, "a3");
    const auto& added = third.Characters().At(CharacterId("mia"));
    EXPECT_EQ(added.get(), third.NodeCharacters()->At(CharacterId("mia")).get());
    EXPECT_EQ(added->Id(), CharacterId("mia"));
    EXPECT_EQ(added->Position(), CharacterPosition::Twelfth);
    EXPECT_EQ(Ids(third.Characters()), (std::vector<std::string>{"hero", "mia"}));
    // Both calls must return the same stored map, so references into it taken from one call still
    // hold after the next.
    EXPECT_EQ(&third.Characters(), &third.Characters());  // kept
}

// Null for the animations drops only those: hero stays present at the node, and only the
// animations pointer is empty. A null for hero itself would remove the character.
TEST(CharactersTest, AnOverrideCanRemoveTheAnimationsAltogether) {
    auto settings = Parse(Document(
        Scene("a", kHero,
              Node("a1", "", R"("override_character_parameters":{"hero":{"animations":null}})"))));
    Story& story = GraphOf(*settings);
    EXPECT_EQ(story.GetEntry().Characters().At(CharacterId("hero"))->Animations(), nullptr);
}

// From a1 the walk reaches a2, which adds mia and links back to a1, so it has to cope with a
// cycle. It also meets b1, but b1 starts scene b, and the walk stops there without taking the
// waiter.
TEST(CharactersTest, TheCharactersOfASceneStopAtNodesThatStartAScene) {
    auto settings = Parse(
        Document(Scene("a", kHero,
                       Node("a1", Link("a2") + "," + Link("b1")) + "," +
                           Node("a2", Link("a1"),
                                R"("characters":{"mia":)" + Variant("Second", "Up") + "}")) +
                 "," + Scene("b", R"("waiter":)" + Variant("Fifth", "Down"), Node("b1", ""))));
    Story& story = GraphOf(*settings);
    auto characters = story.GetEntry().GetAllCharacters();
    EXPECT_EQ(characters, (std::set<CharacterId>{CharacterId("hero"), CharacterId("mia")}));
    // The stop applies to starts that are reached, not to the node the walk begins at; otherwise
    // b1 would yield nothing.
    EXPECT_EQ(NodeOf(story, "b1").GetAllCharacters(),
              (std::set<CharacterId>{CharacterId("waiter")}));
}

// Binding accepts a link whose target does not exist and leaves it without a node. Collecting the
// characters has to follow every link of the scene, so here the same gap becomes an error.
TEST(CharactersTest, AnUnboundLinkFailsTheCharactersOfTheScene) {
    auto settings = Parse(Document(Scene(
        "a", kHero, Node("a1", Link("a2")) + "," + Node("a2", Link("a1") + "," + Link("gone")))));
    Story& story = GraphOf(*settings);
    try {
        story.GetEntry().GetAllCharacters();
        FAIL();
    } catch (const SchemeError& e) {
        EXPECT_EQ(e.Reason(), "Null node in the link of node a2");
        // Indexes count from zero: a2 is the second node of the scene and the unresolved link is
        // its second link.
        EXPECT_EQ(e.Pointer(), "/stories/s/story/story/scenes/a/nodes/1/links/1/node");
    }
}

// One story that parses but cannot be bound, with the exact error it must give. The name is also
// the suffix of the test, so it must be unique and fit an identifier.
struct BindCase {
    const char* name;
    std::string scenes;
    // The node id the story claims as its entry. One case gives an id that no node has.
    std::string entry;
    const char* reason;
    // The place of the faulty element, which can differ from the node named in the reason. A
    // default that cannot be copied is noticed at node a1, but the pointer leads to the scene's
    // default_characters, where the text has to be corrected.
    const char* pointer;
};

class BindingFailures : public ::testing::TestWithParam<BindCase> {};

TEST_P(BindingFailures, FailWithTheirMessageAndPlace) {
    const BindCase& c = GetParam();
    // Stays outside the try block, so an error thrown while parsing fails the test and is not
    // mistaken for the binding failure expected below.
    auto settings = Parse(Document(c.scenes, c.entry));
    try {
        GraphOf(*settings).GetEntry();
        // Reached only when binding succeeds. FAIL returns from the test and does not throw, so
        // the catch below sees nothing but real scheme errors.
        FAIL() << "bound";
    } catch (const SchemeError& e) {
        EXPECT_EQ(e.Reason(), c.reason);
        EXPECT_EQ(e.Pointer(), c.pointer);
    }
}

// Only the key and its colon. Each case appends the override object, so what follows this constant
// in the table is the whole override.
const std::string kOverride = R"("override_character_parameters":)";

// Two cases repeat a key on purpose. Overrides are applied in the order of the text, so
// "eyes":null first removes the part and the second "eyes" finds nothing to change; "animations"
// given twice works the same way. A key that occurs once could not reach these errors, because a
// default lacking its animations or a part already fails when it is copied. For a node id used
// twice, the pointer leads to the second use and the reason names the scene of the first.
INSTANTIATE_TEST_SUITE_P(
    Graphs, BindingFailures,
    ::testing::Values(
        BindCase{"DuplicateNodeId",
                 Scene("a", kHero, Node("a1", "")) + "," +
                     Scene("b", kHero, Node("b1", "") + "," + Node("a1", "")),
                 "a1",
                 "story \"s\", scene \"b\", node \"a1\": the node id \"a1\" is used twice in the "
                 "story (first in scene \"a\")",
                 "/stories/s/story/story/scenes/b/nodes/1/id"},
        BindCase{"EntryNamesNoNode", Scene("a", kHero, Node("a1", "")), "start",
                 "story \"s\": the entry \"start\" names no node of the story",
                 "/stories/s/story/story/entry"},
        BindCase{"NodeCharacterCollidesWithADefault",
                 Scene("a", kHero, Node("a1", "", "\"characters\":{" + kHero + "}")), "a1",
                 "story \"s\", scene \"a\", node \"a1\": the character \"hero\" is already "
                 "present at the node (a scene default); an override with null must remove it "
                 "first",
                 "/stories/s/story/story/scenes/a/nodes/0/characters/hero"},
        BindCase{"OverrideOfACharacterNotPresent",
                 Scene("a", kHero, Node("a1", "", kOverride + R"({"mia":{"position":"First"}})")),
                 "a1",
                 "story \"s\", scene \"a\", node \"a1\": the override of character \"mia\", who "
                 "is not present at the node",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/mia"},
        BindCase{"OverrideKeyOutsideTheVariant",
                 Scene("a", kHero, Node("a1", "", kOverride + R"({"hero":{"skin":"x"}})")), "a1",
                 "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": \"skin\" "
                 "is not a key an override may change (position, direction, animations)",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/skin"},
        BindCase{"OverridePartOutsideTheAnimations",
                 Scene("a", kHero,
                       Node("a1", "", kOverride + R"({"hero":{"animations":{"hands":{}}}})")),
                 "a1",
                 "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": "
                 "\"hands\" is no animation part (lids, eyes, mouth, pose, mouth_emotion, "
                 "eyes_emotion)",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
                 "animations/hands"},
        BindCase{
            "OverrideFieldOutsideAPart",
            Scene("a", kHero,
                  Node("a1", "", kOverride + R"({"hero":{"animations":{"eyes":{"speed":2}}}})")),
            "a1",
            "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": "
            "\"speed\" is no field of an animation part (name, playType, mixTime, start, "
            "finish)",
            "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
            "animations/eyes/speed"},
        BindCase{"OverrideNumberBeyondAnInteger",
                 Scene("a", kHero,
                       Node("a1", "",
                            kOverride + R"({"hero":{"animations":{"eyes":{"start":1e300}}}})")),
                 "a1",
                 "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": "
                 "expected a whole number, found double",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
                 "animations/eyes/start"},
        BindCase{
            "OverrideOfAPartTheCopyLacks",
            Scene("a", kHero,
                  Node("a1", "",
                       kOverride + R"({"hero":{"animations":{"eyes":null,"eyes":{"name":"X"}}}})")),
            "a1",
            "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": the "
            "animation part \"eyes\" is not there to change",
            "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
            "animations/eyes"},
        BindCase{
            "OverrideOfRemovedAnimations",
            Scene("a", kHero,
                  Node("a1", "",
                       kOverride + R"({"hero":{"animations":null,"animations":{"eyes":{}}}})")),
            "a1",
            "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": the "
            "character has no animations to change",
            "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
            "animations"},
        BindCase{"OverridePositionIsMatchedWithCase",
                 Scene("a", kHero, Node("a1", "", kOverride + R"({"hero":{"position":"second"}})")),
                 "a1",
                 "story \"s\", scene \"a\", node \"a1\": override of character \"hero\": "
                 "\"second\" is no CharacterPosition (one of First, Second, Third, Fourth, "
                 "Fifth, Sixth, Seventh, Eighth, Nineth, Tenth, Eleventh, Twelfth)",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero/"
                 "position"},
        BindCase{"DefaultWithoutAnimations",
                 Scene("a", R"("hero":{"position":"First","direction":"Up"})", Node("a1", "")),
                 "a1",
                 "story \"s\", scene \"a\", node \"a1\": the scene default character \"hero\" "
                 "cannot be copied: the character \"hero\" has no \"animations\"",
                 "/stories/s/story/story/scenes/a/default_characters/hero"},
        BindCase{
            "DefaultWithoutAPart",
            Scene(
                "a",
                R"("hero":{"position":"First","direction":"Up","animations":{"lids":{"name":"B","playType":0}}})",
                Node("a1", "")),
            "a1",
            "story \"s\", scene \"a\", node \"a1\": the scene default character \"hero\" "
            "cannot be copied: the character \"hero\": the animation part \"eyes\" is "
            "missing",
            "/stories/s/story/story/scenes/a/default_characters/hero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BindingTest, AFailedBindingIsReportedAgainAndTheOverrideRuleHoldsInAFixture) {
    // Uses a fixture file, so the rule about copying defaults is also checked on a story that was
    // not put together by the helpers here.
    auto settings = Parse(ReadFixture("records.json"));
    Story& story = GraphOf(*settings, "tale");
    // mia is a scene default without animations: the first node cannot copy her.
    EXPECT_THROW(story.GetEntry(), SchemeError);
    // The second request must fail like the first. If the failed attempt were remembered as done,
    // a caller asking again would get the entry of a graph bound only in part.
    EXPECT_THROW(story.GetEntry(), SchemeError);
    EXPECT_FALSE(story.IsBound());
}

// The flags a node carries, the flags a save asks for, and whether the node may be stored for that
// save.
struct StorableCase {
    GameNodeFlags node;
    GameNodeFlags save;
    bool storable;
};

class Storable : public ::testing::TestWithParam<StorableCase> {};

TEST_P(Storable, WhenTheNodeFlagsShareABitWithTheSaveFlags) {
    // The flags go through the parser as a plain number, which is how the JSON carries them, so
    // reading them is tested along with the rule. The scene has no default characters, so binding
    // has nothing to copy.
    auto settings = Parse(Document(
        Scene("a", "",
              Node("a1", "", "\"flags\":" + std::to_string(static_cast<int>(GetParam().node))))));
    EXPECT_EQ(GraphOf(*settings).GetEntry().IsStorable(GetParam().save), GetParam().storable);
}

// One shared bit is enough: Start with SavePoint matches a save that asks for SavePoint, though
// Start is not asked for. Undefined matches itself, so it must carry a bit of its own and is not
// an empty set. Unsavable matches in neither role, as node flags or as save flags.
INSTANTIATE_TEST_SUITE_P(
    Flags, Storable,
    ::testing::Values(StorableCase{GameNodeFlags::Undefined, GameNodeFlags::Undefined, true},
                      StorableCase{GameNodeFlags::Undefined, GameNodeFlags::SavePoint, false},
                      StorableCase{GameNodeFlags::Start | GameNodeFlags::SavePoint,
                                   GameNodeFlags::SavePoint, true},
                      StorableCase{GameNodeFlags::Finish, GameNodeFlags::Unsavable, false},
                      StorableCase{GameNodeFlags::Unsavable,
                                   GameNodeFlags::Undefined | GameNodeFlags::SavePoint, false}),
    [](const auto& info) {
        // The test name is made from the two numbers, and GoogleTest needs the names to be unique,
        // so a new row must not repeat a pair.
        return "Node" + std::to_string(static_cast<int>(info.param.node)) + "Save" +
               std::to_string(static_cast<int>(info.param.save));
    });

TEST(BindingTest, NothingIsStorableWithoutSaveFlags) {
    // The final node carries Undefined, as the next test checks, so it matches a save that asks
    // for Undefined and does not match Unsavable.
    auto node = GameNode::CreateFinalNode();
    EXPECT_FALSE(node->IsStorable(GameNodeFlags::Unsavable));
    EXPECT_TRUE(node->IsStorable(GameNodeFlags::Undefined));
}

TEST(BindingTest, TheFinalNodeHasNoIdNoLinksAndFlagsUndefined) {
    auto node = GameNode::CreateFinalNode();
    EXPECT_TRUE(node->IsFinalNode());
    EXPECT_TRUE(node->Id().empty());
    EXPECT_TRUE(node->Links().empty());
    EXPECT_EQ(node->Flags(), GameNodeFlags::Undefined);
    // This node belongs to no story and was never bound; asking for its characters must still give
    // an empty map and not fail.
    EXPECT_TRUE(node->Characters().Empty());
    // Being final is something CreateFinalNode gives a node, not the state of one that has just
    // been constructed.
    EXPECT_FALSE(GameNode().IsFinalNode());
}

// The reader guesses a scene's arrays from the scenes before it: a dense scene, one
// node with a long text, then a scene of many nodes with two links each must all
// keep every node and every link with its target.
TEST(BindingTest, ScenesOfVeryDifferentSizesKeepEveryNodeAndLink) {
    std::string dense;
    for (int i = 0; i < 40; ++i) {
        // Builds a chain: a0 leads to a1 and so on up to a39, whose link goes to b0 in the next
        // scene. The comma is put before every node but the first.
        dense += (i ? "," : "") +
                 Node("a" + std::to_string(i), Link(i < 39 ? "a" + std::to_string(i + 1) : "b0"));
    }
    // A single node, but with 20000 characters of text, so the length of a scene's text says
    // little about how many nodes it holds.
    const std::string sparse = Node("b0", Link("c0") + "," + Link("c1") + "," + Link("c2"),
                                    "\"animation\":\"" + std::string(20000, 'x') + "\"");
    std::string many;
    for (int i = 0; i < 400; ++i) {
        // The last node has no successor: for i = 399 the minimum of 400 and 399 is 399, so c399
        // links to itself and every target exists.
        const std::string next = "c" + std::to_string(std::min(i + 1, 399));
        many += (i ? "," : "") + Node("c" + std::to_string(i), Link(next) + "," + Link(next));
    }
    auto settings = Parse(Document(
        Scene("a", kHero, dense) + "," + Scene("b", kHero, sparse) + "," + Scene("c", kHero, many),
        "a0"));
    (void)settings->FindStory(Stories::Logic::Data::StoryId("s"))->Story().StoryGameNode();
    Story& story = GraphOf(*settings);
    ASSERT_EQ(story.Scenes().Size(), 3u);
    std::vector<std::size_t> sizes;
    for (const auto& [key, scene] : story.Scenes()) {
        sizes.push_back(scene.Nodes().size());
    }
    // Checked per scene and in document order, so a node that ended up in a neighbouring scene
    // would be noticed even if the total were right.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{40, 1, 400}));
    EXPECT_EQ(NodeOf(story, "a39").Links()[0].Node(), &NodeOf(story, "b0"));
    const GameNode& sparseNode = NodeOf(story, "b0");
    // An ASSERT, because Links()[2] is read below and needs three entries.
    ASSERT_EQ(sparseNode.Links().size(), 3u);
    EXPECT_EQ(sparseNode.AnimationName().size(), 20000u);
    EXPECT_EQ(sparseNode.Links()[2].Node(), &NodeOf(story, "c2"));
    for (int i = 0; i < 400; ++i) {
        const GameNode& node = NodeOf(story, "c" + std::to_string(i));
        ASSERT_EQ(node.Links().size(), 2u) << i;
        // Compares addresses, not ids. If a node array were moved after its links had been bound,
        // the links would still point to the old place and fail here.
        const GameNode* next = &NodeOf(story, "c" + std::to_string(std::min(i + 1, 399)));
        EXPECT_EQ(node.Links()[0].Node(), next) << i;
        EXPECT_EQ(node.Links()[1].Node(), next) << i;
    }
}

}  // namespace
