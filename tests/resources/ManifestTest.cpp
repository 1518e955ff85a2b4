// Reading the resource manifest: entries by storage, and every fault with its
// place, the path and address checks among them.

#include <gtest/gtest.h>

#include "framework/resources/ResourceInfo.h"
#include "framework/resources/RuntimeResourceService.h"
#include "platform/core/JsonReader.h"
#include "tests/CaseNames.h"
#include "tests/resources/Support.h"

namespace {

using namespace Vesk::ResourceSystem;

// Storage may be a name or the enum's number, here 1 for Bundle. The first entry leaves
// KeepContainer out and gets false, and the unknown key Note is ignored rather than refused.
TEST(ManifestTest, ReadsEntriesByStorageNameOrNumberInOrder) {
    auto entries = ReadManifest(R"([
        {"Storage": "Local", "ContainerPath": "Stages", "ResourceName": "Stage_Rain"},
        {"Storage": 1, "ContainerPath": "https://example.org/a.zip", "ResourceName": "Anna",
         "KeepContainer": false, "Note": "kept for the author"},
        {"Storage": "EmbedBundle", "ContainerPath": "Bundles/c.zip", "ResourceName": "Boris",
         "KeepContainer": true}])",
                                "Resources/manifest.json");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0],
              (ResourceInfo{ResourceStorageType::Local, "Stages", "Stage_Rain", false}));
    EXPECT_EQ(entries[1], (ResourceInfo{ResourceStorageType::Bundle, "https://example.org/a.zip",
                                        "Anna", false}));
    EXPECT_EQ(entries[2],
              (ResourceInfo{ResourceStorageType::EmbedBundle, "Bundles/c.zip", "Boris", true}));
    // A UTF-8 byte order mark before the text is skipped, and a manifest without entries is valid.
    EXPECT_TRUE(ReadManifest("\xEF\xBB\xBF[]", "m").empty());
}

struct BadManifestCase {
    std::string name;
    std::string text;
    std::string fault;  // the reason and the place
};

class BadManifestTest : public ::testing::TestWithParam<BadManifestCase> {};

// Every fault must surface as a JsonError that starts with the file name given to ReadManifest.
TEST_P(BadManifestTest, IsRefusedNamingTheFileAndThePlace) {
    try {
        ReadManifest(GetParam().text, "Resources/manifest.json");
        FAIL() << "read";
    } catch (const Engine::JsonError& e) {
        std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(message.rfind("Resources/manifest.json:", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().fault), std::string::npos) << message;
    }
}

// A place such as /1/ResourceName is a JSON pointer: the entry's index counted from 0, then the
// key. For name_twice it points to the second entry, the one that repeats the name. Local entries
// have their resource name checked as well as their container path, because either could lead out
// of the data folder. Bundles/../../c.zip goes down one level and up two, so it ends outside. In
// embedded_backslash the JSON escape leaves a single backslash. The two generated texts exceed
// limits: 5000 characters against 4096 bytes, and 20 nested arrays.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadManifestTest,
    ::testing::Values(
        BadManifestCase{"not_an_array", R"({"a": 1})", "expected"},
        BadManifestCase{"syntax", R"([{"Storage": "Local",}])", ""},
        BadManifestCase{"unknown_storage", R"([{"Storage": "Cloud", "ResourceName": "A"}])",
                        "(at /0/Storage)"},
        BadManifestCase{"storage_out_of_range", R"([{"Storage": 7, "ResourceName": "A"}])",
                        "(at /0/Storage)"},
        BadManifestCase{"no_name", R"([{"Storage": "Local"}])", "ResourceName"},
        BadManifestCase{"empty_name", R"([{"Storage": "Local", "ResourceName": ""}])",
                        "an empty resource name (at /0/ResourceName)"},
        BadManifestCase{"name_twice",
                        R"([{"Storage": "Local", "ResourceName": "A"},
                            {"Storage": "Local", "ResourceName": "A"}])",
                        "\"A\" is given twice (at /1/ResourceName)"},
        BadManifestCase{"keep_not_bool",
                        R"([{"Storage": "Local", "ResourceName": "A", "KeepContainer": "yes"}])",
                        "(at /0/KeepContainer)"},
        BadManifestCase{"local_parent",
                        R"([{"Storage": "Local", "ContainerPath": "../..", "ResourceName": "A"}])",
                        "leaves the bundled data (at /0/ContainerPath)"},
        BadManifestCase{"local_name_parent",
                        R"([{"Storage": "Local", "ResourceName": "../../etc/passwd"}])",
                        "leaves the bundled data"},
        BadManifestCase{"embedded_absolute",
                        R"([{"Storage": "EmbedBundle", "ContainerPath": "/etc/c.zip",
                             "ResourceName": "A"}])",
                        "leaves the bundled data (or is empty) (at /0/ContainerPath)"},
        BadManifestCase{"embedded_parent",
                        R"([{"Storage": "EmbedBundle", "ContainerPath": "Bundles/../../c.zip",
                             "ResourceName": "A"}])",
                        "leaves the bundled data"},
        BadManifestCase{"embedded_backslash",
                        R"([{"Storage": "EmbedBundle", "ContainerPath": "..\\c.zip",
                             "ResourceName": "A"}])",
                        "leaves the bundled data"},
        BadManifestCase{"embedded_empty", R"([{"Storage": "EmbedBundle", "ResourceName": "A"}])",
                        "leaves the bundled data (or is empty)"},
        BadManifestCase{"bundle_file",
                        R"([{"Storage": "Bundle", "ContainerPath": "file:///etc/passwd",
                             "ResourceName": "A"}])",
                        "must be an http or https address (at /0/ContainerPath)"},
        BadManifestCase{"bundle_ftp",
                        R"([{"Storage": "Bundle", "ContainerPath": "ftp://example.org/c.zip",
                             "ResourceName": "A"}])",
                        "must be an http or https address"},
        BadManifestCase{"bundle_relative",
                        R"([{"Storage": "Bundle", "ContainerPath": "Bundles/c.zip",
                             "ResourceName": "A"}])",
                        "must be an http or https address"},
        BadManifestCase{
            "long_text",
            R"([{"Storage": "Local", "ResourceName": ")" + std::string(5000, 'a') + R"("}])",
            "a text longer than 4096 bytes"},
        BadManifestCase{"too_deep", std::string(20, '[') + std::string(20, ']'), "deep"}),
    [](const auto& info) { return TestCases::Name(info.index, info.param.name); });

TEST(ManifestTest, AManifestLargerThanTheLimitIsRefused) {
    // One byte over the limit, yet otherwise a valid empty array padded with spaces, so the size
    // is the only reason left to refuse it.
    std::string text(ManifestLimits::MaxBytes + 1, ' ');
    text.front() = '[';
    text.back() = ']';
    EXPECT_THROW(ReadManifest(text, "m"), Engine::JsonError);
}

// Entries built in code never pass through ReadManifest, so the service has to check for
// duplicates itself. It reports them as invalid_argument, not as a JsonError, since there is no
// file or place to name.
TEST(ManifestTest, TheServiceRefusesANameGivenTwice) {
    // Used as a local object because this is a plain TEST without a fixture class.
    ResourceTesting::WorldFixture f;
    ResourceInfo a{ResourceStorageType::Local, "", "A", false};
    EXPECT_THROW(RuntimeResourceService({a, a}, f.hub, f.data.Path(), f.downloads.Path()),
                 std::invalid_argument);
}

struct PathCase {
    std::string path;
    bool contained;
};

class ContainedPathTest : public ::testing::TestWithParam<PathCase> {};

// The check looks at the text of the path alone; none of these files exist.
TEST_P(ContainedPathTest, OnlyRelativePathsWithoutParentsAreInside) {
    EXPECT_EQ(IsContainedPath(GetParam().path), GetParam().contained) << GetParam().path;
}

// Only a whole component of two dots counts as a parent step, so a/..b/c is accepted. A path with
// such a step is refused even where it would end inside again: a/../b amounts to b and is still
// false. The explicit length 3 keeps the zero byte in the last path, as a plain literal would stop
// at it and test just a, which is contained.
INSTANTIATE_TEST_SUITE_P(Paths, ContainedPathTest,
                         ::testing::Values(PathCase{"Bundles/c.zip", true}, PathCase{"c.zip", true},
                                           PathCase{"a/..b/c", true}, PathCase{"..", false},
                                           PathCase{"a/../b", false}, PathCase{"a/..", false},
                                           PathCase{"/abs", false}, PathCase{"a\\b", false},
                                           PathCase{"C:/x", false}, PathCase{"", false},
                                           PathCase{std::string("a\0b", 3), false}),
                         [](const auto& info) {
                             // The index goes in along with the path because gtest needs unique
                             // test names made of letters, digits and underscores, while these
                             // paths hold slashes and dots.
                             return TestCases::Name(info.index, info.param.path);
                         });

}  // namespace
