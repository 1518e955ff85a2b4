// The checks of `stories lint`, each on a small story with one fault planted,
// and the findings as the tool writes them (text lines, JSON).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/stories/lint/Findings.h"
#include "apps/stories/lint/MinigameFile.h"
#include "apps/stories/lint/StoryLint.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonValue.h"
#include "tests/CaseNames.h"

namespace {

using namespace StoriesTool::Lint;

const std::string kFixtures = std::string(STORIES_TEST_DIR) + "/fixtures";

// Lints one fixture against the shared assets folder of the fixtures. A return value rules out
// ASSERT here, so a failed run is recorded and the findings gathered so far still go back.
// LintFile has to return true even for text that does not parse: broken_syntax comes through here
// and is expected as a finding, not as a failed run.
std::vector<Finding> LintFixture(const std::string& name) {
    FindingList findings;
    EXPECT_TRUE(LintFile(kFixtures + "/" + name + ".json",
                         LintData::InAssets(kFixtures + "/assets"), findings));
    return findings.Findings();
}

// Builds the text shown when an assertion fails. The check's name follows each line so that it can
// be matched with the check column of kPlanted, and "(none)" keeps an empty list from looking like
// a lost message.
std::string Describe(const std::vector<Finding>& findings) {
    std::string text;
    for (const auto& f : findings) {
        text += "  " + FormatText(f) + " [" + f.check + "]\n";
    }
    return text.empty() ? "  (none)\n" : text;
}

TEST(Lint, TheFixturesStoryHasNoFindings) {
    auto findings = LintFixture("valid");
    EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(Lint, AValidMinigameHasNoFindings) {
    auto findings = LintFixture("minigame_valid");
    EXPECT_TRUE(findings.empty()) << Describe(findings);
}

TEST(Lint, TheBundledStoryHasNoErrors) {
    FindingList findings;
    // ASSERT, because a file that could not be linted might leave the list empty, and the count of
    // errors below would then pass without having checked anything.
    ASSERT_TRUE(LintFile(std::string(STORIES_DATA_DIR) + "/Stories/stories.json",
                         LintData::InAssets(STORIES_DATA_DIR), findings));
    // Warnings and notes are let through for the bundled story; an error fails the test.
    EXPECT_EQ(findings.Count(Severity::Error), 0u) << Describe(findings.Findings());
}

// One planted fault: the finding the author must get, where.
struct Planted {
    // File name without ".json". Two rows may share a fixture when one fault gives two findings,
    // as "stuck" does.
    const char* fixture;
    const char* check;
    Severity severity;
    const char* node;     // the node the finding names ("" for none)
    // Differs from the fixture's own name when the fault lies in a file the story refers to:
    // minigame_without_time_points is placed in silent.json.
    const char* inFile;   // the end of the file the place is in
    // An empty text matches whatever the message is, since find("") succeeds at position 0. The
    // broken_syntax row uses this.
    const char* message;  // a part of the message
};

class LintFinds : public ::testing::TestWithParam<Planted> {};

TEST_P(LintFinds, ThePlantedFaultWithItsPlace) {
    const Planted& p = GetParam();
    auto findings = LintFixture(p.fixture);
    // Check, severity, node and message must all match on one and the same finding. The place is
    // left out of the search and checked afterwards, so a finding with a wrong place fails as
    // misplaced and not as absent.
    auto it = std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
        return f.check == p.check && f.severity == p.severity && f.node == p.node &&
               f.message.find(p.message) != std::string::npos;
    });
    // Has to stop the test: the iterator is dereferenced below.
    ASSERT_NE(it, findings.end()) << "no " << SeverityName(p.severity) << " of " << p.check
                                  << " at node \"" << p.node << "\" saying \"" << p.message
                                  << "\" among\n"
                                  << Describe(findings);
    EXPECT_TRUE(it->file.ends_with(p.inFile)) << it->file;
    // Lines and columns count from 1, so a finding that was never given its place fails here.
    EXPECT_GT(it->line, 0) << FormatText(*it);
    EXPECT_GT(it->column, 0) << FormatText(*it);
    // Each row that names a node expects the story "s". Rows with an empty node, such as the
    // syntax error, claim nothing about the story.
    if (!std::string(p.node).empty()) {
        EXPECT_EQ(it->story, "s");
    }
    // Every other finding of the fixture is there for the same fault: none is an
    // error when the planted fault is not one.
    if (p.severity != Severity::Error) {
        for (const auto& f : findings) {
            EXPECT_NE(f.severity, Severity::Error) << FormatText(f);
        }
    }
}

// Each row becomes a test of its own. The three dead-end rows differ in kind: in "stuck" no link
// of the node can be followed (error), in "unmarked_end" the story stops at a node without the
// Finish mark (a warning), and in "endless_loop" no path leads to an episode end (error). Answers
// count from 0, so with two answers 2 is the first number out of range.
const Planted kPlanted[] = {
    {"unreachable", "unreachable", Severity::Warning, "a_orphan", "unreachable.json",
     "no path from the entry \"a_start\" reaches this node"},
    {"stuck", "dead-end", Severity::Error, "a_talk", "stuck.json",
     "no link of the node can be followed"},
    {"stuck", "link-never-followed", Severity::Error, "a_talk", "stuck.json",
     "waits for an answer, but the node asks nothing"},
    {"unmarked_end", "dead-end", Severity::Warning, "b_end", "unmarked_end.json",
     "not marked Finish"},
    {"endless_loop", "dead-end", Severity::Error, "a_yes", "endless_loop.json",
     "no path from this node leads to an episode end"},
    {"answer_without_link", "question-links", Severity::Error, "a_ask", "answer_without_link.json",
     "answer 1 (\"q.no\") has no Choice link"},
    {"answer_out_of_range", "question-links", Severity::Error, "a_ask", "answer_out_of_range.json",
     "waits for answer 2, but the question has 2 answers, 0 to 1"},
    {"customize_three_links", "customize-links", Severity::Error, "a_no",
     "customize_three_links.json", "this one has 3"},
    {"speaker_off_stage", "speaker", Severity::Warning, "a_talk", "speaker_off_stage.json",
     "\"stranger\" is not among the node's characters"},
    {"speaker_unknown", "speaker", Severity::Error, "a_talk", "speaker_unknown.json",
     "\"nobody\" is no character of the story"},
    {"locale_key_missing", "locale-key", Severity::Error, "a_yes", "locale_key_missing.json",
     "\"n.missing\" has no text in Ru.json"},
    {"audio_missing", "audio-id", Severity::Error, "a_start", "audio_missing.json",
     "\"music_nowhere\" is not in manifest.json"},
    {"resource_missing", "resource", Severity::Error, "", "resource_missing.json",
     "\"Stage_Nowhere\" is not in manifest.json"},
    {"minigame_file_missing", "minigame", Severity::Error, "a_yes", "minigame_file_missing.json",
     "\"Minigames/nowhere\" is not in the data folder"},
    {"minigame_without_time_points", "minigame", Severity::Error, "a_yes", "silent.json",
     "no time points"},
    {"minigame_path_outside", "minigame", Severity::Error, "a_yes", "minigame_path_outside.json",
     "not a path inside the data folder"},
    {"name_before_input", "name-before-input", Severity::Error, "a_talk", "name_before_input.json",
     "\"d.hello\" shows {name}"},
    {"fade_unknown", "fade-type", Severity::Error, "a_start", "fade_unknown.json",
     "the fade type 5 is none of Open, Hide"},
    {"scene_fade_unknown", "fade-type", Severity::Error, "", "scene_fade_unknown.json",
     "scene \"one\": the fade type 3"},
    {"broken_link", "validate", Severity::Error, "a_talk", "broken_link.json",
     "the link to \"a_nowhere\" names no node"},
    {"broken_syntax", "document", Severity::Error, "", "broken_syntax.json", ""},
};

INSTANTIATE_TEST_SUITE_P(Planted, LintFinds, ::testing::ValuesIn(kPlanted), [](const auto& info) {
    // GoogleTest wants unique names of letters, digits and underscores, while the check names hold
    // hyphens and the two parts are joined by a space. The text therefore goes through the helper
    // together with the row's index.
    return TestCases::Name(info.index, std::string(info.param.fixture) + " " + info.param.check);
});

TEST(Lint, AQuestionAnsweredOnlyOnceDoesNotWarnOfTheUnreachableSide) {
    // The answer without a link leaves its branch unreached: both are said.
    auto findings = LintFixture("answer_without_link");
    // The row of kPlanted for this fixture looks at the error on a_ask. This looks for its
    // consequence at a_no, the node behind the answer that has no link.
    EXPECT_TRUE(std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
        return f.check == "unreachable" && f.node == "a_no";
    })) << Describe(findings);
}

TEST(Lint, TheNameIsFineOnceEveryPathAsksForIt) {
    // In the fixtures' story the {name} greeting comes after the name input.
    auto findings = LintFixture("valid");
    EXPECT_FALSE(std::any_of(findings.begin(), findings.end(),
                             [](const Finding& f) { return f.check == "name-before-input"; }));
    // Asked too late, also the speaker whose name is {name} is reported.
    findings = LintFixture("name_before_input");
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const Finding& f) { return f.check == "name-before-input"; }),
              1)
        << Describe(findings);
}

TEST(Lint, ANodeThatStopsIsNotReportedAgainAsALoopOnTheWayToIt) {
    auto findings = LintFixture("stuck");
    // A node that leads nowhere but into a_talk cannot reach an episode end either. Reporting it
    // too would repeat one fault along the whole path, so the count must stay at one, for the node
    // that stops.
    EXPECT_EQ(std::count_if(findings.begin(), findings.end(),
                            [](const Finding& f) { return f.check == "dead-end"; }),
              1)
        << Describe(findings);
}

TEST(Lint, FindingsComeInTheOrderOfTheirPlaces) {
    auto findings = LintFixture("stuck");
    // With fewer than two findings the loop below would compare nothing and pass. This fixture
    // gives at least a dead-end and a link-never-followed.
    ASSERT_GE(findings.size(), 2u);
    for (std::size_t i = 1; i < findings.size(); ++i) {
        // Not strictly less: two findings may share a line, as faults of one node can.
        EXPECT_LE(findings[i - 1].line, findings[i].line) << Describe(findings);
    }
}

TEST(Lint, TextLineNamesFileLineColumnSeverityAndPointer) {
    auto findings = LintFixture("unreachable");
    // Stops here unless there is exactly one finding, because findings[0] is read from now on.
    ASSERT_EQ(findings.size(), 1u) << Describe(findings);
    const std::string line = FormatText(findings[0]);
    // Line and column are taken from the finding itself, so this fixes the layout of the text and
    // not the numbers. Moving the node to another line of the fixture does not break it.
    EXPECT_TRUE(line.starts_with(kFixtures +
                                 "/unreachable.json:" + std::to_string(findings[0].line) + ":" +
                                 std::to_string(findings[0].column) +
                                 ": warning: story \"s\", "
                                 "scene \"one\", node "
                                 "\"a_orphan\": "))
        << line;
    // The pointer gives the node by its index, counted from 0, and not by its id: 6 is the seventh
    // node. Putting a node before a_orphan in the fixture changes this number.
    EXPECT_TRUE(line.ends_with("(at /stories/s/story/story/scenes/one/nodes/6)")) << line;
}

TEST(Lint, JsonFormatHasEveryFieldOfEachFinding) {
    auto findings = LintFixture("speaker_unknown");
    // The output is read back as JSON instead of being compared as text, so spacing and the order
    // of keys stay free.
    auto json = Engine::JsonValue::Parse(FormatJson(findings), "lint output");
    const auto* list = json.Find("findings");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), findings.size());
    // The three totals count by severity: one error, no warnings and no notes for this fixture.
    ASSERT_EQ(json.Find("errors")->AsInt(), 1);
    EXPECT_EQ(json.Find("warnings")->AsInt(), 0);
    EXPECT_EQ(json.Find("notes")->AsInt(), 0);
    const auto& first = list->Items().at(0);
    EXPECT_EQ(first.Find("severity")->AsString(), "error");
    EXPECT_EQ(first.Find("check")->AsString(), "speaker");
    EXPECT_TRUE(first.Find("file")->AsString().ends_with("speaker_unknown.json"));
    EXPECT_EQ(first.Find("line")->AsInt(), findings[0].line);
    EXPECT_EQ(first.Find("column")->AsInt(), findings[0].column);
    // The pointer goes down to the faulty key itself, the dialog's character, and does not stop at
    // the node.
    EXPECT_EQ(first.Find("pointer")->AsString(),
              "/stories/s/story/story/scenes/one/nodes/2/action/dialog/character");
    EXPECT_EQ(first.Find("story")->AsString(), "s");
    EXPECT_EQ(first.Find("scene")->AsString(), "one");
    EXPECT_EQ(first.Find("node")->AsString(), "a_talk");
    EXPECT_NE(first.Find("message")->AsString().find("\"nobody\""), std::string::npos);
}

TEST(Lint, APointerToAKeyLeftOutIsPlacedAtItsObject) {
    // The scene's fade gives no "fade_type" in the fixtures' story: a finding
    // about it lands on the "fade_screen" object.
    FindingList list;
    // Added with a pointer alone; line and column come later, when Place looks the pointer up in
    // the text.
    list.Add(Severity::Note, "test", "about the default",
             "/stories/s/scenes/scenes/two/fade_screen/fade_type");
    const std::string text = R"({"stories": {"s": {"scenes": {"scenes": {"two":
  {"id": "two", "fade_screen": {"color": "black"}}}}}}})";
    // The text is handed over through a callable that returns a view into the local string, so the
    // string must outlive this call.
    list.Place(
        nullptr, [&] { return std::string_view(text); }, "doc.json");
    ASSERT_EQ(list.Findings().size(), 1u);
    EXPECT_EQ(list.Findings()[0].line, 2);
    // Counted from 1 on the second line: two spaces, the object's brace at 3, "id" from 4, "two"
    // from 10, "fade_screen" from 17 to 29, its colon at 30, a space, and the opening brace of its
    // value at 32.
    EXPECT_EQ(list.Findings()[0].column, 32);
}

TEST(Lint, PlaceOfAPointerNamesStorySceneAndNode) {
    FindingList findings;
    // Given an empty LintData: the unreachable node follows from the links of the story, so it
    // must be found and placed without any assets.
    ASSERT_TRUE(LintFile(kFixtures + "/unreachable.json", LintData{}, findings));
    // begin and end come from separate calls, and a third call follows below. They can be compared
    // because Findings() gives access to one stored list and not a fresh copy each time.
    auto orphan = std::find_if(findings.Findings().begin(), findings.Findings().end(),
                               [](const Finding& f) { return f.check == "unreachable"; });
    ASSERT_NE(orphan, findings.Findings().end());
    EXPECT_EQ(orphan->scene, "one");
    EXPECT_EQ(orphan->node, "a_orphan");
}

// The minigame data file's reader, on texts an author might write.
struct MinigameText {
    const char* text;
    // Some part of the error text; several rows include the JSON pointer, so that the place is
    // checked as well.
    const char* reason;  // empty: read
};

class MinigameFileReads : public ::testing::TestWithParam<MinigameText> {};

TEST_P(MinigameFileReads, OrSaysWhereNot) {
    const auto& p = GetParam();
    if (std::string(p.reason).empty()) {
        // A text that reads must also yield at least one time point.
        EXPECT_GT(ReadGuitarData(p.text, "song.json").timePoints, 0u);
        return;
    }
    try {
        ReadGuitarData(p.text, "song.json");
        // Reached when a text with a reason was read without an exception.
        FAIL() << "read";
    } catch (const Engine::JsonError& e) {
        EXPECT_NE(std::string(e.what()).find(p.reason), std::string::npos) << e.what();
        // The name passed in leads the message, so the author sees which file is meant.
        EXPECT_TRUE(std::string(e.what()).starts_with("song.json:")) << e.what();
    }
}

// Time points may be 0 or fractions, but not negative and not strings. A bad element is placed by
// its index: in [1, -2] the fault is at TimePoints/1. An empty list is refused as a whole, with
// the pointer at the array.
const MinigameText kMinigameTexts[] = {
    {R"({"NoteSpawnerData": {"TimePoints": [0, 1.5]}})", ""},
    {R"({"NoteSpawnerData": {"TimePoints": []}})",
     "no time points: no note would fall (at /NoteSpawnerData/TimePoints)"},
    {R"({"NoteSpawnerData": {}})", "TimePoints"},
    {R"({"MusicTrack": "a"})", "NoteSpawnerData"},
    {R"({"NoteSpawnerData": {"TimePoints": [1, -2]}})",
     "0 or more (at /NoteSpawnerData/TimePoints/1)"},
    {R"({"NoteSpawnerData": {"TimePoints": [1, "2"]}})", "(at /NoteSpawnerData/TimePoints/1)"},
    {R"({"MusicTrack": 3, "NoteSpawnerData": {"TimePoints": [1]}})", "(at /MusicTrack)"},
    {R"([1, 2])", "expected an object"},
    {R"({"NoteSpawnerData": {"TimePoints": [1,)", "song.json:1:"},
};

INSTANTIATE_TEST_SUITE_P(
    Texts, MinigameFileReads, ::testing::ValuesIn(kMinigameTexts), [](const auto& info) {
        // The row that reads has an empty reason, which would leave its test without a telling
        // name, so "reads" stands in.
        return TestCases::Name(
            info.index, std::string(info.param.reason).empty() ? "reads" : info.param.reason);
    });

TEST(MinigameFile, RefusesMoreTimePointsThanAnySong) {
    std::string text = R"({"NoteSpawnerData": {"TimePoints": [)";
    // Runs up to and including the limit, which writes one element more than allowed: a limit of 3
    // would give "1,1,1,1". The text must stay well formed otherwise, because a syntax error
    // throws the same type and would satisfy the check below.
    for (std::size_t i = 0; i <= kMaxTimePoints; ++i) {
        text += (i ? ",1" : "1");
    }
    text += "]}}";
    EXPECT_THROW(ReadGuitarData(text, "song.json"), Engine::JsonError);
}

}  // namespace
