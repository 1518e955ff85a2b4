// Documents that cannot be read: each failure names the problem, the file, the line
// and column, and the JSON pointer of the place.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "SchemeTestSupport.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeReader.h"

namespace {

using Stories::Scheme::SchemeError;
using namespace SchemeTest;

// Turns the expected exception into a value, so a test can check its parts one by one. If the text
// is read without error, a failure is recorded and an empty error returned, since FAIL cannot be
// used in a function that returns a value. Other exception types pass through to the test
// framework.
SchemeError ReadError(const std::string& text) {
    try {
        Parse(text);
    } catch (const SchemeError& e) {
        return e;
    }
    ADD_FAILURE() << "the document was read";
    return SchemeError("");
}

TEST(ReadErrorsTest, InvalidJsonGivesTheLineAndColumnOfTheFault) {
    SchemeError e = ReadError(ReadFixture("broken_syntax.json"));
    // The name given along with the text, not the fixture's file name: Parse gets only the
    // contents.
    EXPECT_EQ(e.Source(), "test.json");
    EXPECT_EQ(e.Line(), 7);
    EXPECT_EQ(e.Column(), 46);  // the second key, where a comma is wanted
    EXPECT_NE(e.Reason().find("not valid JSON"), std::string::npos) << e.Reason();
    // The full message holds the place as file, line and column with colons between them, the form
    // many editors and terminals can jump to.
    EXPECT_NE(std::string(e.what()).find("test.json:7:46:"), std::string::npos) << e.what();
}

TEST(ReadErrorsTest, AValueOfTheWrongTypeIsPlacedByPointerAndLine) {
    SchemeError e = ReadError(ReadFixture("wrong_type.json"));
    EXPECT_EQ(e.Reason(), "expected a string, found integer");
    // Array positions in a pointer count from 0, so this is the second node of scene a, whereas
    // lines and columns count from 1.
    EXPECT_EQ(e.Pointer(), "/stories/s/story/story/scenes/a/nodes/1/id");
    EXPECT_EQ(e.Line(), 7);
    EXPECT_EQ(e.Column(), 18);
}

// One unreadable document with the problem and the place expected for it. An empty pointer means
// the document's root. The name becomes the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct ReadCase {
    const char* name;
    std::string document;
    const char* reason;   // a part of the reason
    const char* pointer;  // the whole pointer
};

// Puts the extra members into node a1, the only node of scene a, and the links text into its list
// of links. Since the ids are fixed, a fault in the extra members has a pointer that starts with
// kNodes.
std::string OneNode(std::string_view extra, std::string_view links = "") {
    return Document(Scene("a", "", Node("a1", links, extra)));
}

// The pointer to the node that OneNode writes. It must be changed together with the scene id
// there, or with the ids that Document uses around it.
const std::string kNodes = "/stories/s/story/story/scenes/a/nodes/0";

class ReadErrorCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadErrorCases, ReportTheProblemAtItsPlace) {
    const ReadCase& c = GetParam();
    SchemeError e = ReadError(c.document);
    EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
    EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
    // Shows that the place was found in the text and not only named by a pointer. The exact line
    // is left open, as it depends on how the helpers lay out the document.
    EXPECT_GT(e.Line(), 0) << e.what();
}

// A missing key is reported at the object that lacks it, so a node without links gives nodes/0 and
// not nodes/0/links. A duplicate is reported at the key itself, also when two phrase objects share
// p1 between them. 4000000000 is beyond the 32-bit maximum of 2147483647, while 1.5 and -1e300 are
// refused as not being whole numbers. In the last case the scene id a/b~c shows up as a~1b~0c,
// since a pointer writes a slash as ~1 and a tilde as ~0.
INSTANTIATE_TEST_SUITE_P(
    Documents, ReadErrorCases,
    ::testing::Values(
        ReadCase{"MissingStories", R"({"story": {}})", "the required key \"stories\" is missing",
                 ""},
        ReadCase{"MissingLinks", Document(Scene("a", "", R"({"id":"a1"})")),
                 "the required key \"links\" is missing",
                 "/stories/s/story/story/scenes/a/nodes/0"},
        ReadCase{"MissingEntry",
                 [] {
                     std::string d = Document(Scene("a", "", Node("a1", "")));
                     // The text cut out is 13 characters long: 7 for the quoted key, the colon, 4
                     // for the quoted id and the comma. It must match what Document writes
                     // exactly; otherwise find returns npos and replace throws std::out_of_range.
                     d.replace(d.find("\"entry\":\"a1\","), 13, "");
                     return d;
                 }(),
                 "the required key \"entry\" is missing", "/stories/s/story/story"},
        ReadCase{"UnknownEnumName", OneNode(R"("flags":"Saved")"),
                 "\"Saved\" is no GameNodeFlags (one of Unsavable, Undefined, Start, SavePoint, "
                 "Finish)",
                 "/stories/s/story/story/scenes/a/nodes/0/flags"},
        ReadCase{"EnumOfTheWrongType", OneNode(R"("flags":true)"),
                 "expected a member name of GameNodeFlags or a number, found bool",
                 "/stories/s/story/story/scenes/a/nodes/0/flags"},
        ReadCase{"NumberTooLarge",
                 Document(Scene("a", R"("hero":{"position":4000000000,"direction":"Up"})",
                                Node("a1", ""))),
                 "does not fit a 32-bit integer",
                 "/stories/s/story/story/scenes/a/default_characters/hero/position"},
        ReadCase{"FractionWhereAWholeNumberIsWanted",
                 OneNode(R"("characters":{"hero":{"position":1.5,"direction":"Up"}})"),
                 "expected a whole number",
                 "/stories/s/story/story/scenes/a/nodes/0/characters/hero/position"},
        ReadCase{"HugeNumberWhereAWholeNumberIsWanted",
                 OneNode(R"("characters":{"hero":{"position":-1e300,"direction":"Up"}})"),
                 "expected a whole number",
                 "/stories/s/story/story/scenes/a/nodes/0/characters/hero/position"},
        ReadCase{"DuplicateMapKey",
                 OneNode(R"("override_character_parameters":{"hero":null,"hero":{}})"),
                 "the key \"hero\" is given twice",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero"},
        ReadCase{"DuplicatePhraseKey",
                 OneNode(R"("action":{"type":"Dialog","dialog":{"character":"hero",)"
                         R"("phrase":{"p1":"Smile","p2":"Neutral","p1":"Neutral"}}})"),
                 "the key \"p1\" is given twice",
                 "/stories/s/story/story/scenes/a/nodes/0/action/dialog/phrase/p1"},
        ReadCase{
            "DuplicateKeyInALongPhraseMap",
            OneNode(
                R"("action":{"type":"Choices","choices":{"character":"hero",)"
                R"("phrase":{"q0":"Neutral","q1":"Neutral","q2":"Neutral","q3":"Neutral",)"
                R"("q4":"Neutral","q5":"Neutral","q6":"Neutral","q7":"Neutral","q8":"Neutral",)"
                R"("q9":"Neutral","q10":"Neutral","q11":"Neutral","q12":"Neutral","q13":"Neutral",)"
                R"("q14":"Neutral","q15":"Neutral","q16":"Neutral","q17":"Neutral","q3":"Neutral"},)"
                R"("choices":[]}})"),
            "the key \"q3\" is given twice",
            "/stories/s/story/story/scenes/a/nodes/0/action/choices/phrase/q3"},
        ReadCase{"DuplicatePhraseKeyAcrossARepeatedPhrase",
                 OneNode(R"("action":{"type":"Dialog","dialog":{"character":"hero",)"
                         R"("phrase":{"p1":"Smile"},"phrase":{"p2":"Neutral","p1":"Neutral"}}})"),
                 "the key \"p1\" is given twice",
                 "/stories/s/story/story/scenes/a/nodes/0/action/dialog/phrase/p1"},
        ReadCase{"OverrideValueThatIsNoObject",
                 OneNode(R"("override_character_parameters":{"hero":"Second"})"),
                 "expected null or an object, found string",
                 "/stories/s/story/story/scenes/a/nodes/0/override_character_parameters/hero"},
        ReadCase{"LinkWithoutTransition", OneNode("", R"({"node":"a1"})"),
                 "the required key \"transition\" is missing",
                 "/stories/s/story/story/scenes/a/nodes/0/links/0"},
        ReadCase{"TransitionThatIsNoObject", OneNode("", R"({"node":"a1","transition":"Click"})"),
                 "expected an object, found string",
                 "/stories/s/story/story/scenes/a/nodes/0/links/0/transition"},
        ReadCase{
            "PayloadOfTheWrongShape",
            OneNode(
                R"("action":{"type":"Narration","narration":{"direction":"Up","text":"once"}})"),
            "expected an array, found string",
            "/stories/s/story/story/scenes/a/nodes/0/action/narration/text"},
        ReadCase{"ActionWithoutType", OneNode(R"("action":{"dialog":{}})"),
                 "the required key \"type\" is missing",
                 "/stories/s/story/story/scenes/a/nodes/0/action"},
        ReadCase{"AudioIdsThatAreNoText",
                 OneNode(R"("audio":{"actions":[{"id":["a",7],"type":"Play"}]})"),
                 "expected a string, found integer",
                 "/stories/s/story/story/scenes/a/nodes/0/audio/actions/0/id/1"},
        ReadCase{"PointerSegmentsAreEscaped",
                 Document(Scene("a/b~c", "", Node("a1", "", R"("flags":[])"))),
                 "expected a member name of GameNodeFlags",
                 "/stories/s/story/story/scenes/a~1b~0c/nodes/0/flags"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadErrorsTest, TheParsedDocumentIsValidJsonOnlyOnce) {
    // Text after the document is a syntax error, with its place.
    SchemeError e = ReadError(Document(Scene("a", "", Node("a1", ""))) + "\n  x");
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Column(), 3);
}

// Nesting no honest document reaches is refused with the place where it goes too
// deep.
TEST(ReadErrorsTest, NestingDeeperThanTheLimitIsRefusedAtItsPlace) {
    // Ten levels beyond the limit by the arrays alone, whatever encloses them. The brackets are
    // balanced, so the depth is the only thing wrong with the value as JSON.
    const std::size_t levels = Stories::Scheme::SchemeReader::kMaxDepth + 10;
    const std::string deep = std::string(levels, '[') + std::string(levels, ']');
    // An override may hold any value, while a character is expected to have a fixed shape. For
    // both the reason must be the depth, so the limit has to take effect before a complaint about
    // the wrong type.
    for (const char* key : {"override_character_parameters", "characters"}) {
        const std::string text = OneNode(Cat("\"", key, "\":{\"hero\":", deep, "}"));
        SchemeError e = ReadError(text);
        EXPECT_NE(e.Reason().find("nested deeper than"), std::string::npos) << e.what();
        EXPECT_GT(e.Line(), 0) << e.what();
        // The place is inside the deep value, where the limit is passed.
        const auto position = Stories::Scheme::PositionOfOffset(text, text.find("[["));
        EXPECT_EQ(e.Line(), position.line) << e.what();
        // Strictly greater, because the error belongs at a bracket further in, not at the start of
        // the value. The line stays the same as the brackets hold no line breaks.
        EXPECT_GT(e.Column(), position.column) << e.what();
    }
    // Just within the limit the document is read (an override holds any value).
    const std::size_t within = Stories::Scheme::SchemeReader::kMaxDepth - 12;
    // Eleven containers enclose the arrays, from the root object down to hero, so kMaxDepth - 12
    // arrays bring the total to kMaxDepth - 1. Another enclosing level in Document or Scene would
    // use up that margin.
    EXPECT_NO_THROW(Parse(OneNode(Cat(R"("override_character_parameters":{"hero":{"a":)",
                                      std::string(within, '['), std::string(within, ']'), "}}"))));
}

// Members the reader does not know are skipped, yet a broken one is refused: the
// error names the file, the place inside the broken value and its pointer.
struct SkippedCase {
    const char* name;
    std::string document;
    std::string value;  // the broken value, as written in the document
    // Names the skipped member itself, however deep the fault lies: in DeepBrokenLiteral the bad
    // literal is inside an array below a, yet the pointer ends at unknown.
    std::string pointer;
};

class BrokenSkippedMembers : public ::testing::TestWithParam<SkippedCase> {};

// Does not ask for one exact column, only for a place between the first and the last character of
// the broken value, and then for the same line and column in the full message.
TEST_P(BrokenSkippedMembers, AreRefusedAtTheirPlace) {
    const SkippedCase& c = GetParam();
    SchemeError e = ReadError(c.document);
    EXPECT_NE(e.Reason().find("not valid JSON"), std::string::npos) << e.what();
    EXPECT_EQ(e.Source(), "test.json");
    EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
    // Takes the first occurrence, so the broken value must not appear earlier in the document, or
    // the bounds would be those of another place.
    const std::size_t at = c.document.find(c.value);
    ASSERT_NE(at, std::string::npos);
    const auto first = Stories::Scheme::PositionOfOffset(c.document, at);
    // The minus one makes this the last character of the value rather than the one after it. Since
    // a value is written on one line, checking the line against the first position is enough.
    const auto last = Stories::Scheme::PositionOfOffset(c.document, at + c.value.size() - 1);
    EXPECT_EQ(e.Line(), first.line) << e.what();
    EXPECT_GE(e.Column(), first.column) << e.what();
    EXPECT_LE(e.Column(), last.column) << e.what();
    EXPECT_NE(std::string(e.what()).find(Cat("test.json:", std::to_string(e.Line()), ":",
                                             std::to_string(e.Column()), ":")),
              std::string::npos)
        << e.what();
}

// Index 1 is right behind the opening brace, so the member becomes the first of the root object.
// The added comma relies on other members following it.
std::string WithTopMember(std::string_view member) {
    std::string document = OneNode("");
    return document.insert(1, Cat(member, ","));
}

// The value in each case repeats the broken text exactly as the document has it, because the test
// searches for it to work out the allowed columns. For 1x the error must therefore stand at the 1
// or at the x.
INSTANTIATE_TEST_SUITE_P(
    Documents, BrokenSkippedMembers,
    ::testing::Values(
        SkippedCase{"ArrayWithoutComma", OneNode(R"("unknown":[1 2])"), "[1 2]",
                    kNodes + "/unknown"},
        SkippedCase{"ObjectWithoutColon", OneNode(R"("unknown":{"a" 1})"), R"({"a" 1})",
                    kNodes + "/unknown"},
        SkippedCase{"DeepBrokenLiteral", OneNode(R"("unknown":{"a":[true,nul]})"),
                    R"({"a":[true,nul]})", kNodes + "/unknown"},
        SkippedCase{"BrokenNumber", OneNode(R"("unknown":1x)"), "1x", kNodes + "/unknown"},
        SkippedCase{"AtTheTop", WithTopMember(R"("unknown":[1 2])"), "[1 2]", "/unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadErrorsTest, WellFormedUnknownMembersAreSkipped) {
    // In the raw string the escape reaches the parser as six characters, so skipping has to get
    // past an escape as well as nested arrays, objects and null.
    EXPECT_NO_THROW(Parse(OneNode(R"("unknown":{"a":[1,2,{"b":null}],"c":"\u0041"})")));
    EXPECT_NO_THROW(Parse(WithTopMember(R"("unknown":[1,2])")));
}

// An action's type and payload may stand in any order and a repeated key counts
// by its last occurrence, whether payloads are kept as written or not.
struct ActionCase {
    const char* name;
    // The complete object written as the value of the node's action member, with its keys in the
    // order under test.
    std::string action;
    std::string expected;  // "Type payload", or "error: reason at pointer-below-action"
};

// Reduces a read to one line of text, so that successes and failures can be compared in the same
// way. A success gives the type and a telling part of the payload; a failure gives the reason and
// the pointer below the action.
std::string Outcome(const std::string& action, bool keepWrittenJson) {
    using namespace Stories::Logic::Settings;
    ReadOptions options;
    options.keepWrittenJson = keepWrittenJson;
    try {
        auto settings = ParseGameSettings(OneNode("\"action\":" + action), "test.json", options);
        // The first node of the first scene is the only one OneNode writes. The reference points
        // into settings, so everything returned from here is copied into a string first.
        const GameNodeActionData& read =
            *GraphOf(*settings).Scenes().First().second.Nodes().front().Action();
        std::string out(EnumText(read.Type()));
        if (const auto* dialog = read.Dialog()) {
            return out + " " + dialog->Character().Value();
        }
        if (const auto* name = read.InputName()) {
            return out + " " + *name;
        }
        // Reached when neither a dialog nor an input name was read. In the cases below that means
        // a null payload or none at all, both written as "Dialog -".
        return out + " -";
    } catch (const SchemeError& e) {
        std::string pointer = e.Pointer();
        const std::string prefix = kNodes + "/action";
        // A search from the end that may only match at position 0 is a test for a prefix. Cutting
        // it off leaves /type or /input_name; an error at the action itself leaves nothing, which
        // is why the MissingType text ends in "at " with a space.
        if (pointer.rfind(prefix, 0) == 0) {
            pointer = pointer.substr(prefix.size());
        }
        return "error: " + e.Reason() + " at " + pointer;
    }
}

class ActionKeyOrders : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ActionKeyOrders, ReadTheLastTypeAndItsLastPayload) {
    // The same text is expected in both modes, so keeping the written JSON must change neither
    // which occurrence counts nor where an error is placed.
    EXPECT_EQ(Outcome(GetParam().action, false), GetParam().expected);
    EXPECT_EQ(Outcome(GetParam().action, true), GetParam().expected);
}

// The character differs from the hero used in RepeatedPayloadLastWins, so the outcome shows which
// of the two dialogs was read.
const std::string kMiaDialog = R"({"character":"mia","phrase":{"k":"Neutral"}})";

// A value can be refused only once it is known to be the last of its key. The type Nope followed
// by InputName is fine, and so is an input_name of 5 followed by "hero", but "hero" followed by 5
// is an error although a good value was seen first. A dialog of 5 does no harm when the type is
// InputName. When type and payload are both broken, the type is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionKeyOrders,
    ::testing::Values(
        ActionCase{"TypeFirst", R"({"type":"Dialog","dialog":)" + kMiaDialog + "}", "Dialog mia"},
        ActionCase{"PayloadFirst", R"({"dialog":)" + kMiaDialog + R"(,"type":"Dialog"})",
                   "Dialog mia"},
        ActionCase{"RepeatedTypeLastWins",
                   R"({"type":"Narration","dialog":)" + kMiaDialog + R"(,"type":"Dialog"})",
                   "Dialog mia"},
        ActionCase{"RepeatedPayloadLastWins",
                   R"({"type":"Dialog","dialog":{"character":"hero","phrase":{}},"dialog":)" +
                       kMiaDialog + "}",
                   "Dialog mia"},
        ActionCase{"BrokenFirstTypeOverridden",
                   R"({"type":"Nope","input_name":"hero","type":"InputName"})", "InputName hero"},
        ActionCase{"BrokenFirstPayloadOverridden",
                   R"({"type":"InputName","input_name":5,"input_name":"hero"})", "InputName hero"},
        ActionCase{"BrokenPayloadAfterTheRead",
                   R"({"type":"InputName","input_name":"hero","input_name":5})",
                   "error: expected a string, found integer at /input_name"},
        ActionCase{"PayloadOfAnotherTypeIsNotRead",
                   R"({"type":"InputName","dialog":5,"input_name":"hero"})", "InputName hero"},
        ActionCase{"PayloadBeforeTypeRepeated",
                   R"({"input_name":1,"type":"InputName","input_name":"hero"})", "InputName hero"},
        ActionCase{"NullPayload", R"({"type":"Dialog","dialog":null})", "Dialog -"},
        ActionCase{"NoPayload", R"({"type":"Dialog"})", "Dialog -"},
        ActionCase{"BrokenType", R"({"type":"Nope","dialog":5})",
                   "error: \"Nope\" is no GameNodeActionType (one of Dialog, Customize, Narration, "
                   "Interactive, Minigame, Choices, InputName, FadeScreen) at /type"},
        ActionCase{"BrokenPayload", R"({"type":"InputName","input_name":5})",
                   "error: expected a string, found integer at /input_name"},
        ActionCase{"MissingType", R"({"dialog":)" + kMiaDialog + "}",
                   "error: the required key \"type\" is missing at "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadErrorsTest, AFileThatCannotBeReadIsNamed) {
    try {
        // Here there is no text to place an error in, so the source is the path as given and only
        // the reason is checked besides it.
        Stories::Logic::Settings::LoadGameSettings("/nonexistent/stories.json");
        FAIL();
    } catch (const SchemeError& e) {
        EXPECT_EQ(e.Source(), "/nonexistent/stories.json");
        EXPECT_EQ(e.Reason(), "the story document cannot be read");
    }
}

}  // namespace

namespace {

// Placing many pointers in one walk finds what placing each alone finds: escaped
// keys, array items, repeated and overlapping pointers, and pointers to nothing.
TEST(ReadErrorsTest, ManyPointersArePlacedAsEachAlone) {
    const std::string text =
        "{\"a\": {\"b/c\": [1, {\"d~e\": \"x\"}, [true]], \"f\": null},\n"
        " \"g\": [[], {}, \"\\u0041\"], \"\": 5}";
    // The empty pointer means the whole document, while "/" means the member whose key is empty.
    // Four pointers lead nowhere in different ways: /g/0/0 into an empty array, /missing to an
    // absent key, /a/b~1c/3 past the last of three items and /a/f/x below null. /a/b~1c is listed
    // twice, and several others run through it.
    const std::vector<std::string_view> pointers = {
        "",     "/a",     "/a/b~1c", "/a/b~1c/1/d~0e", "/a/b~1c/2/0", "/a/f",   "/g/2",
        "/g/1", "/g/0/0", "/a/b~1c", "/missing",       "/a/b~1c/3",   "/a/f/x", "/"};
    const std::vector<std::size_t> offsets = Stories::Scheme::FindPointerOffsets(text, pointers);
    ASSERT_EQ(offsets.size(), pointers.size());
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        const std::size_t alone = Stories::Scheme::FindPointerOffset(text, pointers[i]);
        EXPECT_EQ(offsets[i], alone) << pointers[i];
    }
    // Fixed points taken from the text itself, since the walk for many and the walk for one could
    // otherwise agree on a wrong place. The indexes 3, 13 and 10 refer to the list above and must
    // follow if it is reordered.
    EXPECT_EQ(offsets[3], text.find("\"x\""));
    EXPECT_EQ(offsets[13], text.find('5'));
    EXPECT_EQ(offsets[10], std::string::npos);

    const std::vector<std::size_t> some = {offsets[6], 0, offsets[3], offsets[6]};
    const auto positions = Stories::Scheme::PositionsOfOffsets(text, some);
    for (std::size_t i = 0; i < some.size(); ++i) {
        const auto alone = Stories::Scheme::PositionOfOffset(text, some[i]);
        EXPECT_EQ(positions[i].line, alone.line);
        EXPECT_EQ(positions[i].column, alone.column);
        EXPECT_EQ(positions[i].offset, some[i]);
    }
    EXPECT_EQ(positions[0].line, 2);
}

// Editors may write a UTF-8 byte-order mark at the start: the document reads as
// one without, and places are counted without it.
TEST(ReadErrorsTest, AByteOrderMarkReadsLikeNone) {
    const std::string document = OneNode("");
    auto plain = Parse(document);
    // The literal ends right after the mark because a hex escape takes in every hex digit that
    // follows. Document text written into the same literal could be swallowed by the last escape.
    auto marked = Parse("\xEF\xBB\xBF" + document);
    EXPECT_EQ(marked->StoriesData().Size(), plain->StoriesData().Size());
    SchemeError e = ReadError("\xEF\xBB\xBF" + ReadFixture("wrong_type.json"));
    EXPECT_EQ(e.Pointer(), "/stories/s/story/story/scenes/a/nodes/1/id");
    // The same numbers as for the fixture without the mark. An offset counted without the three
    // bytes but looked up in the text with them would land three columns early, at 15 instead of
    // 18.
    EXPECT_EQ(e.Line(), 7);
    EXPECT_EQ(e.Column(), 18);
    SchemeError syntax = ReadError("\xEF\xBB\xBF" + ReadFixture("broken_syntax.json"));
    EXPECT_EQ(syntax.Line(), 7);
    EXPECT_EQ(syntax.Column(), 46);
}

}  // namespace
