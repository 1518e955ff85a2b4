/*
 * Checks how a Config is filled from JSON text and then amended by a second, smaller document.
 * Config::FromJson builds the object, AppendConfig lays further members over it, and LoadConfig
 * joins the two by reading AppendConfig.json from a folder. Conversion errors surface as
 * ConfigError with source, line, column and member path, whereas a refused save path or a stopped
 * append file is logged and loading goes on. The parameterised suites feed one table row at a time
 * through the same steps, and ErrorLog captures what was logged meanwhile.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/Config.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "scheme/StoryScheme.h"
#include "tests/CaseNames.h"

namespace fs = std::filesystem;
using StatisticsVesk::SDKType;
using Stories::Configuration::Config;
using Stories::Configuration::ConfigError;
using Stories::Configuration::PlainObject;
using Stories::Configuration::PlainValue;
using Stories::Logic::Settings::GameNodeFlags;

namespace {

// Collects the error lines logged while it lives.
class ErrorLog {
public:
    // The callback writes through this, so the object has to stay where it was built. The vector
    // is declared before the subscription, so it exists before the first line can arrive and is
    // destroyed after listening has ended.
    ErrorLog()
        : _subscription(
              Engine::Log::Listen([this](Engine::LogLevel level, const std::string& line) {
                  // Lower levels are dropped, so the tests can demand an exact number of lines
                  // without being upset by warnings or information messages.
                  if (level == Engine::LogLevel::Error) {
                      lines.push_back(line);
                  }
              })) {}
    std::vector<std::string> lines;

private:
    Engine::Subscription _subscription;
};

// A scratch folder that lasts as long as the object. The process id keeps parallel test processes
// apart and the counter keeps folders within one process apart; the first one in process 812 ends
// in "-812-1".
class TempFolder {
public:
    TempFolder() {
        path = fs::temp_directory_path() /
               ("stories-config-" + std::to_string(::getpid()) + "-" + std::to_string(++_count));
        // A process id can be used again, so a folder left by an earlier run that was cut short
        // may have the same name. Its old append file would otherwise be read as part of this
        // test.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;

private:
    static inline int _count = 0;
};

// Nearly every value here differs from the empty value its member would have had, so a key that is
// not applied shows up. Whole and fractional numbers are mixed for float members (600 and 300.5),
// and the last member is an object under a key that no setter knows, which has to be skipped.
const char* kFullDocument = R"({
  "statePath": "saves/state_{0}.json",
  "stateVersion": 7,
  "gameSettingsPathes": {"Flexible": "Stories/stories", "Other": "x"},
  "statisticsTimeEventType": {"ten": 600, "five": 300.5},
  "maxBatchCommands": 4,
  "sleepTime": 45.5,
  "socialLink": "https://example.org/s",
  "chatLink": "https://example.org/c",
  "attributionToken": "tok",
  "speechBubbleClickDelay": 0.25,
  "choiceBubbleClickDelay": 0.5,
  "narrationClickDelay": 0.75,
  "textChangeTime": 1.5,
  "speechAsound": true,
  "initResources": {"crystal": 12, "gold": 3},
  "predefinedName": "Эмма",
  "customizationSwipeFactor": 0.125,
  "notificationDelay": 3600,
  "notificationComebackDays": [86400, 172800.5],
  "defaultSpeechAnimationTime": 2,
  "defaultStory": "main",
  "bountySizeOnFinish": 15,
  "saveFlags": "SavePoint",
  "enabledAnalyticsSDKs": ["Platform", "Attribution"],
  "unknownKey": {"ignored": true}
})";

TEST(ConfigDocument, EveryKeyReachesItsMember) {
    Config c = Config::FromJson(kFullDocument, "Config/config");
    EXPECT_EQ(c.StatePathFormat(), "saves/state_{0}.json");
    EXPECT_EQ(c.StateVersion(), 7);
    // StatePathFormat gives the text as written, while StatePath puts the version in place of {0}:
    // 7 turns "saves/state_{0}.json" into "saves/state_7.json".
    EXPECT_EQ(c.StatePath(), "saves/state_7.json");
    ASSERT_EQ(c.GameSettingsPathes.size(), 2u);
    EXPECT_EQ(*Stories::Configuration::Find(c.GameSettingsPathes, "Flexible"), "Stories/stories");
    ASSERT_EQ(c.StatisticsTimeEventType.size(), 2u);
    EXPECT_EQ(c.StatisticsTimeEventType[0].first, "ten");  // document order kept
    EXPECT_FLOAT_EQ(c.StatisticsTimeEventType[1].second, 300.5f);
    EXPECT_EQ(c.MaxBatchCommands, 4);
    EXPECT_FLOAT_EQ(c.sleepTime, 45.5f);
    EXPECT_EQ(c.SocialLink, "https://example.org/s");
    EXPECT_EQ(c.ChatLink, "https://example.org/c");
    EXPECT_EQ(c.AttributionToken, "tok");
    EXPECT_FLOAT_EQ(c.SpeechBubbleClickDelay, 0.25f);
    EXPECT_FLOAT_EQ(c.ChoiceBubbleClickDelay, 0.5f);
    EXPECT_FLOAT_EQ(c.NarrationClickDelay, 0.75f);
    EXPECT_FLOAT_EQ(c.TextChangeTime, 1.5f);
    EXPECT_TRUE(c.SpeechAsound);
    ASSERT_EQ(c.InitResources.size(), 2u);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces and template brackets. The vector comparisons below are wrapped for the same
    // reason.
    EXPECT_EQ(c.InitResources[0], (std::pair<std::string, int>{"crystal", 12}));
    EXPECT_EQ(c.PredefinedName, "Эмма");
    EXPECT_FLOAT_EQ(c.CustomizationSwipeFactor, 0.125f);
    EXPECT_FLOAT_EQ(c.NotificationDelay, 3600.f);
    EXPECT_EQ(c.NotificationComebackDays, (std::vector<float>{86400.f, 172800.5f}));
    EXPECT_FLOAT_EQ(c.DefaultSpeechAnimationTime, 2.f);
    EXPECT_EQ(c.DefaultStory, "main");
    EXPECT_EQ(c.BountySizeOnFinish, 15);
    EXPECT_EQ(c.SaveFlags, GameNodeFlags::SavePoint);
    EXPECT_EQ(c.EnabledAnalyticsSDKs,
              (std::vector<SDKType>{SDKType::Platform, SDKType::Attribution}));
}

// An empty object is a valid document. Missing members raise no error and read as zero, false or
// empty, so a Config alone cannot tell an absent key from one given as zero.
TEST(ConfigDocument, AbsentKeysKeepEmptyValues) {
    Config c = Config::FromJson("{}", "Config/config");
    EXPECT_EQ(c.MaxBatchCommands, 0);
    EXPECT_FALSE(c.SpeechAsound);
    EXPECT_TRUE(c.DefaultStory.empty());
    EXPECT_TRUE(c.InitResources.empty());
    EXPECT_TRUE(c.EnabledAnalyticsSDKs.empty());
}

TEST(ConfigDocument, ShippedDocumentGivesEveryKey) {
    auto text = Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Config" / "config.json");
    ASSERT_TRUE(text);
    // The text is parsed a second time to get at the raw member names, because the finished Config
    // no longer shows which keys were present.
    auto members = Engine::ParseJson(*text, "Config/config").AsObject();
    Config c = Config::FromJson(*text, "Config/config");
    // The check runs from the known keys to the document. A new entry in Keys() therefore fails
    // here until the shipped file gives it too, while a surplus member in the file goes unnoticed.
    for (const auto& [key, setter] : c.Keys()) {
        bool present = false;
        for (const auto& m : members) {
            present = present || m.first == key;
        }
        EXPECT_TRUE(present) << "the shipped configuration lacks \"" << key << "\"";
    }
    EXPECT_TRUE(Config::IsSafeStatePath(c.StatePathFormat()));
    EXPECT_GE(c.MaxBatchCommands, 1);
    ASSERT_FALSE(c.InitResources.empty());
    EXPECT_NE(Stories::Configuration::Find(c.GameSettingsPathes, "Flexible"), nullptr);
}

// The shipped values must fit the bundled stories: the default story exists and
// a new game's crystals are the currency the stories' prices use.
TEST(ConfigDocument, ShippedDocumentFitsTheBundledStories) {
    auto text = Engine::ReadFile(fs::path(STORIES_DATA_DIR) / "Config" / "config.json");
    ASSERT_TRUE(text);
    Config c = Config::FromJson(*text, "Config/config");
    const std::string* path = Stories::Configuration::Find(c.GameSettingsPathes, "Flexible");
    ASSERT_NE(path, nullptr);
    // The map holds the path relative to the data folder and without its extension, so ".json" is
    // added here. An entry that already ended in ".json" would not be found.
    auto settings =
        Stories::Logic::Settings::LoadGameSettings(fs::path(STORIES_DATA_DIR) / (*path + ".json"));
    const auto* story = settings->StoriesData().Find(Stories::Logic::Data::StoryId(c.DefaultStory));
    ASSERT_TRUE(story) << "no story " << c.DefaultStory;
    const auto& hairs = (*story)->Player().Look().Hairs();
    ASSERT_FALSE(hairs.Empty());
    // Only the first price entry of the first hair is compared with the first initial resource, so
    // the order of both lists matters: putting another currency first in either one fails this
    // test.
    const auto& price = hairs.First().second->CostData();
    ASSERT_FALSE(c.InitResources.empty());
    EXPECT_EQ(price.First().first.Value(), c.InitResources.front().first);
    EXPECT_EQ(c.SaveFlags, GameNodeFlags::SavePoint);
}

// Columns count from one. The broken text has 21 characters, so the missing value is reported at
// column 22, just past the end. The second text is well-formed JSON but an array, and is refused
// at its first character with the same exception type.
TEST(ConfigDocument, BrokenTextNamesTheSource) {
    try {
        Config::FromJson("{\"maxBatchCommands\": ", "Config/config");
        FAIL();
    } catch (const ConfigError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Config/config:1:22: not valid JSON: unexpected end of the document");
    }
    try {
        Config::FromJson("[1, 2]", "Config/config");
        FAIL();
    } catch (const ConfigError& e) {
        EXPECT_STREQ(e.what(), "Config/config:1:1: not a JSON object");
    }
}

// One row of the conversion table: a test name, the document to append, and a predicate on the
// result. The name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique within the suite.
struct AppendCase {
    const char* name;
    const char* append;
    std::function<bool(const Config&)> holds;
};

// GoogleTest finds this overload through the argument's namespace. Without it a failing row would
// be printed as the raw bytes of the struct instead of its JSON text.
void PrintTo(const AppendCase& c, std::ostream* out) {
    *out << c.append;
}

class AppendConverts : public ::testing::TestWithParam<AppendCase> {};

TEST_P(AppendConverts, SetsTheKey) {
    // The starting values are neither zero nor empty, so a row that expects a reset (null) or an
    // untouched member (3 stays 3) can be told from one where nothing was ever set.
    Config c = Config::FromJson(R"({"maxBatchCommands": 3, "sleepTime": 10, "chatLink": "a"})",
                                "Config/config");
    c.AppendConfig(GetParam().append, "AppendConfig.json");
    EXPECT_TRUE(GetParam().holds(c)) << GetParam().append;
}

// The rows fix how lenient conversion is. Numbers may come as text, even with a leading space ("
// 2.5"), 6.0 counts as the integer 6, and null resets a member to its empty value. Of two equal
// members the later wins, so 8 then 9 gives 9. Key names are case-sensitive, so "MaxBatchCommands"
// counts as unknown and leaves 3 in place.
INSTANTIATE_TEST_SUITE_P(
    Config, AppendConverts,
    ::testing::Values(
        AppendCase{"EveryCommandSaves", R"({"maxBatchCommands": 1})",
                   [](const Config& c) { return c.MaxBatchCommands == 1; }},
        AppendCase{"WholeNumberIntoFloat", R"({"sleepTime": 30})",
                   [](const Config& c) { return c.sleepTime == 30.f; }},
        AppendCase{"NumberTextIntoFloat", R"({"sleepTime": " 2.5"})",
                   [](const Config& c) { return c.sleepTime == 2.5f; }},
        AppendCase{"NumberTextIntoInt", R"({"maxBatchCommands": "5"})",
                   [](const Config& c) { return c.MaxBatchCommands == 5; }},
        AppendCase{"WholeDoubleIntoInt", R"({"maxBatchCommands": 6.0})",
                   [](const Config& c) { return c.MaxBatchCommands == 6; }},
        AppendCase{"BoolFromText", R"({"speechAsound": "True"})",
                   [](const Config& c) { return c.SpeechAsound; }},
        AppendCase{"NumberIntoText", R"({"chatLink": 42})",
                   [](const Config& c) { return c.ChatLink == "42"; }},
        AppendCase{"NullGivesEmpty", R"({"chatLink": null, "maxBatchCommands": null})",
                   [](const Config& c) { return c.ChatLink.empty() && c.MaxBatchCommands == 0; }},
        AppendCase{"LaterMemberWins", R"({"maxBatchCommands": 8, "maxBatchCommands": 9})",
                   [](const Config& c) { return c.MaxBatchCommands == 9; }},
        AppendCase{"UnknownMembersIgnored", R"({"nope": [1], "MaxBatchCommands": 99})",
                   [](const Config& c) { return c.MaxBatchCommands == 3; }},
        AppendCase{"EnumsByNameOrNumber", R"({"enabledAnalyticsSDKs": ["Social", 3, "4"]})",
                   [](const Config& c) {
                       // Three spellings of an enum member are accepted side by side: its name,
                       // its number, and its number as text. Here 3 gives CustomEvents and "4"
                       // gives Attribution, in document order.
                       return c.EnabledAnalyticsSDKs == std::vector<SDKType>{SDKType::Social,
                                                                             SDKType::CustomEvents,
                                                                             SDKType::Attribution};
                   }},
        AppendCase{"SaveFlagsByName", R"({"saveFlags": "SavePoint"})",
                   [](const Config& c) { return c.SaveFlags == GameNodeFlags::SavePoint; }},
        AppendCase{"SaveFlagsByNames", R"({"saveFlags": "Start, SavePoint"})",
                   [](const Config& c) {
                       // Names separated by a comma and a space are combined bit by bit, so one
                       // text can set several flags.
                       return c.SaveFlags == (GameNodeFlags::Start | GameNodeFlags::SavePoint);
                   }},
        AppendCase{"SaveFlagsBySum", R"({"saveFlags": 5})",
                   [](const Config& c) {
                       // A number is accepted for flags when it is a combination of known bits, as
                       // 5 is here. The failing rows further down show 16 being refused.
                       return c.SaveFlags == (GameNodeFlags::Undefined | GameNodeFlags::SavePoint);
                   }},
        AppendCase{
            "MapReplacedWhole", R"({"initResources": {"gold": 1}})",
            [](const Config& c) {
                return c.InitResources == Stories::Configuration::KeyedValues<int>{{"gold", 1}};
            }},
        AppendCase{"VersionNamesANewFile", R"({"statePath": "s{0}.json", "stateVersion": 2})",
                   [](const Config& c) { return c.StatePath() == "s2.json"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// A row for a value that must be refused. The append text is a bare member without outer braces,
// since the test sets it between two good members, and the message is compared in full, including
// the column.
struct FailCase {
    const char* name;
    const char* append;
    const char* message;
};

void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.append;
}

class AppendStops : public ::testing::TestWithParam<FailCase> {};

// The append stops at the bad member: what came before stays, what comes after
// is not applied.
TEST_P(AppendStops, AtTheBadValue) {
    Config c = Config::FromJson(R"({"maxBatchCommands": 3, "chatLink": "a"})", "Config/config");
    // The text before the inserted member is 24 characters long, so the member starts at column
    // 25. Changing this prefix shifts every column in the table: "sleepTime" with its quotes, the
    // colon and the space take 13 characters, which puts its value at column 38.
    std::string text =
        std::string(R"({"maxBatchCommands": 2, )") + GetParam().append + R"(, "chatLink": "b"})";
    try {
        c.AppendConfig(text, "AppendConfig.json");
        FAIL() << "no error for " << text;
    } catch (const ConfigError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    // Nothing is rolled back: the 2 set before the error stays, and "chatLink" keeps "a" because
    // the member after the error is never reached.
    EXPECT_EQ(c.MaxBatchCommands, 2);
    EXPECT_EQ(c.ChatLink, "a");
}

// The place in a message is that of the offending value, not of its key, and the path goes down to
// the element: "Bogus" is the second array item, so it reads /enabledAnalyticsSDKs/1. 3000000000
// fails because it exceeds the 32-bit limit of 2147483647. Values are quoted in compact form, so
// {"a": 1} appears as {"a":1}.
INSTANTIATE_TEST_SUITE_P(
    Config, AppendStops,
    ::testing::Values(
        FailCase{"TextForNumber", R"("sleepTime": "abc")",
                 R"(AppendConfig.json:1:38: cannot convert "abc" to a number (at /sleepTime))"},
        FailCase{
            "FractionForInt", R"("bountySizeOnFinish": 2.5)",
            R"(AppendConfig.json:1:47: cannot convert 2.5 to an integer (at /bountySizeOnFinish))"},
        FailCase{
            "IntOutOfRange", R"("stateVersion": 3000000000)",
            R"(AppendConfig.json:1:41: cannot convert 3000000000 to an integer (at /stateVersion))"},
        FailCase{"NumberForBool", R"("speechAsound": 1)",
                 R"(AppendConfig.json:1:41: cannot convert 1 to a bool (at /speechAsound))"},
        FailCase{"ObjectForText", R"("socialLink": {"a": 1})",
                 R"(AppendConfig.json:1:39: cannot convert {"a":1} to a text (at /socialLink))"},
        FailCase{
            "SaveFlagsNameCase", R"("saveFlags": "Savepoint")",
            R"(AppendConfig.json:1:38: cannot convert "Savepoint" to a member name (at /saveFlags))"},
        FailCase{"SaveFlagsUnknownBit", R"("saveFlags": 16)",
                 R"(AppendConfig.json:1:38: cannot convert 16 to a member name (at /saveFlags))"},
        FailCase{
            "UnknownEnumName", R"("enabledAnalyticsSDKs": ["Platform", "Bogus"])",
            R"(AppendConfig.json:1:62: cannot convert "Bogus" to a member name (at /enabledAnalyticsSDKs/1))"},
        FailCase{
            "EnumNameCase", R"("enabledAnalyticsSDKs": ["platform"])",
            R"(AppendConfig.json:1:50: cannot convert "platform" to a member name (at /enabledAnalyticsSDKs/0))"},
        FailCase{
            "EnumNumberNotAMember", R"("enabledAnalyticsSDKs": [9])",
            R"(AppendConfig.json:1:50: cannot convert 9 to a member name (at /enabledAnalyticsSDKs/0))"},
        FailCase{
            "BadMapValue", R"("initResources": {"crystal": "many"})",
            R"(AppendConfig.json:1:54: cannot convert "many" to an integer (at /initResources/crystal))"},
        FailCase{
            "ArrayForMap", R"("gameSettingsPathes": ["x"])",
            R"(AppendConfig.json:1:47: cannot convert ["x"] to an object (at /gameSettingsPathes))"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigAppend, MapFormWithNothingDoesNothing) {
    Config c = Config::FromJson(R"({"maxBatchCommands": 3})", "Config/config");
    // The cast picks the pointer overload explicitly. A null map means there is nothing to append,
    // so it must leave the Config as it was and not throw.
    c.AppendConfig(static_cast<const PlainObject*>(nullptr));
    EXPECT_EQ(c.MaxBatchCommands, 3);
    // The map form takes values that are already parsed, and the same conversions apply: the
    // integer 1 and the double 2.5 both end up as floats in one list.
    PlainObject map{{"maxBatchCommands", PlainValue(std::int64_t{1})},
                    {"notificationComebackDays", PlainValue(PlainValue::Array{1, 2.5})}};
    c.AppendConfig(map);
    EXPECT_EQ(c.MaxBatchCommands, 1);
    EXPECT_EQ(c.NotificationComebackDays, (std::vector<float>{1.f, 2.5f}));
}

// Both kinds of bad text give a ConfigError: "x" in quotes is valid JSON but no object, and a lone
// brace is not valid JSON at all.
TEST(ConfigAppend, TextThatIsNotAnObject) {
    Config c;
    EXPECT_THROW(c.AppendConfig("\"x\"", "remote"), ConfigError);
    EXPECT_THROW(c.AppendConfig("{", "remote"), ConfigError);
}

TEST(ConfigStatePath, ReplacesEveryPlaceholder) {
    Config c = Config::FromJson(R"({"statePath": "v{0}/state{0}.json", "stateVersion": 12})",
                                "Config/config");
    EXPECT_EQ(c.StatePath(), "v12/state12.json");
    // Only the version changes here. The path follows it because the format keeps its
    // placeholders; had 12 been written into the stored text, neither 13 nor the return to 12
    // below could take effect.
    c.AppendConfig(R"({"stateVersion": 13})");
    EXPECT_EQ(c.StatePath(), "v13/state13.json");
    c.AppendConfig(R"({"stateVersion": 12})");
    EXPECT_EQ(c.StatePath(), "v12/state12.json");
}

class UnsafeStatePath : public ::testing::TestWithParam<const char*> {};

// The save must stay inside the persistent data folder: anything else is refused
// with an error and the earlier path stays.
TEST_P(UnsafeStatePath, IsRefused) {
    Config c =
        Config::FromJson(R"({"statePath": "state_{0}.json", "stateVersion": 1})", "Config/config");
    // Listening starts after the first load, so the single line expected below can only come from
    // the append.
    ErrorLog log;
    // The map form carries the path as it is, with no JSON escaping to get right for the different
    // rows.
    PlainObject append{{"statePath", PlainValue(std::string(GetParam()))},
                       {"maxBatchCommands", PlainValue(std::int64_t{5})}};
    c.AppendConfig(append, "AppendConfig.json");
    EXPECT_EQ(c.StatePath(), "state_1.json");
    EXPECT_EQ(c.MaxBatchCommands, 5);  // the rest of the append goes on
    ASSERT_EQ(log.lines.size(), 1u);
    // The message quotes the format that is kept, with {0} still in it, not the finished path
    // "state_1.json".
    EXPECT_EQ(log.lines[0],
              "Config: \"statePath\" \"" + std::string(GetParam()) +
                  "\" refused: the save file must stay inside the persistent data "
                  "folder (a relative path without \"..\"); keeping \"state_{0}.json\"");
}

// The rows cover an absolute path, a climb at the start, in the middle and at the end of the path,
// an empty text, and a path that names a folder but no file. Slashes and dots are not allowed in
// test names, so the path cannot serve as the name itself.
INSTANTIATE_TEST_SUITE_P(Config, UnsafeStatePath,
                         ::testing::Values("/etc/state.json", "../state.json",
                                           "saves/../../state.json", "saves/..", "", "saves/"),
                         [](const auto& info) { return TestCases::Name(info.index, info.param); });

// With no earlier path to keep, the built-in GameState_{0}.json form is used. Refusing the path
// does not stop the document: the version 4 after it still counts, and an empty document gives
// version 0.
TEST(ConfigStatePath, FallsBackWhenNoneAcceptableWasGiven) {
    ErrorLog log;
    Config c =
        Config::FromJson(R"({"statePath": "/tmp/x{0}", "stateVersion": 4})", "Config/config");
    EXPECT_EQ(c.StatePath(), "GameState_4.json");
    EXPECT_EQ(log.lines.size(), 1u);
    Config none = Config::FromJson("{}", "Config/config");
    EXPECT_EQ(none.StatePath(), "GameState_0.json");
}

// The file is looked up by its fixed name in the folder passed as the last argument. A folder that
// does not exist simply means there is no append, and the document stands alone.
TEST(ConfigLoad, AppendFileAmendsTheDocument) {
    TempFolder dir;
    Engine::WriteFileAtomically(dir.path / "AppendConfig.json", R"({"maxBatchCommands": 1})");
    Config c = Stories::Configuration::LoadConfig(R"({"maxBatchCommands": 3, "chatLink": "a"})",
                                                  "Config/config", dir.path);
    EXPECT_EQ(c.MaxBatchCommands, 1);
    EXPECT_EQ(c.ChatLink, "a");
    Config plain = Stories::Configuration::LoadConfig(R"({"maxBatchCommands": 3})", "Config/config",
                                                      dir.path / "absent");
    EXPECT_EQ(plain.MaxBatchCommands, 3);
}

// LoadConfig turns the ConfigError of an append file into one logged line. Members before the bad
// one have already been applied, so the count becomes 1 while the link stays "a".
TEST(ConfigLoad, BadAppendFileIsLoggedAndStartUpGoesOn) {
    TempFolder dir;
    auto file = dir.path / "AppendConfig.json";
    Engine::WriteFileAtomically(file,
                                R"({"maxBatchCommands": 1, "sleepTime": "x", "chatLink": "b"})");
    ErrorLog log;
    Config c = Stories::Configuration::LoadConfig(R"({"maxBatchCommands": 3, "chatLink": "a"})",
                                                  "Config/config", dir.path);
    EXPECT_EQ(c.MaxBatchCommands, 1);
    EXPECT_EQ(c.ChatLink, "a");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Config: append stopped: " + file.string() +
                                ":1:38: cannot convert \"x\" to a number (at /sleepTime)");

    // Text that does not parse changes nothing, unlike a bad value half-way through: the count
    // stays at 3. Only the beginning of the message is checked, as its tail is the parser's own
    // wording.
    Engine::WriteFileAtomically(file, "{not json");
    log.lines.clear();
    Config d =
        Stories::Configuration::LoadConfig(R"({"maxBatchCommands": 3})", "Config/config", dir.path);
    EXPECT_EQ(d.MaxBatchCommands, 3);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(file.string() + ":1:2: not valid JSON"), std::string::npos);
}

TEST(ConfigLoad, AppendFileWithAByteOrderMarkReadsLikeOneWithout) {
    TempFolder dir;
    // The three escaped bytes are the UTF-8 byte order mark. The brace right after them is not a
    // hexadecimal digit, so it ends the last escape; a letter from a to f there would be read as
    // part of it.
    Engine::WriteFileAtomically(dir.path / "AppendConfig.json",
                                "\xEF\xBB\xBF{\"maxBatchCommands\": 7, \"sleepTime\": \"x\"}");
    ErrorLog log;
    Config c = Stories::Configuration::LoadConfig("\xEF\xBB\xBF{\"chatLink\": \"a\"}",
                                                  "Config/config", dir.path);
    EXPECT_EQ(c.ChatLink, "a");
    EXPECT_EQ(c.MaxBatchCommands, 7);
    ASSERT_EQ(log.lines.size(), 1u);
    // The place is counted without the mark.
    EXPECT_NE(log.lines[0].find("AppendConfig.json:1:38: cannot convert \"x\" to a number"),
              std::string::npos)
        << log.lines[0];
}

TEST(ConfigAppend, TextPastTheSizeLimitIsRefused) {
    Config c;
    // The value alone fills the limit, and the 16 characters of key, quotes and braces around it
    // push the whole text past it.
    std::string text = "{\"chatLink\": \"" + std::string(Config::kMaxTextBytes, 'a') + "\"}";
    try {
        c.AppendConfig(text, "AppendConfig.json");
        FAIL();
    } catch (const ConfigError& e) {
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix. The column is left open.
        EXPECT_EQ(std::string(e.what()).rfind("AppendConfig.json:1:", 0), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("larger than"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(c.ChatLink.empty());
}

// A keyed map with many members, many of them given again: each key keeps its
// first place and its last value. (Applying it once took time growing with the
// square of the members; the benchmark measures that, this checks the result.)
TEST(ConfigAppend, LargeKeyedMapKeepsFirstPlacesAndLastValues) {
    std::string text = "{\"initResources\": {";
    const int keys = 20000;
    // The first round gives k0 to k19999 the values 0 to 19999, and the second gives the same keys
    // 20000 to 39999. Only the very first member goes without a comma.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < keys; ++i) {
            text += (round == 0 && i == 0 ? "" : ",");
            text += "\"k" + std::to_string(i) + "\": " + std::to_string(i + round * keys);
        }
    }
    text += "}}";
    Config c;
    c.AppendConfig(text, "AppendConfig.json");
    // 40000 members went in but only 20000 entries may come out, since a repeated key updates its
    // entry instead of adding one.
    ASSERT_EQ(c.InitResources.size(), static_cast<std::size_t>(keys));
    // Checking every 997th entry is enough to notice a shifted order and keeps the test quick.
    // Entry 997, for example, must be k997 with the value 20997.
    for (int i = 0; i < keys; i += 997) {
        // Not `"k" + std::to_string(i)`: g++ 12 at -O3 reports a false -Wrestrict
        // overlap inside that operator+ (its inlined insert at position 0).
        EXPECT_EQ(c.InitResources[static_cast<std::size_t>(i)].first,
                  std::string("k").append(std::to_string(i)));
        EXPECT_EQ(c.InitResources[static_cast<std::size_t>(i)].second, i + keys);
    }
}

}  // namespace
