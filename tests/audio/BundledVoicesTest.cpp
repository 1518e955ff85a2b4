// The bundled story is voiced whole: every phrase of a dialog, the question of a
// question node and every narration text has its clip (the line's key is its
// audio id) in every language, and every clip the manifest lists for a voice is
// a line the story still speaks.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "audio/AudioLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/JsonValue.h"

namespace {

using Engine::JsonValue;
using Stories::Audio::AudioId;
using Stories::Audio::AudioLibrary;
using Stories::Audio::AudioPriority;
using Stories::Audio::AudioType;

const std::filesystem::path kData = STORIES_DATA_DIR;

JsonValue ReadJson(const std::filesystem::path& file) {
    return JsonValue::Parse(Engine::ReadFile(file).value_or(""), file.string());
}

const JsonValue& At(const JsonValue& value, std::initializer_list<std::string_view> keys) {
    const JsonValue* at = &value;
    for (auto key : keys) {
        at = at->Find(key);
        if (!at) {
            throw std::runtime_error("no member " + std::string(key));
        }
    }
    return *at;
}

// Each spoken line of every story: its key, and the node that says it.
struct Line {
    std::string key;
    std::string node;
};

std::vector<Line> SpokenLines() {
    const JsonValue doc = ReadJson(kData / "Stories" / "stories.json");
    std::vector<Line> lines;
    for (const auto& [storyId, story] : At(doc, {"stories"}).Members()) {
        for (const auto& [sceneKey, scene] : At(story, {"story", "story", "scenes"}).Members()) {
            for (const auto& node : At(scene, {"nodes"}).Items()) {
                const std::string id = At(node, {"id"}).AsString();
                const JsonValue* action = node.Find("action");
                if (!action) {
                    continue;
                }
                const std::string& type = At(*action, {"type"}).AsString();
                if (type == "Dialog") {
                    for (const auto& [key, emotion] : At(*action, {"dialog", "phrase"}).Members()) {
                        lines.push_back({key, id});
                    }
                } else if (type == "Choices") {
                    const auto& phrase = At(*action, {"choices", "phrase"}).Members();
                    if (!phrase.empty()) {
                        lines.push_back({phrase.front().first, id});
                    }
                } else if (type == "Narration") {
                    for (const auto& text : At(*action, {"narration", "text"}).Items()) {
                        lines.push_back({text.AsString(), id});
                    }
                }
            }
        }
    }
    return lines;
}

AudioLibrary BundledLibrary() {
    const auto file = kData / "Audio" / "manifest.json";
    return AudioLibrary::FromJson(Engine::ReadFile(file).value_or(""), file.string());
}

TEST(BundledVoices, EveryLineTheStorySpeaksHasItsVoiceInEveryLanguage) {
    const auto lines = SpokenLines();
    ASSERT_GT(lines.size(), 50u) << "the bundled story speaks";
    const auto library = BundledLibrary();
    for (const auto& line : lines) {
        const auto* voice = library.Find(AudioId(line.key));
        ASSERT_NE(voice, nullptr) << "node " << line.node << ": no voice " << line.key;
        EXPECT_EQ(voice->Type(), AudioType::Sound) << line.key;
        EXPECT_EQ(voice->Priority(), AudioPriority::High)
            << line.key << ": a voice takes a channel from any other sound";
        for (const char* language : {"En", "Ru"}) {
            const auto clip = kData / (voice->PathIn(language) + ".ogg");
            EXPECT_TRUE(std::filesystem::is_regular_file(clip))
                << "node " << line.node << ": " << clip;
        }
    }
}

TEST(BundledVoices, EveryVoiceClipIsALineTheStoryStillSpeaks) {
    std::set<std::string> spoken;
    for (const auto& line : SpokenLines()) {
        spoken.insert(line.key);
    }
    for (const char* language : {"En", "Ru"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(kData / "Audio" / "Voices" / language)) {
            const std::string name = entry.path().filename().string();
            ASSERT_GT(name.size(), 4u);
            EXPECT_EQ(name.substr(name.size() - 4), ".ogg") << entry.path();
            EXPECT_TRUE(spoken.count(name.substr(0, name.size() - 4)))
                << entry.path() << " is spoken by no line of the story";
        }
    }
}

// A key is a file name too: the last part of the clip's path, so it cannot hold
// a folder separator, and it is the same text on every file system.
TEST(BundledVoices, EveryLineKeyIsAPlainFileName) {
    for (const auto& line : SpokenLines()) {
        EXPECT_EQ(line.key.find_first_of("/\\:*?\"<>|"), std::string::npos)
            << "node " << line.node << ": " << line.key;
    }
}

}  // namespace
