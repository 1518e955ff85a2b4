#include "scheme/SchemeReader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "platform/core/JsonWriter.h"
#include "scheme/SchemeError.h"

namespace Stories::Scheme {

using namespace Logic::Settings;
using Logic::Data::BodyColorId;
using Logic::Data::CharacterGroupId;
using Logic::Data::CharacterId;
using Logic::Data::ColorId;
using Logic::Data::EmotionCircleId;
using Logic::Data::EyesColorId;
using Logic::Data::FrameId;
using Logic::Data::HairColorId;
using Logic::Data::HairId;
using Logic::Data::ResourceId;
using Logic::Data::SceneId;
using Logic::Data::StoryId;
using simdjson::dom::array;
using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

namespace {

std::string_view TypeNameOf(const element& e) {
    switch (e.type()) {
        case element_type::ARRAY:
            return "array";
        case element_type::OBJECT:
            return "object";
        case element_type::INT64:
        case element_type::UINT64:
            return "integer";
        case element_type::DOUBLE:
            return "double";
        case element_type::STRING:
            return "string";
        case element_type::BOOL:
            return "bool";
        case element_type::NULL_VALUE:
            return "null";
    }
    return "value";
}

[[noreturn]] void WrongType(const element& e, std::string_view expected) {
    throw SchemeError("expected " + std::string(expected) + ", found " +
                      std::string(TypeNameOf(e)));
}

// Runs `f`; an error leaving it gets `key` in front of its pointer.
template <class F>
inline void InKey(std::string_view key, F&& f) {
    try {
        f();
    } catch (SchemeError& e) {
        e.PrependKey(key);
        throw;
    }
}

template <class F>
inline void AtIndex(std::size_t index, F&& f) {
    try {
        f();
    } catch (SchemeError& e) {
        e.PrependIndex(index);
        throw;
    }
}

object AsObject(const element& e) {
    if (e.type() != element_type::OBJECT) {
        WrongType(e, "an object");
    }
    return e.get_object().value_unsafe();
}

array AsArray(const element& e) {
    if (e.type() != element_type::ARRAY) {
        WrongType(e, "an array");
    }
    return e.get_array().value_unsafe();
}

std::string_view AsStringView(const element& e) {
    if (e.type() != element_type::STRING) {
        WrongType(e, "a string");
    }
    return e.get_string().value_unsafe();
}

std::string AsString(const element& e) {
    return std::string(AsStringView(e));
}

bool AsBool(const element& e) {
    if (e.type() != element_type::BOOL) {
        WrongType(e, "true or false");
    }
    return e.get_bool().value_unsafe();
}

double AsDouble(const element& e) {
    switch (e.type()) {
        case element_type::DOUBLE:
            return e.get_double().value_unsafe();
        case element_type::INT64:
            return static_cast<double>(e.get_int64().value_unsafe());
        case element_type::UINT64:
            return static_cast<double>(e.get_uint64().value_unsafe());
        default:
            WrongType(e, "a number");
    }
}

std::int32_t AsInt(const element& e) {
    if (e.type() == element_type::INT64) {
        std::int64_t v = e.get_int64().value_unsafe();
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(v);
        }
        throw SchemeError("the number " + std::to_string(v) + " does not fit a 32-bit integer");
    }
    if (e.type() == element_type::DOUBLE) {
        double d = e.get_double().value_unsafe();
        if (d == static_cast<double>(static_cast<std::int32_t>(d)) && d >= -2147483648.0 &&
            d <= 2147483647.0) {
            return static_cast<std::int32_t>(d);
        }
        throw SchemeError("expected a whole number, found " + std::to_string(d));
    }
    if (e.type() == element_type::UINT64) {
        throw SchemeError("the number does not fit a 32-bit integer");
    }
    WrongType(e, "a whole number");
}

// An enumeration by member name (with case) or by number.
template <class E>
E AsEnum(const element& e) {
    if (e.type() == element_type::STRING) {
        std::string_view name = e.get_string().value_unsafe();
        if (auto value = EnumFromName<E>(name)) {
            return *value;
        }
        throw SchemeError("\"" + std::string(name) + "\" is no " +
                          std::string(EnumMembers<E>::typeName) + " (one of " +
                          EnumMemberList<E>() + ")");
    }
    if (e.type() == element_type::INT64 || e.type() == element_type::DOUBLE ||
        e.type() == element_type::UINT64) {
        return static_cast<E>(AsInt(e));
    }
    WrongType(e, "a member name of " + std::string(EnumMembers<E>::typeName) + " or a number");
}

bool IsNull(const element& e) {
    return e.type() == element_type::NULL_VALUE;
}

// Compares a key with a literal; the length is known here, so the compiler needs
// no call for it.
template <std::size_t N>
inline bool Is(std::string_view key, const char (&literal)[N]) {
    return key.size() == N - 1 && std::memcmp(key.data(), literal, N - 1) == 0;
}

// The action type whose payload key this is (see GameNodeActionData::PayloadKey),
// or -1: literal comparisons, picked by length, instead of a loop over the types.
int PayloadIndexOf(std::string_view key) {
    switch (key.size()) {
        case 6:
            return Is(key, "dialog") ? static_cast<int>(GameNodeActionType::Dialog) : -1;
        case 7:
            return Is(key, "choices") ? static_cast<int>(GameNodeActionType::Choices) : -1;
        case 8:
            return Is(key, "minigame") ? static_cast<int>(GameNodeActionType::Minigame) : -1;
        case 9:
            if (Is(key, "customize")) {
                return static_cast<int>(GameNodeActionType::Customize);
            }
            return Is(key, "narration") ? static_cast<int>(GameNodeActionType::Narration) : -1;
        case 10:
            return Is(key, "input_name") ? static_cast<int>(GameNodeActionType::InputName) : -1;
        case 11:
            if (Is(key, "interactive")) {
                return static_cast<int>(GameNodeActionType::Interactive);
            }
            return Is(key, "fade_screen") ? static_cast<int>(GameNodeActionType::FadeScreen) : -1;
        default:
            return -1;
    }
}

// Checks that every required key was seen; `seen` has bit i set for required[i].
template <std::size_t N>
void RequireKeys(unsigned seen, const std::string_view (&required)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (!(seen & (1u << i))) {
            throw SchemeError("the required key \"" + std::string(required[i]) + "\" is missing");
        }
    }
}

// Reads the members of a record object: `member(key, value)` reads one member and
// returns the bit of `required` it stands for (0 for an optional or unknown key).
// An error inside gets the key in front of its pointer; then every required key
// must have been seen.
template <std::size_t N, class ReadMember>
void ReadRecord(const element& e, const std::string_view (&required)[N], ReadMember&& member) {
    unsigned seen = 0;
    for (auto field : AsObject(e)) {
        std::string_view key = field.key;
        InKey(key, [&] { seen |= member(key, field.value); });
    }
    RequireKeys(seen, required);
}

// Calls `item(index, value)` for each value of an array; an error inside gets the
// index in front of its pointer.
template <class ReadItem>
void ForEachItem(array items, ReadItem&& item) {
    std::size_t i = 0;
    for (element value : items) {
        AtIndex(i, [&] { item(i, value); });
        ++i;
    }
}

// Reads a JSON object as a map: each key through `makeKey`, each value through
// `read` (which returns the value). Duplicate keys are an error.
template <class K, class V, class ReadValue>
void ReadMap(const element& e, OrderedMap<K, V>& out, ReadValue&& read) {
    object obj = AsObject(e);
    out.Reserve(obj.size());
    for (auto field : obj) {
        InKey(field.key, [&] {
            if (!out.Insert(K(field.key), read(field.value))) {
                throw SchemeError("the key \"" + std::string(field.key) + "\" is given twice");
            }
        });
    }
}

}  // namespace

struct SchemeReader::Impl {
    explicit Impl(const ReadOptions& options) : keepWrittenJson(options.keepWrittenJson) {}

    const bool keepWrittenJson;
    // Where the scene being read keeps its actions' localization keys.
    TextArena* sceneTexts = nullptr;
    // Up to this many keys a repeated key is looked for by comparing.
    static constexpr std::size_t kLinearKeys = 16;

    void ReadAnim(const element& e, AnimParameters& out) {
        static constexpr std::string_view required[] = {"name", "playType"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    out._name.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "playType")) {
                    out._playType = AsEnum<AnimationPlayType>(field.value);
                    seen |= 2;
                } else if (Is(key, "mixTime")) {
                    out._mixTime = static_cast<float>(AsDouble(field.value));
                } else if (Is(key, "start")) {
                    out._min = AsInt(field.value);
                } else if (Is(key, "finish")) {
                    out._max = AsInt(field.value);
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadAnimations(const element& e, CharacterAnimations& out) {
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            auto* part = out.Part(key);
            if (!part) {
                continue;
            }
            InKey(key, [&] {
                if (IsNull(field.value)) {
                    part->reset();
                    return;
                }
                AnimParameters anim;
                ReadAnim(field.value, anim);
                *part = std::move(anim);
            });
        }
    }

    VariantCharacterPtr ReadVariant(const element& e, const CharacterId& id) {
        static constexpr std::string_view required[] = {"position", "direction"};
        auto variant = std::make_shared<VariantCharacterData>();
        variant->_id = id;
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "position")) {
                    variant->_position = AsEnum<CharacterPosition>(field.value);
                    seen |= 1;
                } else if (Is(key, "direction")) {
                    variant->_direction = AsEnum<Direction>(field.value);
                    seen |= 2;
                } else if (Is(key, "animations")) {
                    if (IsNull(field.value)) {
                        variant->_animations.reset();
                        return;
                    }
                    CharacterAnimations animations;
                    ReadAnimations(field.value, animations);
                    variant->_animations = std::move(animations);
                }
            });
        }
        RequireKeys(seen, required);
        return variant;
    }

    void ReadCharacterMap(const element& e, CharacterMap& out) {
        object obj = AsObject(e);
        out.Reserve(obj.size());
        for (auto field : obj) {
            InKey(field.key, [&] {
                CharacterId id(field.key);
                auto variant = ReadVariant(field.value, id);
                if (!out.Insert(std::move(id), std::move(variant))) {
                    throw SchemeError("the character \"" + std::string(field.key) +
                                      "\" is given twice");
                }
            });
        }
    }

    void ReadFade(const element& e, FadeScreenData& out) {
        static constexpr std::string_view required[] = {"color"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "color")) {
                out._colorId = ColorId(AsStringView(v));
                return 1;
            }
            if (Is(key, "fade_type")) {
                out._fadeType = AsEnum<FadeType>(v);
            } else if (Is(key, "time")) {
                out._time = AsDouble(v);
            }
            return 0;
        });
    }

    // A phrase map: its entries (unique keys, in document order) in the scene's
    // arena. A second "phrase" of the same record adds to the first.
    void ReadPhraseMap(const element& e, std::span<const PhraseEntry>& out) {
        object obj = AsObject(e);
        std::span<PhraseEntry> entries =
            sceneTexts->KeepArray<PhraseEntry>(out.size() + obj.size());
        std::copy(out.begin(), out.end(), entries.begin());
        std::size_t count = out.size();
        std::unordered_set<std::string_view> seen;  // only for long maps
        for (auto field : obj) {
            InKey(field.key, [&] {
                std::string_view key = field.key;
                bool twice = false;
                if (count <= kLinearKeys) {
                    for (std::size_t i = 0; i < count && !twice; ++i) {
                        twice = entries[i].first == key;
                    }
                } else {
                    if (seen.empty()) {
                        for (std::size_t i = 0; i < count; ++i) {
                            seen.insert(entries[i].first);
                        }
                    }
                    twice = seen.count(key) != 0;
                }
                if (twice) {
                    throw SchemeError("the key \"" + std::string(key) + "\" is given twice");
                }
                entries[count] = PhraseEntry(sceneTexts->Keep(key), AsEnum<Emotion>(field.value));
                if (!seen.empty()) {
                    seen.insert(entries[count].first);
                }
                ++count;
            });
        }
        out = entries.first(count);
    }

    void ReadDialog(const element& e, GameDialogData& out) {
        static constexpr std::string_view required[] = {"character", "phrase"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "phrase")) {
                ReadPhraseMap(v, out._phrases);
                return 2;
            }
            return 0;
        });
    }

    void ReadNarration(const element& e, NarrationData& out) {
        static constexpr std::string_view required[] = {"direction", "text"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "direction")) {
                out._direction = AsEnum<Direction>(v);
                return 1;
            }
            if (Is(key, "text")) {
                array texts = AsArray(v);
                // A repeated "text" adds to the earlier one.
                const std::size_t before = out._narrations.size();
                std::span<std::string_view> keys =
                    sceneTexts->KeepArray<std::string_view>(before + texts.size());
                std::copy(out._narrations.begin(), out._narrations.end(), keys.begin());
                ForEachItem(texts, [&](std::size_t i, const element& text) {
                    keys[before + i] = sceneTexts->Keep(AsStringView(text));
                });
                out._narrations = keys;
                return 2;
            }
            return 0;
        });
    }

    void ReadCustomize(const element& e, CustomizeData& out) {
        static constexpr std::string_view required[] = {"character", "mode"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "mode")) {
                out._mode = AsEnum<CustomizeMode>(v);
                return 2;
            }
            return 0;
        });
    }

    void ReadCost(const element& e, OrderedMap<ResourceId, int>& out) {
        ReadMap(e, out, [this](const element& v) { return static_cast<int>(AsInt(v)); });
    }

    void ReadChoice(const element& e, ChoiceData& out) {
        static constexpr std::string_view required[] = {"phrase"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "phrase")) {
                out._phrase = sceneTexts->Keep(AsStringView(v));
                return 1;
            }
            if (Is(key, "cost")) {
                ReadCost(v, out._costData);
            }
            return 0;
        });
    }

    void ReadChoices(const element& e, ChoicesData& out) {
        static constexpr std::string_view required[] = {"character", "phrase", "choices"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "character")) {
                out._character = CharacterId(AsStringView(v));
                return 1;
            }
            if (Is(key, "phrase")) {
                ReadPhraseMap(v, out._phrase);
                return 2;
            }
            if (Is(key, "choices")) {
                array choices = AsArray(v);
                out._choices.resize(choices.size());
                ForEachItem(choices, [&](std::size_t i, const element& choice) {
                    ReadChoice(choice, out._choices[i]);
                });
                return 4;
            }
            return 0;
        });
    }

    void ReadMinigame(const element& e, MinigameData& out) {
        static constexpr std::string_view required[] = {"type", "logic_path"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "type")) {
                out._type.assign(AsStringView(v));
                return 1;
            }
            if (Is(key, "logic_path")) {
                out._logicPath.assign(AsStringView(v));
                return 2;
            }
            return 0;
        });
    }

    void ReadAction(const element& e, GameNodeActionData& action) {
        // One pass: the type and the payload candidates (the payload of the type is
        // read once the type is known, wherever it stands).
        element typeValue;
        bool hasType = false;
        element candidates[8];
        bool present[8] = {};
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            if (Is(key, "type")) {
                typeValue = field.value;
                hasType = true;
                continue;
            }
            const int t = PayloadIndexOf(key);
            if (t >= 0) {
                candidates[t] = field.value;
                present[t] = true;
            }
        }
        if (!hasType) {
            throw SchemeError("the required key \"type\" is missing");
        }
        InKey("type", [&] { action._type = AsEnum<GameNodeActionType>(typeValue); });
        std::string_view payloadKey = GameNodeActionData::PayloadKey(action._type);
        if (payloadKey.empty()) {
            return;
        }
        const int typeIndex = static_cast<int>(action._type);
        if (!present[typeIndex] || IsNull(candidates[typeIndex])) {
            return;
        }
        element payload = candidates[typeIndex];
        InKey(payloadKey, [&] {
            switch (action._type) {
                case GameNodeActionType::Dialog:
                    ReadDialog(payload, action._payload.emplace<1>());
                    break;
                case GameNodeActionType::Customize:
                    ReadCustomize(payload, action._payload.emplace<2>());
                    break;
                case GameNodeActionType::Narration:
                    ReadNarration(payload, action._payload.emplace<3>());
                    break;
                case GameNodeActionType::Interactive:
                    action._payload.emplace<4>(AsString(payload));
                    break;
                case GameNodeActionType::Minigame:
                    ReadMinigame(payload, action._payload.emplace<5>());
                    break;
                case GameNodeActionType::Choices:
                    ReadChoices(payload, action._payload.emplace<6>());
                    break;
                case GameNodeActionType::InputName:
                    action._payload.emplace<7>(AsString(payload));
                    break;
                case GameNodeActionType::FadeScreen:
                    ReadFade(payload, action._payload.emplace<8>());
                    break;
            }
        });
        if (keepWrittenJson) {
            AppendJson(action._payloadText, payload);
        }
    }

    void ReadAudioAction(const element& e, AudioAction& out) {
        static constexpr std::string_view required[] = {"id", "type"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    array ids = AsArray(field.value);
                    out._id.reserve(ids.size());
                    std::size_t i = 0;
                    for (element id : ids) {
                        AtIndex(i++, [&] { out._id.emplace_back(AsStringView(id)); });
                    }
                    seen |= 1;
                } else if (Is(key, "type")) {
                    out._audioActionType = AsEnum<AudioActionType>(field.value);
                    seen |= 2;
                } else if (Is(key, "delay")) {
                    out._delay = AsDouble(field.value);
                } else if (Is(key, "fadeIn")) {
                    out._fadeIn = AsDouble(field.value);
                } else if (Is(key, "fadeOut")) {
                    out._fadeOut = AsDouble(field.value);
                } else if (Is(key, "loop")) {
                    out._looped = AsBool(field.value);
                } else if (Is(key, "shuffle")) {
                    out._shuffle = AsBool(field.value);
                }
            });
        }
        RequireKeys(seen, required);
    }

    AudioDataPtr ReadAudio(const element& e) {
        auto audio = std::make_shared<AudioData>();
        for (auto field : AsObject(e)) {
            if (!Is(field.key, "actions")) {
                continue;
            }
            InKey(field.key, [&] {
                if (IsNull(field.value)) {
                    return;
                }
                array actions = AsArray(field.value);
                audio->_audioActions.resize(actions.size());
                std::size_t i = 0;
                for (element action : actions) {
                    AtIndex(i, [&] { ReadAudioAction(action, audio->_audioActions[i]); });
                    ++i;
                }
                audio->_hasActions = true;
                if (keepWrittenJson) {
                    AppendJson(audio->_actionsText, field.value);
                }
            });
        }
        return audio;
    }

    void ReadLink(const element& e, GameNodeLink& out) {
        static constexpr std::string_view required[] = {"node", "transition"};
        ReadRecord(e, required, [&](std::string_view key, const element& v) -> unsigned {
            if (Is(key, "node")) {
                out._node.assign(AsStringView(v));
                return 1;
            }
            if (Is(key, "transition")) {
                object transition = AsObject(v);
                out._transitionType.clear();
                out._transitionValue = JsonValue();
                // Only the first member counts.
                for (auto member : transition) {
                    out._transitionType.assign(member.key);
                    if (!IsNull(member.value)) {
                        out._transitionValue = ToJsonValue(member.value);
                    }
                    break;
                }
                return 2;
            }
            return 0;
        });
    }

    static constexpr std::size_t kNoAction = static_cast<std::size_t>(-1);

    // Reads a node. Its links are appended to `links` (the scene's), `linkCount`
    // tells how many; its action, if any, is appended to `actions` at `actionIndex`.
    void ReadNode(const element& e, GameNode& out, std::vector<GameNodeLink>& links,
                  std::size_t& linkCount, std::vector<GameNodeActionData>& actions,
                  std::size_t& actionIndex) {
        static constexpr std::string_view required[] = {"id", "links"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "links")) {
                    array items = AsArray(field.value);
                    links.resize(links.size() - linkCount);  // a repeated key replaces
                    const std::size_t first = links.size();
                    links.resize(first + items.size());
                    std::size_t i = 0;
                    for (element link : items) {
                        AtIndex(i, [&] { ReadLink(link, links[first + i]); });
                        ++i;
                    }
                    linkCount = items.size();
                    seen |= 2;
                } else if (Is(key, "animation")) {
                    if (!IsNull(field.value)) {
                        out.MutableDetails().animation = AsString(field.value);
                    }
                } else if (Is(key, "flags")) {
                    out._flags = AsEnum<GameNodeFlags>(field.value);
                } else if (Is(key, "audio")) {
                    out._audio = IsNull(field.value) ? nullptr : ReadAudio(field.value);
                } else if (Is(key, "action")) {
                    if (IsNull(field.value)) {
                        actionIndex = kNoAction;  // an earlier "action" of the node is unused
                        return;
                    }
                    // Into the scene's array; the node points at it once the array is
                    // complete (see ReadSceneContent).
                    if (actionIndex == kNoAction) {
                        actionIndex = actions.size();
                        actions.emplace_back();
                    } else {
                        actions[actionIndex] = GameNodeActionData();
                    }
                    ReadAction(field.value, actions[actionIndex]);
                } else if (Is(key, "characters")) {
                    if (IsNull(field.value)) {
                        if (out._details) {
                            out._details->nodeCharacters.reset();
                        }
                        return;
                    }
                    auto& own = out.MutableDetails().nodeCharacters;
                    own = std::make_unique<CharacterMap>();
                    ReadCharacterMap(field.value, *own);
                } else if (Is(key, "override_character_parameters")) {
                    if (IsNull(field.value)) {
                        if (out._details) {
                            out._details->overrides.reset();
                        }
                        return;
                    }
                    auto& overrides = out.MutableDetails().overrides;
                    overrides = std::make_unique<OverrideMap>();
                    ReadMap(field.value, *overrides, [this](const element& v) {
                        if (!IsNull(v) && v.type() != element_type::OBJECT) {
                            WrongType(v, "null or an object");
                        }
                        return ToJsonValue(v);
                    });
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadSceneContent(const element& e, SceneContentData& out) {
        static constexpr std::string_view required[] = {"id", "default_characters", "nodes"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id = SceneId(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "default_characters")) {
                    ReadCharacterMap(field.value, out._defaultCharacters);
                    seen |= 2;
                } else if (Is(key, "nodes")) {
                    sceneTexts = &out._texts;
                    array nodes = AsArray(field.value);
                    out._nodes.clear();
                    out._nodes.resize(nodes.size());
                    out._links.clear();
                    out._links.reserve(nodes.size() + nodes.size() / 4);
                    out._actions.clear();
                    out._actions.reserve(nodes.size());
                    struct Parts {
                        std::size_t firstLink = 0;
                        std::size_t linkCount = 0;
                        std::size_t action = kNoAction;
                    };
                    std::vector<Parts> parts(nodes.size());
                    std::size_t i = 0;
                    for (element node : nodes) {
                        AtIndex(i, [&] {
                            Parts& p = parts[i];
                            p.firstLink = out._links.size();
                            ReadNode(node, out._nodes[i], out._links, p.linkCount, out._actions,
                                     p.action);
                        });
                        ++i;
                    }
                    // The arrays are complete: now the nodes can point into them
                    // (moving the scene keeps the arrays where they are).
                    for (std::size_t n = 0; n < parts.size(); ++n) {
                        GameNode& node = out._nodes[n];
                        node._links = std::span<GameNodeLink>(
                            out._links.data() + parts[n].firstLink, parts[n].linkCount);
                        node._action = nullptr;
                        node._customizes = false;
                        if (parts[n].action != kNoAction) {
                            node._action = &out._actions[parts[n].action];
                            node._customizes = node._action->Customize() != nullptr;
                        }
                    }
                    seen |= 4;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadStory(const element& e, Story& out, const StoryId& storyId) {
        static constexpr std::string_view required[] = {"entry", "scenes"};
        unsigned seen = 0;
        out._storyId = storyId;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "entry")) {
                    out._entry.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "scenes")) {
                    object scenes = AsObject(field.value);
                    out._scenes.Reserve(scenes.size());
                    for (auto scene : scenes) {
                        InKey(scene.key, [&] {
                            SceneContentData content;
                            content._key = std::string(scene.key);
                            content._story = storyId;
                            ReadSceneContent(scene.value, content);
                            std::string key(scene.key);
                            if (!out._scenes.Insert(std::move(key), std::move(content))) {
                                throw SchemeError("the scene key \"" + std::string(scene.key) +
                                                  "\" is given twice");
                            }
                        });
                    }
                    seen |= 2;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadStoryGraph(const element& e, StoryGraph& out, const StoryId& storyId) {
        static constexpr std::string_view required[] = {"story"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            if (Is(field.key, "story")) {
                InKey(field.key, [&] { ReadStory(field.value, out._story, storyId); });
                seen |= 1;
            }
        }
        RequireKeys(seen, required);
    }

    void ReadCharacter(const element& e, CharacterData& out) {
        static constexpr std::string_view required[] = {"name", "sex", "resource"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    out._characterName.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "sex")) {
                    out._sex = AsEnum<Sex>(field.value);
                    seen |= 2;
                } else if (Is(key, "resource")) {
                    out._resource.assign(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "avatar")) {
                    if (IsNull(field.value)) {
                        out._avatar.reset();
                    } else {
                        out._avatar = AsString(field.value);
                    }
                } else if (Is(key, "group")) {
                    if (IsNull(field.value)) {
                        out._group.reset();
                    } else {
                        out._group = CharacterGroupId(AsStringView(field.value));
                    }
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadCharacters(const element& e, CharactersData& out) {
        static constexpr std::string_view required[] = {"characters"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            if (Is(field.key, "characters")) {
                InKey(field.key, [&] {
                    ReadMap(field.value, out._characters, [this](const element& v) {
                        CharacterData character;
                        ReadCharacter(v, character);
                        return character;
                    });
                });
                seen |= 1;
            }
        }
        RequireKeys(seen, required);
    }

    void ReadSceneData(const element& e, SceneData& out) {
        static constexpr std::string_view required[] = {"id", "resource", "fade_screen"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "id")) {
                    out._id = SceneId(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "resource")) {
                    out._resource.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "fade_screen")) {
                    ReadFade(field.value, out._fadeScreen);
                    seen |= 4;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadScenes(const element& e, ScenesData& out) {
        static constexpr std::string_view required[] = {"scenes"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            if (Is(field.key, "scenes")) {
                InKey(field.key, [&] {
                    ReadMap(field.value, out._scenes, [this](const element& v) {
                        auto scene = std::make_unique<SceneData>();
                        ReadSceneData(v, *scene);
                        return scene;
                    });
                });
                seen |= 1;
            }
        }
        RequireKeys(seen, required);
        out._view = {};
        out._view.Reserve(out._scenes.Size());
        for (const auto& [id, scene] : out._scenes) {
            out._view.Append(id, scene.get());
        }
    }

    std::shared_ptr<const LookItemDesc> ReadLookItem(const element& e) {
        static constexpr std::string_view required[] = {"name", "skin"};
        auto item = std::make_shared<LookItemDesc>();
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    item->_name.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "skin")) {
                    item->_skin.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "cost")) {
                    ReadCost(field.value, item->_costData);
                }
            });
        }
        RequireKeys(seen, required);
        return item;
    }

    template <class Id>
    std::vector<Id> ReadIdList(const element& e) {
        array list = AsArray(e);
        std::vector<Id> ids;
        ids.reserve(list.size());
        std::size_t i = 0;
        for (element id : list) {
            AtIndex(i++, [&] { ids.emplace_back(AsStringView(id)); });
        }
        return ids;
    }

    void ReadLook(const element& e, LookSettings& out) {
        static constexpr std::string_view required[] = {"bodyColors", "hairs",         "hairColors",
                                                        "eyeColors",  "emotionCircle", "frames",
                                                        "hairRefs",   "hairColorsRefs"};
        unsigned seen = 0;
        auto item = [this](const element& v) { return ReadLookItem(v); };
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "bodyColors")) {
                    ReadMap(field.value, out._bodyColors, item);
                    seen |= 1;
                } else if (Is(key, "hairs")) {
                    ReadMap(field.value, out._hairs, item);
                    seen |= 2;
                } else if (Is(key, "hairColors")) {
                    ReadMap(field.value, out._hairColors, item);
                    seen |= 4;
                } else if (Is(key, "eyeColors")) {
                    ReadMap(field.value, out._eyeColors, item);
                    seen |= 8;
                } else if (Is(key, "emotionCircle")) {
                    ReadMap(field.value, out._emotionCircle, item);
                    seen |= 16;
                } else if (Is(key, "frames")) {
                    ReadMap(field.value, out._frame, item);
                    seen |= 32;
                } else if (Is(key, "hairRefs")) {
                    ReadMap(field.value, out._hairRefs,
                            [this](const element& v) { return ReadIdList<HairId>(v); });
                    seen |= 64;
                } else if (Is(key, "hairColorsRefs")) {
                    ReadMap(field.value, out._hairColorRefs,
                            [this](const element& v) { return ReadIdList<HairColorId>(v); });
                    seen |= 128;
                }
            });
        }
        RequireKeys(seen, required);
    }

    LookState ReadLookState(const element& e) {
        static constexpr std::string_view required[] = {"bodyColor", "hair",          "hairColor",
                                                        "eyeColor",  "emotionCircle", "frame"};
        LookState state;
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "bodyColor")) {
                    state._bodyColor = BodyColorId(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "hair")) {
                    state._hair = HairId(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "hairColor")) {
                    state._hairColor = HairColorId(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "eyeColor")) {
                    state._eyeColor = EyesColorId(AsStringView(field.value));
                    seen |= 8;
                } else if (Is(key, "emotionCircle")) {
                    state._emotionCircle = EmotionCircleId(AsStringView(field.value));
                    seen |= 16;
                } else if (Is(key, "frame")) {
                    state._frame = FrameId(AsStringView(field.value));
                    seen |= 32;
                }
            });
        }
        RequireKeys(seen, required);
        return state;
    }

    void ReadPlayer(const element& e, PlayerSettings& out) {
        static constexpr std::string_view required[] = {"name", "look", "defaultlooks"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "name")) {
                    static constexpr std::string_view nameKeys[] = {"nameLengthMin",
                                                                    "nameLengthMax"};
                    unsigned nameSeen = 0;
                    for (auto rule : AsObject(field.value)) {
                        InKey(rule.key, [&] {
                            if (Is(rule.key, "nameLengthMin")) {
                                out._name._nameLengthMin = AsInt(rule.value);
                                nameSeen |= 1;
                            } else if (Is(rule.key, "nameLengthMax")) {
                                out._name._nameLengthMax = AsInt(rule.value);
                                nameSeen |= 2;
                            }
                        });
                    }
                    RequireKeys(nameSeen, nameKeys);
                    seen |= 1;
                } else if (Is(key, "look")) {
                    ReadLook(field.value, out._look);
                    seen |= 2;
                } else if (Is(key, "defaultlooks")) {
                    ReadMap(field.value, out._defaultLooks,
                            [this](const element& v) { return ReadLookState(v); });
                    seen |= 4;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadStoryInfo(const element& e, StoryInfo& out) {
        static constexpr std::string_view required[] = {"storyName", "storyDescription", "genre",
                                                        "icon"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "storyName")) {
                    out._storyName.assign(AsStringView(field.value));
                    seen |= 1;
                } else if (Is(key, "storyDescription")) {
                    out._storyDescription.assign(AsStringView(field.value));
                    seen |= 2;
                } else if (Is(key, "genre")) {
                    out._genre.assign(AsStringView(field.value));
                    seen |= 4;
                } else if (Is(key, "icon")) {
                    out._icon.assign(AsStringView(field.value));
                    seen |= 8;
                }
            });
        }
        RequireKeys(seen, required);
    }

    void ReadStorySettings(const element& e, StoryGameSettings& out) {
        static constexpr std::string_view required[] = {"player", "story", "characters", "scenes",
                                                        "storydata"};
        unsigned seen = 0;
        for (auto field : AsObject(e)) {
            std::string_view key = field.key;
            InKey(key, [&] {
                if (Is(key, "player")) {
                    ReadPlayer(field.value, out._player);
                    seen |= 1;
                } else if (Is(key, "story")) {
                    ReadStoryGraph(field.value, out._story, out._id);
                    seen |= 2;
                } else if (Is(key, "characters")) {
                    ReadCharacters(field.value, out._characters);
                    seen |= 4;
                } else if (Is(key, "scenes")) {
                    ReadScenes(field.value, out._scenes);
                    seen |= 8;
                } else if (Is(key, "storydata")) {
                    ReadStoryInfo(field.value, out._storyInfo);
                    seen |= 16;
                }
            });
        }
        RequireKeys(seen, required);
    }

    std::unique_ptr<GameSettings> Read(simdjson::dom::parser& parser,
                                       const simdjson::padded_string_view& text,
                                       const std::string& sourceName) {
        element root;
        auto error = parser.parse(text).get(root);
        if (error != simdjson::SUCCESS) {
            SyntaxProblem problem = FindSyntaxError(text);
            SchemeError failure(problem.offset != std::string_view::npos
                                    ? "not valid JSON: " + problem.what
                                    : "not valid JSON: " +
                                          std::string(simdjson::error_message(error)));
            failure.SetSource(sourceName);
            if (problem.offset != std::string_view::npos) {
                TextPosition position = PositionOfOffset(text, problem.offset);
                failure.SetLocation(position.line, position.column);
            }
            throw failure;
        }
        try {
            auto settings = std::make_unique<GameSettings>();
            static constexpr std::string_view required[] = {"stories"};
            unsigned seen = 0;
            for (auto field : AsObject(root)) {
                if (!Is(field.key, "stories")) {
                    continue;
                }
                InKey(field.key, [&] {
                    object stories = AsObject(field.value);
                    settings->_bookData.Reserve(stories.size());
                    for (auto story : stories) {
                        InKey(story.key, [&] {
                            auto record = std::make_unique<StoryGameSettings>();
                            record->_id = StoryId(story.key);
                            ReadStorySettings(story.value, *record);
                            StoryId id = record->_id;
                            if (!settings->_bookData.Insert(std::move(id), std::move(record))) {
                                throw SchemeError("the story \"" + std::string(story.key) +
                                                  "\" is given twice");
                            }
                        });
                    }
                });
                seen |= 1;
            }
            RequireKeys(seen, required);
            return settings;
        } catch (SchemeError& e) {
            e.SetSource(sourceName);
            e.Locate(text);
            throw;
        }
    }
};

JsonValue SchemeReader::ToJsonValue(element e) {
    switch (e.type()) {
        case element_type::NULL_VALUE:
            return JsonValue();
        case element_type::BOOL:
            return JsonValue(e.get_bool().value_unsafe());
        case element_type::INT64:
            return JsonValue(e.get_int64().value_unsafe());
        case element_type::UINT64:
            return JsonValue(static_cast<double>(e.get_uint64().value_unsafe()));
        case element_type::DOUBLE:
            return JsonValue(e.get_double().value_unsafe());
        case element_type::STRING:
            return JsonValue(e.get_string().value_unsafe());
        case element_type::ARRAY: {
            array items = e.get_array().value_unsafe();
            JsonValue::Array out;
            out.reserve(items.size());
            for (element item : items) {
                out.push_back(ToJsonValue(item));
            }
            return JsonValue(std::move(out));
        }
        case element_type::OBJECT: {
            object members = e.get_object().value_unsafe();
            JsonValue::Object out;
            out.reserve(members.size());
            for (auto member : members) {
                out.emplace_back(std::string(member.key), ToJsonValue(member.value));
            }
            return JsonValue(std::move(out));
        }
    }
    return JsonValue();
}

void SchemeReader::AppendJson(std::string& out, element e) {
    switch (e.type()) {
        case element_type::NULL_VALUE:
            out += "null";
            return;
        case element_type::BOOL:
            out += e.get_bool().value_unsafe() ? "true" : "false";
            return;
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE: {
            char buffer[32];
            std::to_chars_result written;
            if (e.type() == element_type::INT64) {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_int64().value_unsafe());
            } else if (e.type() == element_type::UINT64) {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_uint64().value_unsafe());
            } else {
                written =
                    std::to_chars(buffer, buffer + sizeof buffer, e.get_double().value_unsafe());
            }
            std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
            out += text;
            if (e.type() == element_type::DOUBLE &&
                text.find_first_of(".eEn") == std::string_view::npos) {
                out += ".0";  // stays a double when read back
            }
            return;
        }
        case element_type::STRING:
            Engine::JsonWriter::AppendQuoted(out, e.get_string().value_unsafe());
            return;
        case element_type::ARRAY: {
            out += '[';
            bool first = true;
            array items = e.get_array().value_unsafe();
            for (element item : items) {
                if (!first) {
                    out += ',';
                }
                first = false;
                AppendJson(out, item);
            }
            out += ']';
            return;
        }
        case element_type::OBJECT: {
            out += '{';
            bool first = true;
            object members = e.get_object().value_unsafe();
            for (auto member : members) {
                if (!first) {
                    out += ',';
                }
                first = false;
                Engine::JsonWriter::AppendQuoted(out, member.key);
                out += ':';
                AppendJson(out, member.value);
            }
            out += '}';
            return;
        }
    }
}

namespace {

// A leading byte-order mark is no part of the document (editors write one).
simdjson::padded_string_view WithoutByteOrderMark(const simdjson::padded_string_view& text) {
    std::size_t skip = text.size() - Engine::StripByteOrderMark(text).size();
    return simdjson::padded_string_view(text.data() + skip, text.size() - skip,
                                        text.capacity() - skip);
}

}  // namespace

std::unique_ptr<GameSettings> SchemeReader::Read(simdjson::dom::parser& parser,
                                                 const simdjson::padded_string_view& text,
                                                 const std::string& sourceName,
                                                 const ReadOptions& options) {
    return Impl(options).Read(parser, WithoutByteOrderMark(text), sourceName);
}

std::unique_ptr<GameSettings> SchemeReader::Read(const simdjson::padded_string_view& text,
                                                 const std::string& sourceName,
                                                 const ReadOptions& options) {
    simdjson::dom::parser parser;
    return Impl(options).Read(parser, WithoutByteOrderMark(text), sourceName);
}

}  // namespace Stories::Scheme
