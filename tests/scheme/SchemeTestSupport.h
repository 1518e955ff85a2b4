#pragma once

// Small story documents for the scheme tests: a full document around the scenes of
// one story "s", so that each test writes only the part it is about.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "scheme/JsonValue.h"
#include "scheme/StoryScheme.h"

namespace SchemeTest {

// Joins texts by appending (no temporary strings inserted at the front).
template <class... Parts>
std::string Cat(const Parts&... parts) {
    std::string out;
    (out += ... += parts);
    return out;
}

// The six animation parts, with `pose` as the pose's name.
inline std::string Animations(std::string_view pose = "Stand") {
    std::string p(pose);
    return R"({"lids":{"name":"Blink","playType":"Looped"},"eyes":{"name":"Look","playType":"Looped"},)"
           R"("mouth":{"name":"Empty","playType":"Unlooped"},"pose":{"name":")" +
           p +
           R"(","playType":"Looped"},"mouth_emotion":{"name":"Calm","playType":"FreezeInLastFrame"},)"
           R"("eyes_emotion":{"name":"Calm","playType":"FreezeInLastFrame"}})";
}

// A character variant with every animation part.
inline std::string Variant(std::string_view position, std::string_view direction,
                           std::string_view pose = "Stand") {
    return R"({"position":")" + std::string(position) + R"(","direction":")" +
           std::string(direction) + R"(","animations":)" + Animations(pose) + "}";
}

// A node: id, extra members (without braces, may be empty) and links.
inline std::string Node(std::string_view id, std::string_view links, std::string_view extra = {}) {
    std::string node = R"({"id":")" + std::string(id) + "\"";
    if (!extra.empty()) {
        node += ",";
        node += extra;
    }
    return node + R"(,"links":[)" + std::string(links) + "]}";
}

inline std::string Link(std::string_view target,
                        std::string_view transition = R"("Passthrough":null)") {
    return R"({"node":")" + std::string(target) + R"(","transition":{)" + std::string(transition) +
           "}}";
}

// A scene content: id, default characters (object members) and nodes (array items).
inline std::string Scene(std::string_view id, std::string_view defaults, std::string_view nodes) {
    return Cat("\"", id, R"(":{"id":")", id, R"(","default_characters":{)", defaults,
               R"(},"nodes":[)", nodes, "]}");
}

// A whole document with one story "s" whose graph has `scenes` (object members)
// and the entry `entry`.
inline std::string Document(std::string_view scenes, std::string_view entry = "a1") {
    return R"({"stories":{"s":{)"
           R"("player":{"name":{"nameLengthMin":2,"nameLengthMax":10},)"
           R"("look":{"bodyColors":{},"hairs":{"bob":{"name":"look.bob","skin":"hair_bob","cost":{"crystals":0,"gems":3}}},)"
           R"("hairColors":{},"eyeColors":{},"emotionCircle":{},"frames":{},"hairRefs":{},"hairColorsRefs":{}},)"
           R"("defaultlooks":{}},)"
           R"("story":{"story":{"entry":")" +
           std::string(entry) + R"(","scenes":{)" + std::string(scenes) +
           R"(}}},)"
           R"("characters":{"characters":{"hero":{"name":"character.hero","sex":"Female","resource":"Hero","group":"hero"},)"
           R"("mia":{"name":"character.mia","sex":"Female","resource":"Mia"}}},)"
           R"("scenes":{"scenes":{"a":{"id":"a","resource":"StageA","fade_screen":{"color":"black"}}}},)"
           R"("storydata":{"storyName":"n","storyDescription":"d","genre":"g","icon":"i"}}}})";
}

// Reads a document keeping payloads and audio as written, as the authors' tool does.
inline std::unique_ptr<Stories::Logic::Settings::GameSettings> Parse(const std::string& text) {
    Stories::Logic::Settings::ReadOptions options;
    options.keepWrittenJson = true;
    return Stories::Logic::Settings::ParseGameSettings(text, "test.json", options);
}

inline Stories::Logic::Settings::Story& GraphOf(Stories::Logic::Settings::GameSettings& settings,
                                                std::string_view story = "s") {
    return settings.FindStory(Stories::Logic::Data::StoryId(story))->StoryRecord().Graph();
}

inline std::string ReadFixture(const std::string& name) {
    std::string path = std::string(STORIES_TEST_DIR) + "/fixtures/" + name;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return {};
    }
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
    }
    std::fclose(f);
    return text;
}

}  // namespace SchemeTest
