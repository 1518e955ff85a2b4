/*
 * Checks how a JSON manifest becomes an audio library and how bad ones are refused. Good manifests
 * are read and their clips looked up by id; a table of malformed ones is then compared with the
 * exact error text. The last two tests cover the size limit and a library built straight from
 * manifest structures, without JSON. The bundled manifest's test needs the data folder at
 * STORIES_DATA_DIR; the others carry their input with them.
 */
#include "audio/AudioLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "tests/CaseNames.h"

namespace {

using Stories::Audio::AudioId;
using Stories::Audio::AudioLibrary;
using Stories::Audio::AudioPriority;
using Stories::Audio::AudioType;

// The member names and priorities vary in case ("music", "SOUND", "high") because the reader must
// accept any of these spellings. A priority may be a word or a number.
TEST(AudioLibrary, ElementsTakeTheirTypeFromTheMemberAndTheirIdFromThePathsLastPart) {
    auto library = AudioLibrary::FromJson(R"({
        "music": [{"path": "Audio/Music/music_rain_1", "priority": "Normal"}],
        "SOUND": [{"path": "sfx_click", "priority": 3},
                  {"path": "Audio/Voices/{language}/Tickets, please.", "priority": "high"}],
        "Effect": [{"path": "Audio/Sounds/page_turn"}]
    })",
                                          "manifest.json");
    // One music clip, two sounds and one effect.
    ASSERT_EQ(library.Size(), 4u);

    const auto* rain = library.Find(AudioId("music_rain_1"));
    // The null checks are ASSERTs because the lines after them dereference the pointer; an EXPECT
    // would go on and crash.
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->Type(), AudioType::Music);
    EXPECT_EQ(rain->Priority(), AudioPriority::Normal);
    EXPECT_EQ(rain->Path(), "Audio/Music/music_rain_1");
    EXPECT_FALSE(rain->IsLocalized());

    // A path without folders is its own id.
    const auto* click = library.Find(AudioId("sfx_click"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Type(), AudioType::Sound);
    // Priorities count from 1 in the order High, Normal, Low, so the manifest's 3 is Low.
    EXPECT_EQ(click->Priority(), AudioPriority::Low);

    // Only "/" splits a path, so the space, comma and full stop remain part of the id.
    const auto* voice = library.Find(AudioId("Tickets, please."));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->Priority(), AudioPriority::High);
    EXPECT_TRUE(voice->IsLocalized());
    // The language replaces the {language} folder exactly as passed, capital letter included.
    EXPECT_EQ(voice->PathIn("Ru"), "Audio/Voices/Ru/Tickets, please.");

    const auto* page = library.Find(AudioId("page_turn"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Type(), AudioType::Effect);
    EXPECT_EQ(page->Priority(), AudioPriority::Normal) << "a left-out priority is Normal";

    EXPECT_EQ(library.Find(AudioId("missing")), nullptr);
}

TEST(AudioLibrary, AnEmptyManifestGivesAnEmptyLibrary) {
    EXPECT_EQ(AudioLibrary::FromJson("{}", "manifest.json").Size(), 0u);
    // The three leading bytes are the UTF-8 byte order mark, which the reader has to skip. An
    // audio type with an empty array adds nothing.
    EXPECT_EQ(AudioLibrary::FromJson("\xEF\xBB\xBF{\"Music\": []}", "manifest.json").Size(), 0u);
}

TEST(AudioLibrary, TheBundledManifestReadsAndEveryClipIsThereInEveryLanguage) {
    std::string file = STORIES_DATA_DIR "/Audio/manifest.json";
    auto library = AudioLibrary::FromJson(Engine::ReadFile(file).value_or(""), file);
    // With an empty library the loop below would pass without looking at a single clip, so the
    // test stops here.
    ASSERT_GT(library.Size(), 0u);
    for (const auto& [id, element] : library.Audios()) {
        for (const char* language : {"En", "Ru"}) {
            // Manifest paths have no extension; the bundled clips are Ogg files, so ".ogg" is
            // added here.
            std::filesystem::path clip =
                std::filesystem::path(STORIES_DATA_DIR) / (element.PathIn(language) + ".ogg");
            EXPECT_TRUE(std::filesystem::is_regular_file(clip)) << clip;
        }
    }
    // These four ids must stay in the bundled manifest as music; renaming one there fails this
    // test.
    for (const char* music :
         {"music_rain_1", "music_rain_2", "music_night_ride", "music_city_dawn"}) {
        const auto* element = library.Find(AudioId(music));
        ASSERT_NE(element, nullptr) << music;
        EXPECT_EQ(element->Type(), AudioType::Music);
    }
}

// `message` starts with line and column, as in "1:21: the path is empty (at /Music/0/path)", since
// the test puts only "manifest.json:" in front of it.
struct BadManifest {
    std::string text;
    std::string message;  // the whole message after the file name
};

class AudioLibraryRefuses : public testing::TestWithParam<BadManifest> {};

// The whole text is compared, so a changed wording or position in the reader needs the same change
// in the table. Only JsonError is caught; any other exception fails the test.
TEST_P(AudioLibraryRefuses, NamingThePlace) {
    try {
        (void)AudioLibrary::FromJson(GetParam().text, "manifest.json");
        FAIL() << "accepted";
    } catch (const Engine::JsonError& error) {
        EXPECT_EQ(std::string(error.what()), "manifest.json:" + GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, AudioLibraryRefuses,
    testing::Values(
        BadManifest{"{\"Music\": [],\n \"Musik\": []}",
                    "2:11: \"Musik\" is no audio type (None, Music, Sound, Effect, All) "
                    "(at /Musik)"},
        BadManifest{R"({"Music": [{"path": "a/x"}, {"path": "b/x"}]})",
                    "1:29: a second clip with the id \"x\" (ids are the last part of the path "
                    "and must be unique) (at /Music/1)"},
        BadManifest{R"({"Music": [{"path": "a/x"}], "Sound": [{"path": "x"}]})",
                    "1:40: a second clip with the id \"x\" (ids are the last part of the path "
                    "and must be unique) (at /Sound/0)"},
        BadManifest{R"({"Music": [{"priority": "Low"}]})",
                    "1:12: the required key \"path\" is missing (at /Music/0)"},
        BadManifest{R"({"Music": [{"path": "x", "volume": 1}]})",
                    "1:36: unknown key \"volume\" (an audio resource has \"path\" and "
                    "\"priority\") (at /Music/0/volume)"},
        BadManifest{R"({"Music": [{"path": "x", "priority": "Urgent"}]})",
                    "1:38: \"Urgent\" is no audio priority (High, Normal, Low) "
                    "(at /Music/0/priority)"},
        BadManifest{R"({"Music": [{"path": "x", "priority": 0}]})",
                    "1:38: the number 0 is out of range (1 to 3) (at /Music/0/priority)"},
        BadManifest{R"({"Music": [{"path": "../../etc/passwd"}]})",
                    "1:21: the path must stay inside the data folder (no \".\" or \"..\" "
                    "folders) (at /Music/0/path)"},
        BadManifest{R"({"Music": [{"path": "/etc/passwd"}]})",
                    "1:21: the path must be relative to the data folder, not start with \"/\" "
                    "(at /Music/0/path)"},
        BadManifest{R"({"Music": [{"path": "Audio/"}]})",
                    "1:21: the path ends in \"/\", so it names no clip (at /Music/0/path)"},
        BadManifest{R"({"Music": [{"path": ""}]})", "1:21: the path is empty (at /Music/0/path)"},
        BadManifest{R"({"Music": [{"path": "Audio\\x"}]})",
                    "1:21: the path must separate folders with \"/\", not \"\\\" "
                    "(at /Music/0/path)"},
        BadManifest{R"({"Music": {"path": "x"}})",
                    "1:11: expected an array, found an object (at /Music)"},
        BadManifest{R"(["Music"])", "1:1: expected an object, found an array"},
        BadManifest{R"({"Music": [)", "1:12: not valid JSON: unexpected end of the document"}),
    [](const testing::TestParamInfo<BadManifest>& info) {
        // The manifests look much alike, so the message names the case. MessageName drops the
        // position up to the first ": ", which makes case 10
        // "10_the_path_is_empty_at_Music_0_path".
        return TestCases::MessageName(info.index, info.param.message);
    });

// The padding is whitespace inside an empty array, so the text is valid JSON and only its length,
// 13 bytes over the limit, can be the reason for refusal.
TEST(AudioLibrary, AManifestPastItsSizeIsRefusedBeforeItIsRead) {
    std::string text = "{\"Music\": [" + std::string(AudioLibrary::kMaxTextBytes, ' ') + "]}";
    EXPECT_THROW((void)AudioLibrary::FromJson(text, "manifest.json"), Engine::JsonError);
}

// Both paths end in "theme", and differing folders and types do not keep them apart. There is no
// JSON text here to give a position in, so the constructor throws std::invalid_argument with the
// id alone.
TEST(AudioLibrary, ALibraryBuiltFromTwoElementsOfOneIdFailsNamingTheId) {
    Stories::Audio::AudioManifest manifest{
        {AudioType::Music, {{"a/theme", AudioPriority::Normal}}},
        {AudioType::Sound, {{"b/theme", AudioPriority::Low}}},
    };
    try {
        AudioLibrary library(manifest);
        FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "An item with the same key has already been added: theme");
    }
}

}  // namespace
