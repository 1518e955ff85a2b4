// What the authors' tool reports: every problem of a document with its place, a
// summary per valid story, a node described as JSON; and the generated documents.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "SchemeTestSupport.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeInspection.h"
#include "scheme/StoryGenerator.h"
#include "tests/CaseNames.h"

namespace {

using namespace Stories::Logic::Settings;
using namespace SchemeTest;
using Stories::Scheme::JsonValue;

// Accepts every kind but "Bad"; counts what it made.
class CountingFactory final : public GameNodeTransitionCreator {
public:
    // Static because DoCreate is const and the fixture holds a const factory. It is thus shared by
    // all instances, and a test that reads it relies on the fixture's SetUp to zero it.
    static inline int made = 0;

protected:
    std::unique_ptr<IGameNodeTransition> DoCreate(std::string_view typeStr,
                                                  const JsonValue&) const override {
        if (typeStr == "Bad") {
            // Thrown before the count goes up, so a refused kind is not counted. The text
            // reappears inside the error expected for broken_links.json; change both together.
            throw std::invalid_argument("unknown kind Bad");
        }
        ++made;
        struct Never final : IGameNodeTransition {
            bool Match() override { return false; }
        };
        return std::make_unique<Never>();
    }
};

class InspectionTest : public ::testing::Test {
protected:
    void SetUp() override { CountingFactory::made = 0; }
    const CountingFactory transitions{};
};

// The only character the hand-written scenes here put on stage. The position and direction given
// are the ones the description of a node shows unless the node overrides them.
const std::string kHero = "\"hero\":" + Variant("First", "Right");

TEST_F(InspectionTest, AValidDocumentGivesOneSummaryPerStory) {
    // Both links of a1 lead to a2, which shows that the summary counts links and not distinct
    // targets: two nodes, two links.
    std::string text = Document(
        Scene("a", kHero,
              Node("a1", Link("a2") + "," + Link("a2", R"("Click":null)")) + "," + Node("a2", "")));
    auto settings = Parse(text);
    auto result = Stories::Scheme::ValidateGameSettings(*settings, text, "test.json", transitions);
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    ASSERT_EQ(result.valid.size(), 1u);
    EXPECT_EQ(Stories::Scheme::FormatSummary(result.valid[0]),
              "story s: 1 scenes, 2 nodes, 2 links, 2 characters");
    EXPECT_EQ(CountingFactory::made, 2);  // every link's transition was made
}

TEST_F(InspectionTest, EveryProblemIsReportedWithItsStorySceneNodeAndPlace) {
    std::string text = ReadFixture("broken_links.json");
    auto settings = Parse(text);
    auto result =
        Stories::Scheme::ValidateGameSettings(*settings, text, "broken_links.json", transitions);
    EXPECT_FALSE(result.Ok());
    std::vector<std::string> expected = {
        "broken_links.json:9:92: story \"s\", scene \"a\", node \"a2\": the link to \"nowhere\" "
        "names no node of the story (at /stories/s/story/story/scenes/a/nodes/1/links/1/node)",
        "broken_links.json:10:73: story \"s\", scene \"a\", node \"a3\": the transition of the "
        "link to \"a1\": unknown kind Bad (at "
        "/stories/s/story/story/scenes/a/nodes/2/links/0/transition/Bad)",
        "broken_links.json:20:18: story \"t\": the entry \"missing\" names no node of the story "
        "(at /stories/t/story/story/entry)"};
    EXPECT_EQ(result.errors, expected);
    ASSERT_EQ(result.valid.size(), 1u);  // story "u" has no problem
    EXPECT_EQ(result.valid[0].id.Value(), "u");
}

// Many problems in one long document: each is reported once, in document order, at
// the place a lookup of its pointer alone finds.
TEST_F(InspectionTest, EveryBrokenLinkOfALongStoryIsReportedOnceAtItsPlace) {
    Stories::Scheme::StoryGeneratorOptions options;
    options.nodes = 3000;
    options.brokenLinkEvery = 1;
    const std::string text = Stories::Scheme::GenerateStoryDocument(options);
    std::size_t broken = 0;
    // The expected number is counted in the text itself, so the test need not know how many links
    // the generator makes.
    for (auto at = text.find("\"lost"); at != std::string::npos; at = text.find("\"lost", at + 1)) {
        ++broken;
    }
    // Guards against a document with few or no broken links, for which the loop below would prove
    // little.
    ASSERT_GT(broken, 1500u);

    auto settings = Parse(text);
    auto result =
        Stories::Scheme::ValidateGameSettings(*settings, text, "generated.json", transitions);
    ASSERT_EQ(result.errors.size(), broken);
    EXPECT_TRUE(result.valid.empty());
    int lastLine = 0;
    for (std::size_t i = 0; i < result.errors.size(); ++i) {
        const std::string& error = result.errors[i];
        // "generated.json:LINE:COLUMN: story "generated", scene "sceneS", node "nK": the
        // link to "lostK" names no node of the story (at POINTER)"
        int line = 0;
        int column = 0;
        ASSERT_EQ(std::sscanf(error.c_str(), "generated.json:%d:%d:", &line, &column), 2) << error;
        // Strictly greater, so this checks both the order and that no link is reported twice. It
        // relies on the generated text having at most one broken link on a line.
        EXPECT_GT(line, lastLine) << error;
        lastLine = line;
        const auto node = error.find("node \"n");
        ASSERT_NE(node, std::string::npos) << error;
        // The offset 6 skips the word node, the space and the opening quote. For node "n12" the id
        // is n12, and dropping its first letter gives the target "lost12" expected next.
        const std::string id = error.substr(node + 6, error.find('"', node + 6) - node - 6);
        EXPECT_NE(error.find("the link to \"lost" + id.substr(1) + "\" names no node of the story"),
                  std::string::npos)
            << error;
        // Every 37th error is enough: more than 1500 errors still give at least 41 lookups.
        if (i % 37 != 0) {
            continue;  // looking each up alone walks the text each time
        }
        const auto at = error.rfind("(at ");
        ASSERT_NE(at, std::string::npos) << error;
        // Takes off the 4 characters of "(at " in front and the closing parenthesis behind: for
        // "(at /a)" the length is 7 - 0 - 5 = 2, which leaves "/a".
        const std::string pointer = error.substr(at + 4, error.size() - at - 5);
        const std::size_t offset = Stories::Scheme::FindPointerOffset(text, pointer);
        ASSERT_NE(offset, std::string::npos) << pointer;
        // The pointer leads to the value of the link's node member, at its opening quote, and not
        // to the key.
        EXPECT_EQ(text.compare(offset, 5, "\"lost"), 0) << pointer;
        // Worked out from the offset of this one lookup, so it checks the line and column that
        // validation printed by a separate route.
        const auto position = Stories::Scheme::PositionOfOffset(text, offset);
        EXPECT_EQ(line, position.line) << error;
        EXPECT_EQ(column, position.column) << error;
    }
}

// Actions the game can only step over are reported at the place of the fault.
struct ActionCase {
    std::string name;
    std::string action;   // the node's "action" member
    std::string reason;   // in the message; empty when the node is valid
    std::string pointer;  // below the node
};

// Takes the fixture's factory and reset of the counter, and adds only the parameter interface,
// since InspectionTest is already a test class.
class InspectionActions : public InspectionTest,
                          public ::testing::WithParamInterface<ActionCase> {};

TEST_P(InspectionActions, ANarrationWithNothingToTellAndASpeakerOffTheStageAreReported) {
    const auto& c = GetParam();
    // Mia is a character of the story, but the scene puts only the hero on its stage.
    std::string text = Document(Scene(
        "a", kHero, Node("a1", Link("a2"), R"("action":)" + c.action) + "," + Node("a2", "")));
    auto settings = Parse(text);
    auto result = Stories::Scheme::ValidateGameSettings(*settings, text, "test.json", transitions);
    // A case without a reason must give neither an error nor a warning, and the checks on a
    // message don't apply to it.
    if (c.reason.empty()) {
        EXPECT_TRUE(result.Ok()) << result.errors.front();
        EXPECT_TRUE(result.warnings.empty()) << result.warnings.front();
        return;
    }
    // The kind of report expected is derived from the wording: a reason with the word "speaker" is
    // a warning, any other an error. A new case has to fit this rule, or it needs a field of its
    // own.
    const bool warning = c.reason.find("speaker") != std::string::npos;
    // The game shows an off-stage speaker's phrase still: the document stays valid.
    EXPECT_EQ(result.Ok(), warning);
    // A warning leaves the story in the valid list, while an error takes it out.
    EXPECT_EQ(result.valid.size(), warning ? 1u : 0u);
    const auto& lines = warning ? result.warnings : result.errors;
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines.front();
    // Compares two truth values, so the mark must be there for a warning and must be missing from
    // an error.
    EXPECT_EQ(line.find("warning: ") != std::string::npos, warning) << line;
    EXPECT_NE(line.find("test.json:"), std::string::npos) << line;
    EXPECT_NE(line.find(R"(story "s", scene "a", node "a1")"), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    // a1 is the first node, hence nodes/0. The closing parenthesis is part of the search, so a
    // pointer that goes on deeper would not match.
    EXPECT_NE(line.find("(at /stories/s/story/story/scenes/a/nodes/0/action/" + c.pointer + ")"),
              std::string::npos)
        << line;
}

// An empty text list is reported at the narration object, and an off-stage speaker at the
// character member that names it. Each kind of fault has a valid counterpart beside it, which
// shows that the shape of the action alone is not what gets reported.
INSTANTIATE_TEST_SUITE_P(
    Nodes, InspectionActions,
    ::testing::Values(
        ActionCase{"NarrationWithEmptyTexts",
                   R"({"type":"Narration","narration":{"direction":"Up","text":[]}})",
                   "the narration has no texts", "narration"},
        ActionCase{"NarrationWithAText",
                   R"({"type":"Narration","narration":{"direction":"Down","text":["k"]}})", "", ""},
        ActionCase{"DialogOfASpeakerOffTheStage",
                   R"({"type":"Dialog","dialog":{"phrase":{"k":-1},"character":"mia"}})",
                   "the speaker \"mia\" is not among the node's characters", "dialog/character"},
        ActionCase{"QuestionOfASpeakerOffTheStage",
                   R"({"type":"Choices","choices":{"phrase":{"k":-1},"character":"mia",)"
                   R"("choices":[{"phrase":"c","cost":{"crystals":0}}]}})",
                   "the speaker \"mia\" is not among the node's characters", "choices/character"},
        ActionCase{
            "DialogOfASpeakerOnTheStage",
            R"({"type":"Dialog","dialog":{"phrase":{"k":-1},"character":"hero"}})",
            "",
            "",
        }),
    [](const ::testing::TestParamInfo<ActionCase>& info) {
        return TestCases::Name(info.index, info.param.name);
    });

TEST_F(InspectionTest, ANodeIsDescribedWithItsPayloadsAsWritten) {
    // The input holds more than the description may show: the link's transition has two members,
    // of which only the first, Wait, appears; the narration beside the dialog is dropped, as the
    // type is Dialog; and the override turns the hero from Right to Left while the position stays
    // First.
    std::string text = Document(Scene(
        "a", kHero,
        Node(
            "a1", Link("a2", R"("Wait":2,"Click":null)"),
            R"("flags":4,"animation":"Rain","audio":{"actions":[{"type":"PlayCollection","id":["m"],"loop":true}]},)"
            R"("action":{"type":"Dialog","dialog":{"phrase":{"k":-1},"character":"hero"},"narration":{}},)"
            R"("override_character_parameters":{"hero":{"direction":"Left"}})") +
            "," + Node("a2", "", R"("action":{"type":9})")));
    auto settings = Parse(text);
    Story& story = GraphOf(*settings);
    story.GetEntry();
    EXPECT_EQ(
        Stories::Scheme::DescribeNode(*story.FindNode("a1"), GameNodeFlags::SavePoint),
        R"({"id":"a1","scene":"a","flags":4,"storable":true,"animation":{"name":"Rain","offset":0.0},)"
        R"("audio":[{"type":"PlayCollection","id":["m"],"loop":true}],)"
        R"("action":{"type":"Dialog","dialog":{"phrase":{"k":-1},"character":"hero"}},)"
        R"("characters":{"hero":{"position":"First","direction":"Left","animations":{)"
        R"("lids":{"name":"Blink","playType":"Looped","mixTime":1.0,"start":0,"finish":0},)"
        R"("eyes":{"name":"Look","playType":"Looped","mixTime":1.0,"start":0,"finish":0},)"
        R"("mouth":{"name":"Empty","playType":"Unlooped","mixTime":1.0,"start":0,"finish":0},)"
        R"("pose":{"name":"Stand","playType":"Looped","mixTime":1.0,"start":0,"finish":0},)"
        R"("mouth_emotion":{"name":"Calm","playType":"FreezeInLastFrame","mixTime":1.0,"start":0,"finish":0},)"
        R"("eyes_emotion":{"name":"Calm","playType":"FreezeInLastFrame","mixTime":1.0,"start":0,"finish":0}}}},)"
        R"("links":[{"node":"a2","transition":{"Wait":2}}]})");

    // Resumed there: a scene, the path's animation at its end, the music.
    const GameNode& a2 = *story.FindNode("a2");
    // Has to be taken before the GetFurther call below, so that the later comparison can tell
    // whether resuming changed the node.
    const std::string written = Stories::Scheme::DescribeNode(a2, GameNodeFlags::SavePoint);
    std::string description =
        Stories::Scheme::DescribeNode(story.GetEntry().GetFurther("a2"), GameNodeFlags::SavePoint);
    // What a2 lacks is filled in from the path: the scene, the music and the animation of a1, now
    // at offset 1.0 instead of 0.0. The numeric action type 9 comes out as the string "9".
    EXPECT_NE(description.find(R"("id":"a2","scene":"a","flags":1,"storable":false,)"
                               R"("animation":{"name":"Rain","offset":1.0},)"
                               R"("audio":[{"type":"PlayCollection","id":["m"],"loop":true}],)"
                               R"("action":{"type":"9"},)"),
              std::string::npos)
        << description;
    // The node itself is still as written.
    EXPECT_EQ(Stories::Scheme::DescribeNode(a2, GameNodeFlags::SavePoint), written);
    EXPECT_NE(written.find(R"("id":"a2","scene":null,"flags":1,"storable":false,)"
                           R"("animation":null,"audio":null,)"),
              std::string::npos)
        << written;
}

TEST(GeneratorTest, GeneratedDocumentsAreValidAndFollowTheirSeed) {
    const CountingFactory transitions{};
    Stories::Scheme::StoryGeneratorOptions options;
    options.nodes = 2345;
    options.seed = 3;
    std::string text = Stories::Scheme::GenerateStoryDocument(options);
    // The same options must give the same text byte for byte, and the new seed alone must change
    // it. The text parsed afterwards is still the one from seed 3.
    EXPECT_EQ(text, Stories::Scheme::GenerateStoryDocument(options));
    options.seed = 4;
    EXPECT_NE(text, Stories::Scheme::GenerateStoryDocument(options));

    auto settings = Parse(text);
    auto result =
        Stories::Scheme::ValidateGameSettings(*settings, text, "generated.json", transitions);
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    const auto& summary = result.valid.at(0);
    EXPECT_EQ(summary.nodes, 2345u);
    // 3000 nodes make 15 scenes in the document file tests, about 200 nodes each, so 2345 nodes
    // come to roughly 12; the range leaves some slack on both sides.
    EXPECT_GE(summary.scenes, 10u);
    EXPECT_LE(summary.scenes, 14u);

    // Every node is reached from the entry.
    Story& story = GraphOf(*settings, "generated");
    const GameNode& entry = story.GetEntry();
    // Steps of 97 sample 25 nodes, from n1 to n2329, since walking to each node from the entry
    // would be slow.
    for (int k = 1; k < 2345; k += 97) {
        EXPECT_NO_THROW(entry.GetFurther(Cat("n", std::to_string(k)))) << k;
    }
    // Ids run from n0, so n2344 is the last of 2345 nodes, and the story ends there without a
    // link.
    EXPECT_TRUE(story.FindNode("n2344")->Links().empty());
}

}  // namespace

namespace {

// The story for the bundled game: valid, every node reached, and nothing in it that
// the bundled data lacks (characters, stages) or that a player must do by hand
// (name input, customization): dialog, questions and narration only.
TEST(GeneratorTest, BundledCharacterStoriesUseOnlyWhatTheBundledGameHas) {
    const CountingFactory transitions{};
    Stories::Scheme::StoryGeneratorOptions options;
    options.nodes = 1234;
    options.bundledCharacters = true;
    // Turned off only in this test, which thereby covers the layout without indentation as well.
    options.indent = false;
    const std::string text = Stories::Scheme::GenerateStoryDocument(options);
    EXPECT_EQ(text, Stories::Scheme::GenerateStoryDocument(options));

    auto settings = Parse(text);
    auto result =
        Stories::Scheme::ValidateGameSettings(*settings, text, "generated.json", transitions);
    ASSERT_TRUE(result.Ok()) << result.errors.front();
    EXPECT_EQ(result.valid.at(0).nodes, 1234u);
    EXPECT_EQ(result.valid.at(0).characters, 3u);

    std::map<std::string, int> types;
    for (auto at = text.find("\"type\":\""); at != std::string::npos;
         at = text.find("\"type\":\"", at + 1)) {
        // The searched text is 8 characters long, so start is the first letter of the type and the
        // name runs to the next quote. This finds the type members of audio actions too, hence
        // Play and PlayCollection in the list below.
        const auto start = at + 8;
        ++types[text.substr(start, text.find('"', start) - start)];
    }
    for (const auto& [type, count] : types) {
        EXPECT_TRUE(type == "Dialog" || type == "Choices" || type == "Narration" ||
                    type == "FadeScreen" || type == "Play" || type == "PlayCollection")
            << type;
    }
    // A type that never occurs reads as 0 here, since operator[] adds a missing key, so the check
    // fails with a count and doesn't throw. The bounds keep the story from passing with hardly any
    // of the three kinds.
    EXPECT_GT(types["Dialog"], 600);
    EXPECT_GT(types["Choices"], 100);
    EXPECT_GT(types["Narration"], 100);
    for (const char* stage : {"Stage_Station", "Stage_Carriage", "Stage_City"}) {
        EXPECT_NE(text.find(stage), std::string::npos) << stage;
    }
    // The quotes around friend and stranger limit the search to the whole string, so longer words
    // containing them are allowed. The names without quotes may not occur even as part of another.
    for (const char* absent : {"waiter", "AnimEnd", "\"friend\"", "\"stranger\"", "Stage_Cafe"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }

    Story& story = GraphOf(*settings, "generated");
    const GameNode& entry = story.GetEntry();
    // Samples 14 nodes, from n1 to n1158; the last node, n1233, is looked at separately below.
    for (int k = 1; k < 1234; k += 89) {
        EXPECT_NO_THROW(entry.GetFurther(Cat("n", std::to_string(k)))) << k;
    }
    EXPECT_TRUE(story.FindNode("n1233")->Links().empty());
}

}  // namespace
