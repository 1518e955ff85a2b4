// Key-value preferences kept in one file and saved atomically.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/Preferences.h"
#include "tests/CaseNames.h"
#include "tests/platform/Support.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Engine::Preferences;
using Engine::ReadFile;
using Lines = std::vector<std::string>;
using Testing::LogCapture;
using Testing::TempDir;

// The default open mode truncates, so an earlier file is replaced whole. Binary mode keeps line
// ends and odd bytes as given, which the tests on positions and damaged text rely on. The unnamed
// stream closes at the end of the statement, so the text can be read back on the next line.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class PreferencesTest : public ::testing::Test {
protected:
    TempDir dir;
    // Built from dir, so it must stay declared below it. Nothing is created at this path here; a
    // test that needs a file writes or saves one first.
    fs::path file = dir / "prefs.json";
};

TEST_F(PreferencesTest, StartsEmptyWithoutAFile) {
    Preferences prefs(file);
    EXPECT_FALSE(prefs.HasKey("sound"));
    EXPECT_EQ(prefs.GetString("sound"), "");
    EXPECT_EQ(prefs.GetString("sound", "on"), "on");
    EXPECT_EQ(prefs.GetInt("sound", 7), 7);
    EXPECT_FLOAT_EQ(prefs.GetFloat("sound", 0.5f), 0.5f);
    // The defaults passed to the getters above were only handed back, not stored, so there is
    // still nothing to save.
    EXPECT_FALSE(prefs.Dirty());
    EXPECT_EQ(prefs.File(), file);
}

// Each getter reads its own type only; any other type gives the default.
TEST_F(PreferencesTest, GettersReadTheirOwnTypeAndGiveTheDefaultForAnother) {
    Preferences prefs(file);
    prefs.SetString("text", "12");
    prefs.SetInt("int", 12);
    prefs.SetFloat("float", 12.5f);
    EXPECT_TRUE(prefs.Dirty());

    // One row holds a key and what each of the three getters should give for it. The values
    // "fallback", -1 and -1.0f are the defaults passed in the loop, so they mean "no value of this
    // type". The text "12" is not parsed as a number: GetInt gives -1 for it.
    struct Case {
        const char* key;
        std::string text;
        std::int32_t integer;
        float real;
    };
    const Case cases[] = {
        {"text", "12", -1, -1.0f},
        {"int", "fallback", 12, -1.0f},
        {"float", "fallback", -1, 12.5f},
        {"missing", "fallback", -1, -1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(prefs.HasKey(c.key) == (std::string(c.key) != "missing")) << c.key;
        EXPECT_EQ(prefs.GetString(c.key, "fallback"), c.text) << c.key;
        EXPECT_EQ(prefs.GetInt(c.key, -1), c.integer) << c.key;
        EXPECT_FLOAT_EQ(prefs.GetFloat(c.key, -1.0f), c.real) << c.key;
    }
}

TEST_F(PreferencesTest, SettingAgainReplacesValueAndType) {
    Preferences prefs(file);
    prefs.SetInt("volume", 3);
    prefs.SetFloat("volume", 0.25f);
    // The int 3 is gone, not kept beside the float or converted from it, so GetInt falls back to
    // -1.
    EXPECT_EQ(prefs.GetInt("volume", -1), -1);
    EXPECT_FLOAT_EQ(prefs.GetFloat("volume"), 0.25f);
    prefs.SetString("volume", "loud");
    EXPECT_EQ(prefs.GetString("volume"), "loud");
}

TEST_F(PreferencesTest, DeleteRemovesOnlyThatKey) {
    Preferences prefs(file);
    prefs.SetInt("a", 1);
    prefs.SetInt("b", 2);
    prefs.Save();
    // The Save just before cleared the flag set by the two SetInt calls, so a true here could only
    // come from deleting a key that does not exist.
    prefs.DeleteKey("missing");
    EXPECT_FALSE(prefs.Dirty());
    prefs.DeleteKey("a");
    EXPECT_TRUE(prefs.Dirty());
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_EQ(prefs.GetInt("b"), 2);
    prefs.Save();

    // A second object knows only what is on disk, so this shows that the deletion was saved and
    // did not merely happen in memory.
    Preferences reloaded(file);
    EXPECT_FALSE(reloaded.HasKey("a"));
    EXPECT_EQ(reloaded.GetInt("b"), 2);
    reloaded.DeleteAll();
    EXPECT_FALSE(reloaded.HasKey("b"));
    reloaded.Save();
    // An emptied set has to be written as well. If Save skipped it, the old file would remain and
    // "b" would come back.
    EXPECT_FALSE(Preferences(file).HasKey("b"));
}

TEST_F(PreferencesTest, SavedValuesReloadEqualWithTheirTypes) {
    // These cover an empty text, text outside ASCII, the characters JSON has to escape (quote,
    // backslash, codes below 0x20) and a text that itself looks like JSON.
    const std::string texts[] = {"",
                                 "plain",
                                 "Привет, мир",
                                 "quote \" backslash \\ slash /",
                                 "tab\tnew line\ncontrol \x01\x1f",
                                 "{\"json\": [1]}"};
    const std::int32_t ints[] = {0, 1, -1, INT32_MAX, INT32_MIN};
    // 0.1f comes back exact only if enough digits are written. 0.0f and 3.0f are whole numbers and
    // must still reload as floats. 16777217 does not fit a float and is already rounded to
    // 16777216 in this array, so the comparison below uses the rounded value too.
    const float floats[] = {0.0f, 0.1f, -2.5f, 3.0f, 1e30f, 1e-30f, 16777217.0f};
    {
        Preferences prefs(file);
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            prefs.SetString("text" + std::to_string(i), texts[i]);
        }
        for (std::size_t i = 0; i < std::size(ints); ++i) {
            prefs.SetInt("int" + std::to_string(i), ints[i]);
        }
        for (std::size_t i = 0; i < std::size(floats); ++i) {
            prefs.SetFloat("float" + std::to_string(i), floats[i]);
        }
        prefs.SetString("ключ с пробелом", "значение");
        prefs.Save();
        EXPECT_FALSE(prefs.Dirty());
    }
    Preferences reloaded(file);
    EXPECT_FALSE(reloaded.Dirty());
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        // The default "?" is none of the texts, so a lost key cannot pass for the empty text at
        // index 0.
        EXPECT_EQ(reloaded.GetString("text" + std::to_string(i), "?"), texts[i]) << i;
    }
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        EXPECT_EQ(reloaded.GetInt("int" + std::to_string(i), 42), ints[i]) << i;
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        auto key = "float" + std::to_string(i);
        EXPECT_EQ(reloaded.GetFloat(key, 42.0f), floats[i]) << key;  // exactly
        EXPECT_EQ(reloaded.GetInt(key, 42), 42) << key << " came back as an int";
    }
    EXPECT_EQ(reloaded.GetString("ключ с пробелом"), "значение");
}

TEST_F(PreferencesTest, SaveReplacesTheFileAtomically) {
    Preferences prefs(file);
    prefs.SetInt("a", 1);
    prefs.Save();
    prefs.SetInt("a", 2);
    prefs.Save();
    // The folder listing shows that saving leaves no temporary file beside the real one, even
    // after a second save over an existing file.
    EXPECT_EQ(dir.Entries(), (Lines{"prefs.json"}));
    EXPECT_EQ(ReadFile(file), R"({"a":2})");
}

TEST_F(PreferencesTest, SaveWithNothingChangedWritesNothing) {
    Preferences fresh(file);
    fresh.Save();
    EXPECT_FALSE(fs::exists(file));

    fresh.SetString("k", "v");
    fresh.Save();
    // The file is changed behind the object's back. If the next Save wrote anything, this text
    // would be lost, so its survival shows the file was not touched at all.
    Write(file, "written by someone else");
    fresh.Save();
    EXPECT_EQ(ReadFile(file), "written by someone else");

    Write(file, R"({"k":"v"})");
    // Loading must come before the marker is written, because the marker is not valid JSON. Values
    // read from a file do not count as changes, so Save leaves the marker in place.
    Preferences loaded(file);
    Write(file, "marker");
    loaded.Save();
    EXPECT_EQ(ReadFile(file), "marker");
}

// Setting a key as it already is leaves nothing to save; another value or another
// kind of the same value does.
struct SetAgain {
    const char* name;
    std::function<void(Preferences&)> set;
    // Used for two checks: what Dirty() should give and whether Save should replace the file.
    bool dirty;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const SetAgain& c, std::ostream* os) {
    *os << c.name;
}

class PreferencesSetAgain : public PreferencesTest,
                            public ::testing::WithParamInterface<SetAgain> {};

TEST_P(PreferencesSetAgain, LeavesTheFileToWriteOnlyWhenAValueChanged) {
    {
        Preferences first(file);
        first.SetString("s", "text");
        first.SetInt("i", 7);
        first.SetFloat("f", -12.5f);
        first.Save();
    }
    // Loaded afresh, so the setters compare with values that went through the file, not with those
    // still in memory from the first object.
    Preferences prefs(file);
    GetParam().set(prefs);
    EXPECT_EQ(prefs.Dirty(), GetParam().dirty);
    Write(file, "marker");
    prefs.Save();
    // The file differs from the marker exactly when Save wrote it, so one comparison covers both
    // the cases that must write and those that must not.
    EXPECT_EQ(ReadFile(file) != "marker", GetParam().dirty);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreferencesSetAgain,
    ::testing::Values(
        SetAgain{"the same text", [](Preferences& p) { p.SetString("s", "text"); }, false},
        SetAgain{"the same int", [](Preferences& p) { p.SetInt("i", 7); }, false},
        SetAgain{"the same float", [](Preferences& p) { p.SetFloat("f", -12.5f); }, false},
        SetAgain{"all three again",
                 [](Preferences& p) {
                     // The keys are set in the reverse of the order in which they were first
                     // stored, and order alone does not count as a change.
                     p.SetFloat("f", -12.5f);
                     p.SetInt("i", 7);
                     p.SetString("s", "text");
                 },
                 false},
        SetAgain{"another text", [](Preferences& p) { p.SetString("s", "other"); }, true},
        SetAgain{"another float", [](Preferences& p) { p.SetFloat("f", -12.25f); }, true},
        SetAgain{"an int where a float was", [](Preferences& p) { p.SetInt("f", -12); }, true},
        SetAgain{"a text where an int was", [](Preferences& p) { p.SetString("i", "7"); }, true},
        SetAgain{"a new key", [](Preferences& p) { p.SetInt("new", 0); }, true},
        SetAgain{"changed and set back",
                 [](Preferences& p) {
                     // Dirty is not worked out by comparing with the file: going from 7 to 8 sets
                     // it, and returning to 7 does not clear it.
                     p.SetInt("i", 8);
                     p.SetInt("i", 7);
                 },
                 true}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST_F(PreferencesTest, ValuesOfOtherKindsAreSkippedWithAWarning) {
    // The good value "n" comes last, so finding it shows that reading goes on past the four
    // rejected ones.
    Write(file, R"({"flag": true, "list": [1], "nested": {"a": 1}, "none": null, "n": 5})");
    // Must exist before the object below, since the warnings are logged while its constructor
    // reads the file.
    LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.GetInt("n"), 5);
    for (const char* key : {"flag", "list", "nested", "none"}) {
        EXPECT_FALSE(prefs.HasKey(key)) << key;
        // Not `"\"" + std::string(key)`: g++ 12 at -O3 reports a false -Wrestrict
        // overlap inside that operator+ (its inlined insert at position 0).
        EXPECT_TRUE(log.Find(LogLevel::Warning, std::string("\"").append(key) + "\" skipped"))
            << key;
    }
    EXPECT_TRUE(log.Find(LogLevel::Warning, file.string()));
    EXPECT_TRUE(fs::exists(file)) << "a readable file is not set aside";
}

TEST_F(PreferencesTest, NumbersTheTypesCannotHoldAreSkippedWithTheirPlace) {
    Write(file, "{\"big\": 3000000000,\n \"huge\": 1e300, \"ok\": -2147483648}");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_FALSE(prefs.HasKey("big"));
    EXPECT_FALSE(prefs.HasKey("huge"));
    EXPECT_EQ(prefs.GetInt("ok"), -2147483648);
    EXPECT_TRUE(log.Find(LogLevel::Warning, file.string() + ":1:9: key \"big\" skipped"));
    EXPECT_TRUE(log.Find(LogLevel::Warning, file.string() + ":2:10: key \"huge\" skipped"));
}

TEST_F(PreferencesTest, AByteOrderMarkReadsLikeNone) {
    // The three bytes before the brace are the UTF-8 byte order mark. Taken as part of the JSON
    // they would make the file look damaged, hence the checks for no error and for a file still in
    // its place.
    Write(file, "\xEF\xBB\xBF{\"name\": \"Anna\", \"volume\": 0.5, \"runs\": 3}");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_EQ(prefs.GetString("name"), "Anna");
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_EQ(prefs.GetInt("runs"), 3);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PreferencesTest, DamageIsReportedWithItsPlace) {
    Write(file, "{\"a\": 1,\n \"b\" 2}");
    LogCapture log;
    Preferences prefs(file);
    EXPECT_TRUE(log.Find(LogLevel::Error, file.string() + ":2:6: not valid JSON"));
}

class DamagedPreferencesTest : public PreferencesTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedPreferencesTest, DamagedFileIsSetAsideAndAnErrorLogged) {
    const std::string damaged = GetParam();
    Write(file, damaged);
    LogCapture log;
    Preferences prefs(file);
    // One of the cases holds a complete "a" followed by stray text, so values read before the
    // damage must be dropped too.
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(fs::exists(file));

    auto entries = dir.Entries();
    // An assertion that stops the test, because entries[0] is read right after it. A single entry
    // also shows that the file was renamed rather than copied.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(std::regex_match(entries[0], std::regex(R"(prefs\.json\.broken-\d+)")))
        << entries[0];
    EXPECT_EQ(ReadFile(dir / entries[0]), damaged);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    auto error = log.Find(LogLevel::Error, file.string());
    ASSERT_TRUE(error);
    // The error names the new file as well as the old, so the user can find the damaged text
    // again.
    EXPECT_NE(error->find(entries[0]), std::string::npos) << *error;

    // After the damage the object works as an empty one and saves to the original path.
    prefs.SetInt("a", 1);
    prefs.Save();
    EXPECT_EQ(Preferences(file).GetInt("a"), 1);
}

// An empty file counts as damaged, unlike a missing one. The array, the text and the number are
// valid JSON but not an object, and the last case has bytes that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(Files, DamagedPreferencesTest,
                         ::testing::Values("", "{", "not json", R"({"a": })", "[1, 2]", R"("text")",
                                           "42", "{\"a\": 1} trailing", "{\"a\": \"\xff\xfe\"}"),
                         [](const auto& info) { return TestCases::Name(info.index, info.param); });

TEST_F(PreferencesTest, SaveFailsWithAMessageWhenTheFolderIsNotWritable) {
    Preferences prefs(file);
    // Without a change Save would write nothing and so could not fail.
    prefs.SetInt("a", 1);
    fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
    // Root is not held back by the mode bits, and some file systems ignore them, so the test is
    // skipped where a file can still be created.
    if (::geteuid() == 0 || Testing::CanCreateIn(dir.Path())) {
        GTEST_SKIP() << "the folder stays writable for this user";
    }
    try {
        prefs.Save();
        ADD_FAILURE() << "saved into a read-only folder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    // The flag is cleared only by a save that succeeded, so a later Save can try again.
    EXPECT_TRUE(prefs.Dirty()) << "the change is not lost";
}

}  // namespace
