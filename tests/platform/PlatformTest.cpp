// The phone's services as the platform layer gives them: data folders, system
// language, platform kind, opening web addresses.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Platform.h"
#include "tests/CaseNames.h"
#include "tests/platform/Support.h"

namespace {

namespace fs = std::filesystem;
using Engine::LogLevel;
using Testing::EnvGuard;
using Testing::LogCapture;

// Every test here may change the process's folders and environment: put them back.
class PlatformTest : public ::testing::Test {
protected:
    // A member, so each test gets a new guard: googletest builds the fixture anew for every test
    // and destroys it after TearDown.
    EnvGuard env;
    // Runs even when an assertion has failed. An empty path removes the override, so the next test
    // starts from the default again.
    void TearDown() override {
        Engine::SetPersistentDataPath({});
        Engine::SetAssetsPath({});
    }
};

// A null in one of the environment columns means that the variable is unset, which is kept apart
// from one set to an empty text.
struct DataPathCase {
    const char* name;
    const char* override;  // SetPersistentDataPath, or none
    const char* stories;   // STORIES_DATA
    const char* xdg;       // XDG_DATA_HOME
    const char* home;      // HOME
    const char* expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure would show the raw bytes of the struct.
void PrintTo(const DataPathCase& c, std::ostream* out) {
    *out << c.name;
}

class PersistentDataPathTest : public PlatformTest,
                               public ::testing::WithParamInterface<DataPathCase> {};

TEST_P(PersistentDataPathTest, FollowsOverrideThenEnvironmentThenXdgThenHome) {
    const auto& c = GetParam();
    // All three variables are set or cleared in every case, so nothing from the machine running
    // the tests gets in.
    env.Set("STORIES_DATA", c.stories);
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    // The null has to be caught here, because a path cannot be built from a null pointer.
    if (c.override) {
        Engine::SetPersistentDataPath(c.override);
    }
    EXPECT_EQ(Engine::PersistentDataPath(), fs::path(c.expected));
}

// From the first row to the fourth the strongest source left is taken away, so each result shows
// which one comes next. STORIES_DATA and the override are used as they stand, even when relative,
// while XDG_DATA_HOME gets "stories" added and HOME gets ".local/share/stories". An empty variable
// counts as unset.
INSTANTIATE_TEST_SUITE_P(
    Precedence, PersistentDataPathTest,
    ::testing::Values(
        DataPathCase{"Override", "/opt/o", "/s", "/x", "/h", "/opt/o"},
        DataPathCase{"Environment", nullptr, "/s", "/x", "/h", "/s"},
        DataPathCase{"Xdg", nullptr, nullptr, "/x", "/h", "/x/stories"},
        DataPathCase{"Home", nullptr, nullptr, nullptr, "/h", "/h/.local/share/stories"},
        DataPathCase{"EmptyEnvironmentIsUnset", nullptr, "", "", "/h", "/h/.local/share/stories"},
        DataPathCase{"OverrideWithoutEnvironment", "rel/dir", nullptr, nullptr, nullptr,
                     "rel/dir"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlatformTest, ClearingTheOverrideGoesBackToTheDefault) {
    env.Set("STORIES_DATA", "/from/env");
    Engine::SetPersistentDataPath("/from/option");
    EXPECT_EQ(Engine::PersistentDataPath(), fs::path("/from/option"));
    // The variable stayed set behind the override, so clearing the override brings it back at
    // once.
    Engine::SetPersistentDataPath({});
    EXPECT_EQ(Engine::PersistentDataPath(), fs::path("/from/env"));
}

TEST_F(PlatformTest, AssetsPathFollowsOverrideThenEnvironmentThenTheBuildsDataFolder) {
    env.Set("STORIES_ASSETS", nullptr);
    // The folder depends on the build, so it is only checked for not being empty and kept for the
    // comparison at the end.
    auto built = Engine::AssetsPath();
    EXPECT_FALSE(built.empty());
    env.Set("STORIES_ASSETS", "/assets/env");
    EXPECT_EQ(Engine::AssetsPath(), fs::path("/assets/env"));
    Engine::SetAssetsPath("/assets/option");
    EXPECT_EQ(Engine::AssetsPath(), fs::path("/assets/option"));
    // The override goes first, then the variable, so the last check reaches the build's own folder
    // with nothing above it.
    Engine::SetAssetsPath({});
    env.Set("STORIES_ASSETS", nullptr);
    EXPECT_EQ(Engine::AssetsPath(), built);
}

TEST(LanguageOfLocaleTest, NamesTheLanguageOfALocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // Only the code before the territory, encoding or modifier counts, in either case:
    // "de_AT@euro" is read as "de" and "RU_ru" as "ru". The whole code has to match, so "english"
    // is Unknown although it begins with "en".
    const Case cases[] = {
        {"ru_RU.UTF-8", "Russian"},
        {"ru", "Russian"},
        {"en_US", "English"},
        {"en_GB.ISO-8859-1", "English"},
        {"de", "German"},
        {"de_AT@euro", "German"},
        {"fr_CA.UTF-8", "French"},
        {"pt_BR", "Portuguese"},
        {"uk_UA.UTF-8", "Ukrainian"},
        {"zh_CN.GB2312", "Chinese"},
        {"nb_NO", "Norwegian"},
        {"RU_ru", "Russian"},
        {"C", "Unknown"},
        {"POSIX", "Unknown"},
        {"", "Unknown"},
        {"xx_YY", "Unknown"},
        {"english", "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::LanguageOfLocale(c.locale), c.language) << c.locale;
    }
}

// Null leaves a variable unset, as in the data path cases.
struct SystemLanguageCase {
    const char* all;       // LC_ALL
    const char* messages;  // LC_MESSAGES
    const char* lang;      // LANG
    const char* expected;
};

// The text serves twice: in failure messages, and through PrintToString in the names of the tests
// below.
void PrintTo(const SystemLanguageCase& c, std::ostream* out) {
    // A std::string must not be built from a null pointer, so an unset variable gets a word of its
    // own.
    auto show = [](const char* v) { return v ? std::string(v) : std::string("(unset)"); };
    *out << show(c.all) << " / " << show(c.messages) << " / " << show(c.lang);
}

class SystemLanguageTest : public PlatformTest,
                           public ::testing::WithParamInterface<SystemLanguageCase> {};

TEST_P(SystemLanguageTest, ComesFromTheLocaleEnvironment) {
    const auto& c = GetParam();
    env.Set("LC_ALL", c.all);
    env.Set("LC_MESSAGES", c.messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(Engine::SystemLanguage(), c.expected);
}

// LC_ALL wins over LC_MESSAGES, which wins over LANG, and empty ones are passed over. "C" is a
// real setting and not a gap: in LC_ALL it gives Unknown although LANG names Russian.
INSTANTIATE_TEST_SUITE_P(
    Environment, SystemLanguageTest,
    ::testing::Values(SystemLanguageCase{nullptr, nullptr, "ru_RU.UTF-8", "Russian"},
                      SystemLanguageCase{nullptr, "fr_FR", "ru_RU", "French"},
                      SystemLanguageCase{"de_DE", "fr_FR", "ru_RU", "German"},
                      SystemLanguageCase{"", "", "en_US.UTF-8", "English"},
                      SystemLanguageCase{nullptr, nullptr, "C", "Unknown"},
                      SystemLanguageCase{nullptr, nullptr, "C.UTF-8", "Unknown"},
                      SystemLanguageCase{nullptr, nullptr, "POSIX", "Unknown"},
                      SystemLanguageCase{"C", nullptr, "ru_RU.UTF-8", "Unknown"},
                      SystemLanguageCase{nullptr, nullptr, nullptr, "Unknown"}),
    [](const auto& info) {
        // These cases have no name of their own, so the printed variables and the index are used
        // to make one.
        return TestCases::Name(info.index, ::testing::PrintToString(info.param));
    });

TEST(PlatformKindTest, IsLinuxOnThisBuild) {
    EXPECT_EQ(Engine::Platform(), Engine::RuntimePlatform::LinuxPlayer);
    EXPECT_STREQ(Engine::ToString(Engine::Platform()), "LinuxPlayer");
    // The name is also checked for a platform other than the one the test runs on.
    EXPECT_STREQ(Engine::ToString(Engine::RuntimePlatform::Android), "Android");
}

TEST(OpenURLTest, OnlyHttpAndHttpsAddressesWithoutSpacesOrControlsAreOpenable) {
    struct Case {
        // A std::string and not a C string, because one address holds a nul: 20 characters up to
        // the slash, the nul and "nul" make 24.
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/path?q=1&r=2#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://пример.рф/страница", true},
        {"", false},
        {"http://", false},
        {"https://", false},
        {"example.com", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"mailto:someone@example.com", false},
        {"-oProxyCommand=touch /tmp/x", false},
        {"--help", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\ttab", false},
        {"https://example.com/\nnext", false},
        {std::string("https://example.com/\0nul", 24), false},
        {"https://example.com/\x7f", false},
        {"httpx://example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::IsOpenableURL(c.url), c.openable) << c.url;
    }
}

TEST(OpenURLTest, RefusedAddressIsNotOpenedAndLogged) {
    // Only refused addresses: a test never starts a browser.
    LogCapture log;
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "-oProxyCommand=x", ""}) {
        EXPECT_FALSE(Engine::OpenURL(url)) << url;
    }
    // One warning for each of the four addresses, the empty one included.
    EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
    EXPECT_TRUE(log.Find(LogLevel::Warning, "javascript:alert(1)"));
}

}  // namespace
