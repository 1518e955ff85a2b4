/*
 * Builds a synthetic story document as one JSON string, the same for the same options and seed.
 * GenerateStoryDocument checks the options, seeds the random engine and either hands over to
 * GenerateBundledStory or writes the plain form itself. Both cut the node numbers into scenes with
 * SceneSpans, then stream the player, the node graph, the characters, the stages and the story
 * data through an Emitter. What a node holds follows from its number, its place in its scene and
 * random picks. The order of the picks is part of the result: an extra draw shifts the ones after
 * it.
 */
#include "scheme/StoryGenerator.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/core/JsonWriter.h"

namespace Stories::Scheme {
namespace {

// Writes JSON with two-space indentation (or compact), keys in the order written.
class Emitter {
public:
    explicit Emitter(bool indent) : _indent(indent) {}

    Emitter& BeginObject() { return Open('{'); }
    Emitter& EndObject() { return Close('}'); }
    Emitter& BeginArray() { return Open('['); }
    Emitter& EndArray() { return Close(']'); }
    // A key takes the comma and line break that its value would otherwise take, and _afterKey
    // tells that value to leave them out. The space after the colon appears only at the indented
    // depths.
    Emitter& Key(std::string_view key) {
        Separate();
        Engine::JsonWriter::AppendQuoted(_out, key);
        _out += _indent && _first.size() <= kIndentDepth ? ": " : ":";
        _afterKey = true;
        return *this;
    }
    Emitter& String(std::string_view value) {
        Value();
        Engine::JsonWriter::AppendQuoted(_out, value);
        return *this;
    }
    Emitter& Int(std::int64_t value) {
        Value();
        _out += std::to_string(value);
        return *this;
    }
    // The text goes out unquoted and unchecked, so it must already be a valid JSON number; 0.75
    // keeps exactly that spelling.
    Emitter& Number(std::string_view text) {
        Value();
        _out += text;
        return *this;
    }
    Emitter& Bool(bool value) {
        Value();
        _out += value ? "true" : "false";
        return *this;
    }
    Emitter& Null() {
        Value();
        _out += "null";
        return *this;
    }
    // key: string
    Emitter& Field(std::string_view key, std::string_view value) { return Key(key).String(value); }

    // Moves the buffer out, so the emitter is finished after this call.
    std::string Take() {
        _out += '\n';
        return std::move(_out);
    }
    void Reserve(std::size_t n) { _out.reserve(n); }

private:
    void NewLine() {
        // Containers below the node level stay on one line: one node per line.
        if (_indent && _first.size() <= kIndentDepth) {
            _out += '\n';
            _out.append(_first.size() * 2, ' ');
        }
    }
    // Runs before each key and each array element. The innermost _first entry is true until its
    // container gets something, so commas go only between entries. At the root the stack is empty
    // and nothing is written.
    void Separate() {
        if (!_first.empty()) {
            if (!_first.back()) {
                _out += ',';
            }
            _first.back() = false;
            NewLine();
        }
    }
    // A value after a key follows it directly; an array element or the root has no key and does
    // its own separating.
    void Value() {
        if (_afterKey) {
            _afterKey = false;
        } else {
            Separate();
        }
    }
    // The container is itself a value of its parent, so Value must run before the push; afterwards
    // it would act on the new container instead.
    Emitter& Open(char c) {
        Value();
        _out += c;
        _first.push_back(true);
        return *this;
    }
    // The depth is taken before the pop and the line break made after it, so the bracket lines up
    // with the entries of the parent. An empty container closes at once, as [] or {}.
    Emitter& Close(char c) {
        bool empty = _first.back();
        bool deep = _first.size() > kIndentDepth;
        _first.pop_back();
        if (!empty && !deep) {
            NewLine();
        }
        _out += c;
        return *this;
    }

    // Tied to the nesting written around the nodes: one more container above them would need one
    // more here to keep each node on its own line.
    static constexpr std::size_t kIndentDepth = 8;
    bool _indent;
    std::string _out;
    // One entry per open container, innermost last; its size is the current depth.
    std::vector<bool> _first;
    bool _afterKey = false;
};

// Order and length both count: question phrases pick among the first three, dialog phrases among
// all eight through a literal 8.
constexpr std::string_view kEmotions[] = {"Neutral", "Smile",     "Wonder",    "Angry",
                                          "Fear",    "Depressed", "EvilSmile", "Dumps"};
// These ids must match the default_characters and the characters table of the plain form, and
// pick(3) relies on there being three.
constexpr std::string_view kSpeakers[] = {"heroine", "friend", "stranger"};
// Taken in turn by s % 4, so scene4 gets Stage_Cafe again; a change in length needs that 4 changed
// too.
constexpr std::string_view kStages[] = {"Stage_Cafe", "Stage_Street", "Stage_Park", "Stage_Flat"};

void Anim(Emitter& e, std::string_view key, std::string_view name, std::string_view playType) {
    e.Key(key).BeginObject().Field("name", name).Field("playType", playType).EndObject();
}

void Animations(Emitter& e, std::string_view pose) {
    e.Key("animations").BeginObject();
    Anim(e, "lids", "Blink", "Looped");
    Anim(e, "eyes", "Look", "Looped");
    Anim(e, "mouth", "Empty", "Unlooped");
    Anim(e, "pose", pose, "Looped");
    Anim(e, "mouth_emotion", "Calm", "FreezeInLastFrame");
    Anim(e, "eyes_emotion", "Calm", "FreezeInLastFrame");
    e.EndObject();
}

void Variant(Emitter& e, std::string_view id, std::string_view position, std::string_view direction,
             std::string_view pose) {
    e.Key(id).BeginObject().Field("position", position).Field("direction", direction);
    Animations(e, pose);
    e.EndObject();
}

// Prices rise by 10 in list order and the first item is free: light 0, tan 10, dark 20. Prefix and
// id make up both strings, so body and tan give look.body.tan and body_tan.
void LookItems(Emitter& e, std::string_view key, std::string_view prefix,
               std::initializer_list<std::string_view> ids) {
    e.Key(key).BeginObject();
    int cost = 0;
    for (auto id : ids) {
        std::string item(id);
        e.Key(item).BeginObject();
        e.Field("name", "look." + std::string(prefix) + "." + item);
        e.Field("skin", std::string(prefix) + "_" + item);
        e.Key("cost").BeginObject().Key("crystals").Int(cost).EndObject();
        e.EndObject();
        cost += 10;
    }
    e.EndObject();
}

// The ids passed to LookItems are repeated by hand in hairRefs, hairColorsRefs and defaultlooks,
// so renaming one means changing it there as well.
void Player(Emitter& e) {
    e.Key("player").BeginObject();
    e.Key("name")
        .BeginObject()
        .Key("nameLengthMin")
        .Int(2)
        .Key("nameLengthMax")
        .Int(12)
        .EndObject();
    e.Key("look").BeginObject();
    LookItems(e, "bodyColors", "body", {"light", "tan", "dark"});
    LookItems(e, "hairs", "hair", {"bob", "long", "curly"});
    LookItems(e, "hairColors", "haircolor", {"brown", "black", "red"});
    LookItems(e, "eyeColors", "eyes", {"green", "blue", "brown"});
    LookItems(e, "emotionCircle", "circle", {"plain", "stars"});
    LookItems(e, "frames", "frame", {"plain", "gold"});
    e.Key("hairRefs").BeginObject();
    // Every body colour lists every hair, and the loop below gives every hair every hair colour,
    // so no combination is left out.
    for (auto body : {"light", "tan", "dark"}) {
        e.Key(body).BeginArray().String("bob").String("long").String("curly").EndArray();
    }
    e.EndObject();
    e.Key("hairColorsRefs").BeginObject();
    for (auto hair : {"bob", "long", "curly"}) {
        e.Key(hair).BeginArray().String("brown").String("black").String("red").EndArray();
    }
    e.EndObject();
    e.EndObject();  // look
    e.Key("defaultlooks").BeginObject();
    e.Key("heroine").BeginObject();
    e.Field("bodyColor", "light").Field("hair", "bob").Field("hairColor", "brown");
    e.Field("eyeColor", "green").Field("emotionCircle", "plain").Field("frame", "plain");
    e.EndObject();
    e.EndObject();
    e.EndObject();  // player
}

// One scene as a run of consecutive node numbers, from first to first + count - 1.
struct SceneSpan {
    std::int64_t first;
    std::int64_t count;
};

// The number runs through the whole story and does not restart in a scene, so a link can lead into
// the next scene by id alone.
std::string NodeId(std::int64_t k) {
    std::string id(1, 'n');
    id += std::to_string(k);
    return id;
}

// The transition carries a number if one is given, else a text that is not empty, else null.
// Choice with "0" gives {"Choice":0}, and Passthrough alone gives {"Passthrough":null}.
void Link(Emitter& e, std::string_view target, std::string_view kind, const char* number = nullptr,
          std::string_view text = {}) {
    e.BeginObject().Field("node", target).Key("transition").BeginObject().Key(kind);
    if (number) {
        e.Number(number);
    } else if (!text.empty()) {
        e.String(text);
    } else {
        e.Null();
    }
    e.EndObject().EndObject();
}

// Scene sizes within a tenth of the wanted size.
std::vector<SceneSpan> SceneSpans(const StoryGeneratorOptions& options, std::mt19937_64& random) {
    std::vector<SceneSpan> scenes;
    // A wanted size of 100 gives a spread of 10 and scenes of 90 to 110 nodes. A size of zero
    // would keep the loop from advancing; the minimum of 10 that GenerateStoryDocument checks
    // leaves at least 9.
    const int spread = std::max(1, options.sceneSize / 10);
    for (std::int64_t first = 0; first < options.nodes;) {
        std::int64_t size =
            options.sceneSize - spread + static_cast<std::int64_t>(random() % (2 * spread + 1));
        // The last scene takes what is left and may be much shorter: 250 nodes after scenes of 105
        // and 98 leave 47.
        size = std::min(size, options.nodes - first);
        scenes.push_back({first, size});
        first += size;
    }
    return scenes;
}

// What the bundled data has: its characters, stages with their idle animations,
// music and sounds.
struct BundledStage {
    // The resource goes into the scenes table, while idle and music go into the first node of the
    // scene.
    std::string_view resource;
    std::string_view idle;
    std::string_view music;
};
constexpr BundledStage kBundledStages[] = {{"Stage_Station", "RainIdle", "music_rain_1"},
                                           {"Stage_Carriage", "CarriageIdle", "music_night_ride"},
                                           {"Stage_City", "Dawn", "music_city_dawn"}};
// The ids must be those in BundledCharacters and in the default_characters of the bundled form,
// since a dialog names its speaker by id.
constexpr std::string_view kBundledSpeakers[] = {"heroine", "mia", "conductor"};
constexpr std::string_view kNarrationPlaces[] = {"Up", "Middle", "Down"};
// A line is written as a key of a phrase object, so two equal entries could give one object the
// same key twice.
constexpr std::string_view kLines[] = {"The carriage sways as the lights of the town slide past.",
                                       "Did you hear that? Someone is walking on the roof.",
                                       "Tickets, please. This train does not stop until dawn.",
                                       "I packed sandwiches. Nobody ever packs sandwiches.",
                                       "Rain streaks the window in long silver lines.",
                                       "We could get off at the next station and never look back.",
                                       "The conductor's lamp swings in the dark corridor.",
                                       "You look like you have a secret, {name}.",
                                       "Somewhere ahead a bridge hums under the wheels.",
                                       "Let's not talk about home tonight.",
                                       "A door slams two carriages away.",
                                       "The tea is cold, but it is still tea."};
constexpr std::string_view kAnswers[] = {
    "Tell me more.", "Let's look around.", "Stay quiet.",      "Ask about the ticket.",
    "Smile at her.", "Follow the lamp.",   "Open the window.", "Check the map."};

void BundledCharacters(Emitter& e) {
    e.Key("characters").BeginObject().Key("characters").BeginObject();
    e.Key("heroine").BeginObject().Field("name", "character.heroine").Field("sex", "Female");
    e.Field("resource", "Heroine").Field("avatar", "HeroineAvatar").Field("group", "heroine");
    e.EndObject();
    e.Key("mia").BeginObject().Field("name", "Mia").Field("sex", "Female");
    e.Field("resource", "Mia").Field("avatar", "MiaAvatar").EndObject();
    e.Key("conductor").BeginObject().Field("name", "Conductor").Field("sex", "Male");
    e.Field("resource", "Conductor").Field("avatar", "ConductorAvatar").EndObject();
    e.EndObject().EndObject();
}

// Same graph shape as the plain form, but with real sentences and without overrides, extra
// characters or special transitions. It does not read brokenLinkEvery, so its links lead to nodes
// that exist.
std::string GenerateBundledStory(const StoryGeneratorOptions& options, std::mt19937_64& random) {
    // The engine's sequence is fixed by the C++ standard, and % keeps the picks equal on every
    // library, which standard distributions do not promise. n must not be zero.
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const std::vector<SceneSpan> scenes = SceneSpans(options, random);
    constexpr std::size_t kLineCount = std::size(kLines);
    constexpr std::size_t kAnswerCount = std::size(kAnswers);

    Emitter e(options.indent);
    // An estimate that spares reallocations, not a limit; a longer text still grows.
    e.Reserve(static_cast<std::size_t>(options.nodes) * 320 + 4096);
    e.BeginObject().Key("stories").BeginObject().Key("generated").BeginObject();
    Player(e);

    e.Key("story").BeginObject().Key("story").BeginObject();
    e.Field("entry", "n0");
    e.Key("scenes").BeginObject();
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const SceneSpan span = scenes[s];
        // The scenes table further down must use the same s % size, or a scene would play the idle
        // animation of another stage.
        const BundledStage& stage = kBundledStages[s % std::size(kBundledStages)];
        const std::string sceneId = "scene" + std::to_string(s);
        e.Key(sceneId).BeginObject().Field("id", sceneId);
        e.Key("default_characters").BeginObject();
        Variant(e, "heroine", "First", "Right", "Stand");
        Variant(e, "mia", "Third", "Left", "Stand");
        Variant(e, "conductor", "Sixth", "Left", "Stand");
        e.EndObject();
        e.Key("nodes").BeginArray();
        for (std::int64_t p = 0; p < span.count; ++p) {
            const std::int64_t k = span.first + p;
            const bool last = k == options.nodes - 1;
            const bool sceneEnd = p == span.count - 1;
            // Counted from the start of the scene: with choiceEvery 10, place 23 is slot 3.
            const std::int64_t slot = p % options.choiceEvery;
            // As in the plain story: a question at slot 0, its answers one and two
            // nodes long, meeting again at slot 4.
            auto choiceAt = [&](std::int64_t q) {
                // The node where the answers meet must lie in the same scene. With choiceEvery 10,
                // a scene of 25 nodes asks at places 10 and 20, one of 24 only at 10. The first
                // node of a scene never asks.
                return q > 0 && q % options.choiceEvery == 0 && q + 4 < span.count;
            };
            const bool choice = choiceAt(p);
            // Slots 1 to 3 are answers only if their question was really written; otherwise they
            // are ordinary nodes.
            const bool branch = slot >= 1 && slot <= 3 && choiceAt(p - slot);
            const bool sceneStart = p == 0;
            // 5 and 12 share no factor, so twelve nodes in a row start at twelve different lines.
            // Node 7 starts at 35 % 12 = 11, and its second line wraps round to 0.
            const auto line = [&](std::size_t i) {
                return std::string(kLines[(static_cast<std::size_t>(k) * 5 + i) % kLineCount]);
            };

            e.BeginObject().Field("id", NodeId(k));
            if (sceneStart) {
                e.Key("flags").Int(6);  // Start + SavePoint
                e.Field("animation", stage.idle);
            } else if (sceneEnd) {
                e.Key("flags").Int(last ? 8 : 12);  // Finish (+ SavePoint)
            } else if (choice) {
                // The SavePoint part of the 6 and 12 above. A question has at least four nodes
                // after it in its scene, so it is never the scene's end.
                e.Key("flags").Int(4);
            }
            if (sceneStart) {
                e.Key("audio").BeginObject().Key("actions").BeginArray();
                e.BeginObject().Key("id").BeginArray().String(stage.music).EndArray();
                e.Field("type", "PlayCollection").Key("fadeIn").Number("1.5");
                e.Key("loop").Bool(true).Key("shuffle").Bool(false).EndObject();
                e.EndArray().EndObject();
            } else if (k % 25 == 11) {
                // Nodes 11, 36, 61 and so on, unless the node starts a scene and has its music
                // instead.
                e.Key("audio").BeginObject().Key("actions").BeginArray();
                e.BeginObject().Key("id").BeginArray().String("sfx_train_horn").EndArray();
                e.Field("type", "Play").Key("delay").Number("0.2").EndObject();
                e.EndArray().EndObject();
            }

            e.Key("action").BeginObject();
            if (sceneStart) {
                e.Field("type", "FadeScreen").Key("fade_screen").BeginObject();
                e.Field("color", "black").Field("fade_type", "Hide").Key("time").Number("0.5");
                e.EndObject();
            } else if (choice) {
                e.Field("type", "Choices").Key("choices").BeginObject();
                e.Field("character", "heroine");
                e.Key("phrase").BeginObject().Field(line(0), kEmotions[pick(3)]).EndObject();
                e.Key("choices").BeginArray();
                // The two answers are neighbours in the list and so always differ; a pick of 7
                // gives entries 7 and 0.
                const std::size_t first = pick(kAnswerCount);
                for (std::size_t option = 0; option < 2; ++option) {
                    e.BeginObject().Field("phrase", kAnswers[(first + option) % kAnswerCount]);
                    // The first answer is free and the second costs 5 crystals.
                    e.Key("cost").BeginObject().Key("crystals").Int(option == 1 ? 5 : 0);
                    e.EndObject().EndObject();
                }
                e.EndArray().EndObject();
            } else if (!branch && k % 7 == 6) {
                e.Field("type", "Narration").Key("narration").BeginObject();
                // Only nodes such as 6, 13, 20 and 27 come here, where k / 7 is 0, 1, 2 and 3: Up,
                // Middle, Down and Up again.
                e.Field("direction", kNarrationPlaces[static_cast<std::size_t>(k / 7) % 3]);
                e.Key("text").BeginArray();
                const std::size_t texts = 1 + pick(3);
                for (std::size_t i = 0; i < texts; ++i) {
                    e.String(line(i));
                }
                e.EndArray().EndObject();
            } else {
                e.Field("type", "Dialog").Key("dialog").BeginObject();
                e.Field("character", kBundledSpeakers[pick(std::size(kBundledSpeakers))]);
                e.Key("phrase").BeginObject();
                // One or two phrases; line(0) and line(1) are neighbouring entries, so the keys of
                // this object differ.
                const std::size_t phrases = 1 + pick(2);
                for (std::size_t i = 0; i < phrases; ++i) {
                    e.Field(line(i), kEmotions[pick(8)]);
                }
                e.EndObject().EndObject();
            }
            e.EndObject();  // action

            e.Key("links").BeginArray();
            if (last) {
                // The end of the story.
            } else if (choice) {
                // Answer 0 starts at the next node, and answer 1 skips it.
                Link(e, NodeId(k + 1), "Choice", "0");
                Link(e, NodeId(k + 2), "Choice", "1");
            } else if (branch) {
                // With a question at node 10, node 11 jumps to 14, node 12 goes on to 13, and 13
                // goes to 14. The long expression is the number of the node at slot 4.
                Link(e, NodeId(slot == 2 ? k + 1 : span.first + p - slot + 4), "Passthrough");
            } else {
                // At the end of a scene this is the first node of the next one.
                Link(e, NodeId(k + 1), "Passthrough");
            }
            e.EndArray();
            e.EndObject();
        }
        e.EndArray().EndObject();
    }
    e.EndObject().EndObject().EndObject();  // scenes, story, story

    BundledCharacters(e);

    e.Key("scenes").BeginObject().Key("scenes").BeginObject();
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const std::string sceneId = "scene" + std::to_string(s);
        e.Key(sceneId).BeginObject().Field("id", sceneId);
        // Has to pick the stage by the same index as the graph above, whose first nodes name that
        // stage's animation and music.
        e.Field("resource", kBundledStages[s % std::size(kBundledStages)].resource);
        e.Key("fade_screen").BeginObject().Field("color", "black").Field("fade_type", "Open");
        e.Key("time").Number("0.75").EndObject().EndObject();
    }
    e.EndObject().EndObject();

    e.Key("storydata").BeginObject();
    e.Field("storyName", "The Night Line").Field("storyDescription", "A long ride to dawn.");
    e.Field("genre", "Romance").Field("icon", "icon_last_train").EndObject();

    // Closes generated, stories and the root, which Take needs for a complete document.
    e.EndObject().EndObject().EndObject();
    return e.Take();
}

}  // namespace

std::string GenerateStoryDocument(const StoryGeneratorOptions& options) {
    if (options.nodes < 1) {
        throw std::invalid_argument("a story needs at least one node");
    }
    // These limits carry the layout. SceneSpans needs scenes that cannot shrink to nothing, and
    // questions closer than 4 would fall on the answer nodes at slots 1 to 3. At exactly 4, the
    // node where answers meet can itself be the next question.
    if (options.sceneSize < 10 || options.choiceEvery < 4) {
        throw std::invalid_argument("scenes need at least 10 nodes and choices 4 nodes apart");
    }
    // Zero is allowed and means no broken links; the link code tests for it before it divides.
    if (options.brokenLinkEvery < 0) {
        throw std::invalid_argument("broken links every a negative number of nodes");
    }
    std::mt19937_64 random(options.seed);
    // The engine goes in by reference and unused, so the bundled form starts from the first number
    // of the seed.
    if (options.bundledCharacters) {
        return GenerateBundledStory(options, random);
    }
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    const std::vector<SceneSpan> scenes = SceneSpans(options, random);

    Emitter e(options.indent);
    e.Reserve(static_cast<std::size_t>(options.nodes) * 420 + 4096);
    e.BeginObject().Key("stories").BeginObject().Key("generated").BeginObject();
    Player(e);

    e.Key("story").BeginObject().Key("story").BeginObject();
    e.Field("entry", "n0");
    e.Key("scenes").BeginObject();
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const SceneSpan span = scenes[s];
        const std::string sceneId = "scene" + std::to_string(s);
        e.Key(sceneId).BeginObject().Field("id", sceneId);
        e.Key("default_characters").BeginObject();
        // The waiter is left out of these defaults, so a node that shows him must bring a full
        // variant of its own.
        Variant(e, "heroine", "First", "Right", "Stand");
        Variant(e, "friend", "Third", "Left", "Stand");
        Variant(e, "stranger", "Sixth", "Left", "Lean");
        e.EndObject();
        e.Key("nodes").BeginArray();
        for (std::int64_t p = 0; p < span.count; ++p) {
            const std::int64_t k = span.first + p;
            const std::string id = NodeId(k);
            const bool last = k == options.nodes - 1;
            const bool sceneEnd = p == span.count - 1;
            const std::int64_t slot = p % options.choiceEvery;
            // A question at slot 0; answer 0 is one node (slot 1), answer 1 two nodes
            // (slots 2 and 3); both meet again at slot 4.
            auto choiceAt = [&](std::int64_t q) {
                return q > 0 && q % options.choiceEvery == 0 && q + 4 < span.count;
            };
            const bool choice = choiceAt(p);
            const bool branch = slot >= 1 && slot <= 3 && choiceAt(p - slot);
            const bool sceneStart = p == 0;
            // A plain node may still end a scene, but never the story.
            const bool plain = !sceneStart && !choice && !branch && !last;
            // Nodes 4 and 8 of the whole story each get a special action, but only when plain.
            // With choiceEvery 4 and a first scene of at least 9 nodes, node 4 is a question and
            // no InputName is written.
            const bool inputName = plain && k == 4;
            const bool customize = plain && k == 8;

            e.BeginObject().Field("id", id);
            if (sceneStart) {
                e.Key("flags").Int(6);  // Start + SavePoint
                e.Field("animation", "Idle");
            } else if (sceneEnd) {
                e.Key("flags").Int(last ? 8 : 12);  // Finish (+ SavePoint)
            } else if (choice) {
                e.Key("flags").Int(4);
            }
            // Nodes such as 5, 18 and 31. The same flag chooses the AnimEnd link below, so that
            // link always waits for an animation its own node names.
            const bool sunset = plain && !sceneEnd && !customize && k % 13 == 5;
            if (sunset) {
                e.Field("animation", "Sunset");
            }

            // Nodes such as 3, 20 and 37. The override holds only what changes: a position and the
            // mouth animation, not a whole variant.
            if (!sceneStart && !choice && k % 17 == 3) {
                e.Key("override_character_parameters").BeginObject();
                e.Key("friend").BeginObject().Field("position", "Second");
                e.Key("animations").BeginObject();
                e.Key("mouth").BeginObject().Field("name", "Talk").Field("playType", "looped");
                e.EndObject().EndObject().EndObject();
                // Of those nodes the even ones, such as 20, also write null in place of an
                // override object.
                if (k % 2 == 0) {
                    e.Key("stranger").Null();
                }
                e.EndObject();
            }
            // Nodes such as 7, 30 and 53, which may be questions or answers too; only scene starts
            // are left out.
            if (!sceneStart && k % 23 == 7) {
                e.Key("characters").BeginObject();
                Variant(e, "waiter", "Nineth", "Middle", "Tray");
                e.EndObject();
            }

            if (sceneStart) {
                e.Key("audio").BeginObject().Key("actions").BeginArray();
                e.BeginObject().Key("id").BeginArray();
                // The first track changes with the scene and the second is shared: scene4 gets
                // music_calm_1 and music_calm_3.
                e.String("music_calm_" + std::to_string(s % 3)).String("music_calm_3");
                e.EndArray().Field("type", "PlayCollection").Key("fadeIn").Number("1.5");
                e.Key("loop").Bool(true).Key("shuffle").Bool(true).EndObject();
                e.EndArray().EndObject();
            } else if (k % 25 == 11) {
                e.Key("audio").BeginObject().Key("actions").BeginArray();
                e.BeginObject().Key("id").BeginArray().String("sfx_door").EndArray();
                e.Field("type", "Play").Key("delay").Number("0.2").EndObject();
                e.EndArray().EndObject();
            }

            e.Key("action").BeginObject();
            // The plain form writes text keys, not sentences. The first phrase of node 5 in scene0
            // is generated.scene0.n5.0; the node id in the key keeps it from clashing with the
            // keys of other nodes.
            const std::string text = "generated." + sceneId + "." + id;
            if (sceneStart) {
                e.Field("type", "FadeScreen").Key("fade_screen").BeginObject();
                e.Field("color", "black").Field("fade_type", "Hide").Key("time").Number("0.5");
                e.EndObject();
            } else if (choice) {
                e.Field("type", "Choices").Key("choices").BeginObject();
                e.Field("character", "heroine");
                e.Key("phrase").BeginObject().Field(text + ".q", kEmotions[pick(3)]).EndObject();
                e.Key("choices").BeginArray();
                for (int option = 0; option < 2; ++option) {
                    e.BeginObject().Field("phrase", text + ".a" + std::to_string(option));
                    e.Key("cost").BeginObject().Key("crystals").Int(option == 1 ? 5 : 0);
                    e.EndObject().EndObject();
                }
                e.EndArray().EndObject();
            } else if (inputName) {
                e.Field("type", "InputName").Field("input_name", "heroine");
            } else if (customize) {
                e.Field("type", "Customize").Key("customize").BeginObject();
                e.Field("character", "heroine").Field("mode", "HairStyle").EndObject();
            } else if (!branch && k % 7 == 6) {
                e.Field("type", "Narration").Key("narration").BeginObject();
                e.Field("direction", "Middle");
                e.Key("text").BeginArray().String(text + ".t0").EndArray().EndObject();
            } else {
                e.Field("type", "Dialog").Key("dialog").BeginObject();
                e.Field("character", kSpeakers[pick(3)]);
                e.Key("phrase").BeginObject();
                const std::size_t phrases = 1 + pick(2);
                for (std::size_t i = 0; i < phrases; ++i) {
                    e.Field(text + "." + std::to_string(i), kEmotions[pick(8)]);
                }
                e.EndObject().EndObject();
            }
            e.EndObject();  // action

            // The first case that fits wins, so the order decides. The story's end, questions and
            // answers come first, which keeps the branches whole whatever the number rules below
            // would give.
            e.Key("links").BeginArray();
            if (last) {
                // The end of the story.
            } else if (choice) {
                Link(e, NodeId(k + 1), "Choice", "0");
                Link(e, NodeId(k + 2), "Choice", "1");
            } else if (branch) {
                Link(e, NodeId(slot == 2 ? k + 1 : span.first + p - slot + 4), "Passthrough");
            } else if (customize) {
                // The same transition as an answer, but with a single way on.
                Link(e, NodeId(k + 1), "Choice", "0");
            } else if (sunset) {
                Link(e, NodeId(k + 1), "AnimEnd", nullptr, "Sunset");
            } else if (k % 11 == 9) {
                // Nodes such as 9, 20 and 31 have two links to one target, so either transition
                // leads on.
                Link(e, NodeId(k + 1), "Click");
                Link(e, NodeId(k + 1), "Wait", "3");
            } else if (options.brokenLinkEvery > 0 && k % options.brokenLinkEvery == 0) {
                // No node id starts with "lost", so the target cannot exist. Earlier cases take
                // some of the nodes: with brokenLinkEvery 10, node 20 gets Click and Wait instead.
                // Node 0 counts as a multiple too and gives lost0.
                Link(e, "lost" + std::to_string(k), "Passthrough");
            } else {
                Link(e, NodeId(k + 1), "Passthrough");
            }
            e.EndArray();
            e.EndObject();
        }
        e.EndArray().EndObject();
    }
    e.EndObject().EndObject().EndObject();  // scenes, story, story

    e.Key("characters").BeginObject().Key("characters").BeginObject();
    e.Key("heroine").BeginObject().Field("name", "character.heroine").Field("sex", "Female");
    e.Field("resource", "Heroine").Field("avatar", "HeroineAvatar").Field("group", "heroine");
    e.EndObject();
    e.Key("friend").BeginObject().Field("name", "character.friend").Field("sex", "Female");
    e.Field("resource", "Friend").Field("avatar", "FriendAvatar").EndObject();
    e.Key("stranger").BeginObject().Field("name", "character.stranger").Field("sex", "Male");
    e.Field("resource", "Stranger").Field("avatar", "StrangerAvatar").EndObject();
    // Nodes bring in the waiter by this id, so he needs a record although no scene has him by
    // default. Unlike the others he has no avatar field.
    e.Key("waiter").BeginObject().Field("name", "character.waiter").Field("sex", "Male");
    e.Field("resource", "Waiter").EndObject();
    e.EndObject().EndObject();

    e.Key("scenes").BeginObject().Key("scenes").BeginObject();
    // Walks the same spans as the graph, so each scene id written there has its entry here.
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        const std::string sceneId = "scene" + std::to_string(s);
        e.Key(sceneId).BeginObject().Field("id", sceneId);
        e.Field("resource", kStages[s % 4]);
        e.Key("fade_screen").BeginObject().Field("color", "black").Key("time").Number("0.75");
        e.EndObject().EndObject();
    }
    e.EndObject().EndObject();

    e.Key("storydata").BeginObject();
    e.Field("storyName", "story.generated.name")
        .Field("storyDescription", "story.generated.description");
    e.Field("genre", "story.generated.genre").Field("icon", "icon_generated").EndObject();

    // Closes generated, stories and the root.
    e.EndObject().EndObject().EndObject();
    return e.Take();
}

}  // namespace Stories::Scheme
