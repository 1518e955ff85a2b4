// The save file: its exact text, the reading rules, damaged files and backups.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/SaveFile.h"
#include "tests/logic/Support.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;
using LogicTesting::Fixture;
using LogicTesting::LogLines;
using LogicTesting::ReadText;
using LogicTesting::TempFolder;
using Stories::Configuration::Config;
using Stories::Logic::Settings::LookState;
namespace Data = Stories::Logic::Data;

// `extra` is pasted in just before the closing brace, so it has to bring its own leading comma, as
// in `, "predefinedName": "Tester"`. With `stateVersion` 1 the `{0}` in the path becomes 1, which
// gives the `save_1.json` that the loading tests look for.
Config TestConfig(const std::string& extra = "") {
    return Config::FromJson(R"({"statePath": "save_{0}.json", "stateVersion": 1,
        "maxBatchCommands": 3, "initResources": {"crystal": 10, "gold": 4})" +
                                extra + "}",
                            "test config");
}

// Text of a state built from the `initResources` of TestConfig. Gold is missing because just the
// first entry, crystal 10, reaches the save, and `boughtItems` is an empty list where the other
// unset parts are null.
const char* kFresh =
    R"({"name":null,"resources":{"crystal":10},"stories":null,"looks":null,"skins":null,)"
    R"("boughtItems":[],"bounties":null,"lastscreenson":null})";

TEST(SaveFileText, WritesTheFormatByteForByte) {
    StaticGameState state;
    // Quotes inside the name need escaping and its Cyrillic letters take two bytes each in UTF-8,
    // so the byte comparison covers both.
    state.SetName("Анна \"Аня\"");
    ResourceMap balance;
    balance.Append(Data::ResourceId("crystal"), 5);
    balance.Append(Data::ResourceId("gold"), 9);  // only the first entry is written
    state.SetResources(std::make_shared<ResourceMap>(balance));
    auto stories = std::make_shared<StoryNodeMap>();
    stories->Append("main", std::string("n12"));
    stories->Append("side", std::nullopt);
    // No node and an empty node are different values: `side` has none, `third` has an empty text.
    // The read-back test below checks that they stay apart.
    stories->Append("third", std::string());
    state.SetStories(stories);
    auto looks = std::make_shared<LookMap>();
    // A `{}` argument leaves that part of the look undefined, so this look mixes set and undefined
    // parts, while `friend` has none set.
    looks->Append("hero", LookState(Data::BodyColorId("body_1"), Data::HairId("hair_2"), {}, {},
                                    Data::EmotionCircleId("circle_1"), {}));
    looks->Append("friend", LookState());
    state.SetLooks(looks);
    state.SetBoughtItems(std::make_shared<ItemList>(ItemList{"circle_1"}));
    auto bounties = std::make_shared<StoryFlagMap>();
    bounties->Append("main", true);
    state.SetBountyTaken(bounties);
    auto last = std::make_shared<StoryFlagMap>();
    last->Append("main", false);
    last->Append("side", true);
    state.SetLastScreenOn(last);

    EXPECT_EQ(state.Serialize(), Fixture("save_full.json"));
    // Serializing through `State()` and through the wrapper has to give the same text.
    EXPECT_EQ(state.State().Serialize(), state.Serialize());
}

TEST(SaveFileText, FreshStateFromInitResources) {
    auto state = NewState(TestConfig());
    EXPECT_EQ(state->Serialize(), kFresh);
    EXPECT_FALSE(state->Name());
    ASSERT_TRUE(state->BoughtItems());
    EXPECT_TRUE(state->BoughtItems()->empty());
    // Two resources are configured but one is kept, so the balance in memory already matches what
    // the save text shows.
    ASSERT_EQ(state->Resources()->Size(), 1u);
}

TEST(SaveFileRead, FullFileReadsBackToTheSameBytes) {
    std::string text = Fixture("save_full.json");
    auto state = ParseState(text, "save_full.json");
    // Comparing the rewritten text with the input catches a part that reading loses, reorders or
    // changes, without checking the parts one by one.
    EXPECT_EQ(state->Serialize(), text);
    EXPECT_EQ(state->Name(), "Анна \"Аня\"");
    EXPECT_FALSE(state->Stories()->At("side"));
    EXPECT_EQ(state->Stories()->At("third"), std::string());
    EXPECT_TRUE(state->Looks()->At("hero").HairColor().IsUndefined());
}

TEST(SaveFileRead, AByteOrderMarkReadsLikeNone) {
    std::string text = Fixture("save_full.json");
    auto state = ParseState("\xEF\xBB\xBF" + text, "save_full.json");
    EXPECT_EQ(state->Serialize(), text);
    try {
        // The mark takes up no column: the `5` is the 29th character after it, and the message
        // says 29.
        ParseState("\xEF\xBB\xBF{\"resources\":{\"c\":1},\"name\":5}", "state.json");
        FAIL();
    } catch (const SaveFileError& e) {
        EXPECT_STREQ(e.what(),
                     "state.json:1:29: expected a text or null, found a number (at /name)");
    }
}

// Unknown keys skipped, later keys win, the first "resources" (and its first
// member) only, absent keys without a value, the later of "looks"/"skins".
TEST(SaveFileRead, FirstEntryAndLaterKeyRules) {
    auto state = ParseState(Fixture("save_loose.json"), "save_loose.json");
    EXPECT_EQ(
        state->Serialize(),
        R"({"name":"Second","resources":{"crystal":7},"stories":{"main":"n2"},)"
        R"("looks":{"hero":{"bodyColor":null,"hair":"hair_9","hairColor":null,"eyeColor":null,)"
        R"("emotionCircle":null,"frame":null}},"skins":{"hero":{"bodyColor":null,)"
        R"("hair":"hair_9","hairColor":null,"eyeColor":null,"emotionCircle":null,)"
        R"("frame":null}},"boughtItems":null,"bounties":null,"lastscreenson":null})");
    EXPECT_EQ(state->Resources()->Size(), 1u);
    // An absent `boughtItems` stays without a value and is written as null, unlike in a fresh
    // state, where it is an empty list.
    EXPECT_FALSE(state->BoughtItems());
}

TEST(SaveFileRead, SkinsAfterLooksWins) {
    auto state = ParseState(
        R"({"resources":{"c":1},"looks":{"a":{"hair":"h1"}},"skins":{"b":{"hair":"h2"}}})", "s");
    // The later map replaces the earlier one whole instead of being merged into it, so character
    // `a` is gone.
    EXPECT_FALSE(state->Looks()->Contains("a"));
    EXPECT_EQ(state->Looks()->At("b").Hair().Value(), "h2");
    EXPECT_EQ(state->Looks(), state->Skins());
}

TEST(SaveFileRead, SetsObservablesWithoutTouchingOthers) {
    auto state = ParseState(R"({"resources":{"c":1},"name":"N"})", "s");
    int notified = 0;
    // Subscribing does not call the handler by itself: the count is still 0 after the first
    // SetName, which repeats the name that was read.
    auto subscription = state->State().Name.SubscribeChanges([&](const auto&) { ++notified; });
    state->SetName("N");  // same value: nobody is told
    EXPECT_EQ(notified, 0);
    state->SetName("M");
    EXPECT_EQ(notified, 1);
}

// One damaged save and the full error text it must give. `name` becomes the suffix of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct BadSave {
    const char* name;
    const char* text;
    const char* message;
};

// GoogleTest finds this by argument type and uses it to show the parameter. Without it the struct
// would be printed as raw bytes, here mere pointer values.
void PrintTo(const BadSave& c, std::ostream* out) {
    *out << c.text;
}

class SaveFileRejects : public ::testing::TestWithParam<BadSave> {};

// The whole message is compared, so a change of wording, position or path fails the test. An
// exception of another type is not caught here and fails it too.
TEST_P(SaveFileRejects, WithAMessageNamingThePlace) {
    try {
        ParseState(GetParam().text, "state.json");
        FAIL() << "loaded " << GetParam().text;
    } catch (const SaveFileError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Positions are line:column, both counted from 1, and point at the offending value rather than its
// key. In `Truncated` the second line has 17 characters, so the missing value is reported at 2:18.
// A missing key has no value to point at, so `NoResources` reports 1:1 and no path. 4294967296 is
// 2 to the power 32 and would wrap to 0 in a 32-bit integer, so `AmountOutOfRange` shows that it
// is refused instead of cut down.
INSTANTIATE_TEST_SUITE_P(
    SaveFile, SaveFileRejects,
    ::testing::Values(
        BadSave{"Truncated", "{\"name\":\"A\",\n\"resources\":{\"c\":",
                "state.json:2:18: not valid JSON: unexpected end of the document"},
        BadSave{"NotAnObject", "[1]", "state.json:1:1: not a JSON object"},
        BadSave{"ResourcesNull", R"({"resources":null})",
                "state.json:1:14: \"resources\" is null (at /resources)"},
        BadSave{"ResourcesEmpty", R"({"name":"A","resources":{}})",
                "state.json:1:25: \"resources\" is empty (at /resources)"},
        BadSave{"NoResources", R"({"name":"A"})",
                "state.json:1:1: no \"resources\": the crystal balance is missing"},
        BadSave{"AmountNotWhole", R"({"resources":{"c":1.5}})",
                "state.json:1:19: expected a whole number, found a number (at /resources/c)"},
        BadSave{"NameNumber", R"({"resources":{"c":1},"name":5})",
                "state.json:1:29: expected a text or null, found a number (at /name)"},
        BadSave{"NodeNumber", R"({"resources":{"c":1},"stories":{"main":3}})",
                "state.json:1:40: expected a text or null, found a number (at /stories/main)"},
        BadSave{"LookPartBool", R"({"resources":{"c":1},"looks":{"hero":{"hair":true}}})",
                "state.json:1:46: expected a text or null, found a bool (at /looks/hero/hair)"},
        BadSave{"ItemNumber", R"({"resources":{"c":1},"boughtItems":["a",2]})",
                "state.json:1:41: expected a text, found a number (at /boughtItems/1)"},
        BadSave{"BountyText", R"({"resources":{"c":1},"bounties":{"main":"yes"}})",
                "state.json:1:41: expected true or false, found a text (at /bounties/main)"},
        BadSave{"AmountOutOfRange", R"({"resources":{"c":4294967296}})",
                "state.json:1:19: the number 4294967296 is out of range (-2147483648 to "
                "2147483647) (at /resources/c)"},
        BadSave{"StoriesArray", R"({"resources":{"c":1},"stories":[]})",
                "state.json:1:32: expected an object or null, found an array (at /stories)"}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so folder, configuration and log start out empty
// or unchanged. `dir` has to be declared before `file` and `backup`, whose initializers read its
// path.
class SaveFileLoad : public ::testing::Test {
protected:
    TempFolder dir;
    Config config = TestConfig();
    fs::path file = dir.path / "save_1.json";
    fs::path backup = dir.path / "save_1.json.bak";
    LogLines log;

    // Returns the text of a save and writes nothing. The balance of 3 differs from the configured
    // 10, so such a state cannot be taken for a fresh one.
    std::string Saved(const std::string& name) {
        StaticGameState state;
        state.SetName(name);
        ResourceMap balance;
        balance.Append(Data::ResourceId("crystal"), 3);
        state.SetFirstResource(balance);
        return state.Serialize();
    }
};

// A missing file is a normal first start, not damage: nothing is logged as an error, and loading
// alone creates no file.
TEST_F(SaveFileLoad, FirstStartIsFreshAndWritesNothing) {
    auto loaded = LoadState(config, dir.path);
    EXPECT_EQ(loaded.origin, StateOrigin::Fresh);
    EXPECT_EQ(loaded.state->Serialize(), kFresh);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SaveFileLoad, WriteKeepsThePreviousFileAsBackup) {
    auto first = ParseState(Saved("A"), "a");
    WriteStateFile(*first, file);
    // The first write has no earlier file to keep, so a backup appears with the second write at
    // the soonest.
    EXPECT_FALSE(fs::exists(backup));
    auto second = ParseState(Saved("B"), "b");
    WriteStateFile(*second, file);
    EXPECT_EQ(ReadText(file), Saved("B"));
    EXPECT_EQ(ReadText(backup), Saved("A"));
    EXPECT_EQ(LoadState(config, dir.path).state->Name(), "B");
}

TEST_F(SaveFileLoad, DamagedFileIsKeptAsideAndTheBackupLoaded) {
    // The text breaks off inside a string after 13 characters, which is why the log line below
    // reports column 14.
    Engine::WriteFileAtomically(file, "{\"name\":\"torn");
    Engine::WriteFileAtomically(backup, Saved("Backup"));
    auto loaded = LoadState(config, dir.path);
    EXPECT_EQ(loaded.origin, StateOrigin::Backup);
    EXPECT_EQ(loaded.state->Name(), "Backup");
    // The rest of the name after the prefix is not fixed here, so the file is looked up by its
    // beginning.
    auto aside = dir.FilesStartingWith("save_1.json.broken-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadText(dir.path / aside[0]), "{\"name\":\"torn");
    // The damaged file is moved away, not copied, and the backup is not put in its place: until
    // the next write the backup is the one loadable save.
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "Save file " + file.string() + " is damaged and was kept as " +
                                   (dir.path / aside[0]).string() + ": " + file.string() +
                                   ":1:14: not valid JSON: unterminated string");

    // The next start (before any write) finds the backup again instead of a
    // fresh game.
    EXPECT_EQ(LoadState(config, dir.path).state->Name(), "Backup");
}

// The JSON is valid, yet a save without a balance counts as damaged and is kept aside like a torn
// one.
TEST_F(SaveFileLoad, NoUsableBalanceAndNoBackupStartsFresh) {
    Engine::WriteFileAtomically(file, R"({"name":"A","resources":{}})");
    auto loaded = LoadState(config, dir.path);
    EXPECT_EQ(loaded.origin, StateOrigin::Fresh);
    EXPECT_EQ(loaded.state->Serialize(), kFresh);
    EXPECT_EQ(dir.FilesStartingWith("save_1.json.broken-").size(), 1u);
    auto errors = log.Errors();
    // One error tells why the file was refused, the second that the game starts over. When a
    // backup can be loaded, as in the test above, the second one is not logged.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"resources\" is empty"), std::string::npos);
    EXPECT_EQ(errors[1], "Save file " + file.string() +
                             ": no sound save or backup, starting from a fresh state");
}

TEST_F(SaveFileLoad, DamagedBackupIsKeptAsideToo) {
    Engine::WriteFileAtomically(file, "not json");
    Engine::WriteFileAtomically(backup, "[]");
    auto loaded = LoadState(config, dir.path);
    EXPECT_EQ(loaded.origin, StateOrigin::Fresh);
    EXPECT_EQ(dir.FilesStartingWith("save_1.json.broken-").size(), 1u);
    EXPECT_EQ(dir.FilesStartingWith("save_1.json.bak.broken-").size(), 1u);
    // Two files are set aside and the game starts fresh, which accounts for three errors.
    EXPECT_EQ(log.Errors().size(), 3u);
}

TEST_F(SaveFileLoad, LeftoverTemporariesAreRemoved) {
    WriteStateFile(*ParseState(Saved("A"), "a"), file);
    // Temporary names are the save's or the backup's own name followed by `.tmp-` and a suffix.
    // Loading matches them by that beginning, so the one belonging to `other.json` has to survive.
    Engine::WriteFileAtomically(dir.path / "save_1.json.tmp-123", "partial");
    Engine::WriteFileAtomically(dir.path / "save_1.json.bak.tmp-77", "partial");
    Engine::WriteFileAtomically(dir.path / "other.json.tmp-1", "not ours");
    EXPECT_EQ(LoadState(config, dir.path).state->Name(), "A");
    EXPECT_TRUE(dir.FilesStartingWith("save_1.json.tmp-").empty());
    EXPECT_TRUE(dir.FilesStartingWith("save_1.json.bak.tmp-").empty());
    EXPECT_EQ(dir.FilesStartingWith("other.json.tmp-").size(), 1u);
}

TEST_F(SaveFileLoad, StateVersionNamesTheFile) {
    WriteStateFile(*ParseState(Saved("Old"), "a"), file);
    // Raising the version changes the file name from `save_1.json` to `save_2.json`. The old file
    // is neither read nor removed, so going back to version 1 below finds it again.
    config.AppendConfig(R"({"stateVersion": 2})");
    auto fresh = LoadState(config, dir.path);
    EXPECT_EQ(fresh.origin, StateOrigin::Fresh);
    EXPECT_EQ(StateFilePath(config, dir.path), dir.path / "save_2.json");
    config.AppendConfig(R"({"stateVersion": 1})");
    EXPECT_EQ(LoadState(config, dir.path).state->Name(), "Old");
}

TEST_F(SaveFileLoad, PredefinedNameReplacesTheSavedOne) {
    WriteStateFile(*ParseState(Saved("Saved"), "a"), file);
    auto loaded = LoadState(config, dir.path);
    OverrideState(*loaded.state, config);
    // Without a `predefinedName` in the configuration the override leaves the saved name alone.
    EXPECT_EQ(loaded.state->Name(), "Saved");
    Config named = TestConfig(R"(, "predefinedName": "Tester")");
    OverrideState(*loaded.state, named);
    EXPECT_EQ(loaded.state->Name(), "Tester");
}

TEST_F(SaveFileLoad, FailedWriteLeavesTheOldFile) {
    WriteStateFile(*ParseState(Saved("A"), "a"), file);
    // A path below a regular file cannot be created, whatever rights the test runs with, so the
    // write fails reliably even for a privileged user.
    fs::path blocked = dir.path / "blocked";
    Engine::WriteFileAtomically(blocked, "a file, not a folder");
    EXPECT_THROW(WriteStateFile(*ParseState(Saved("B"), "b"), blocked / "save.json"),
                 std::runtime_error);
    EXPECT_EQ(ReadText(file), Saved("A"));
}

}  // namespace
