#pragma once

// Identifier value types of the story document. Each wraps one string and is
// compared ordinally. They are distinct types so that a scene id cannot be passed
// where a character id is expected; construction from text is explicit.
//
// Two of them (SceneId, AudioId) carry the game's historical comparison rule for
// `==`/`!=`: an empty left operand equals nothing, not even another empty id. Their
// `Equals()` and the std::hash / std::equal_to specializations below are the plain
// ordinal comparison, so they work as keys of unordered containers.

#include <compare>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace Stories::Logic::Data {

namespace Detail {

// Common storage and ordinal comparison of every id. `Derived` only makes each
// id its own type.
template <class Derived>
class BasicId {
public:
    BasicId() = default;
    explicit BasicId(std::string value) : _value(std::move(value)) {}
    explicit BasicId(std::string_view value) : _value(value) {}
    explicit BasicId(const char* value) : _value(value ? value : "") {}

    const std::string& Value() const { return _value; }
    const std::string& ToString() const { return _value; }
    explicit operator const std::string&() const { return _value; }

    // Ordinal equality: what map keys use.
    bool Equals(const Derived& other) const { return _value == other._value; }
    std::size_t Hash() const { return std::hash<std::string>{}(_value); }

    friend std::ostream& operator<<(std::ostream& out, const Derived& id) {
        return out << id._value;
    }

protected:
    std::string _value;
};

// Ids with the plain rule: equal when the strings are equal.
template <class Derived>
class OrdinalId : public BasicId<Derived> {
public:
    using BasicId<Derived>::BasicId;

    friend bool operator==(const Derived& a, const Derived& b) { return a._value == b._value; }
    friend std::strong_ordering operator<=>(const Derived& a, const Derived& b) {
        return a._value <=> b._value;
    }
};

// Ids that can be "undefined" (empty text).
template <class Derived>
class UndefinableId : public OrdinalId<Derived> {
public:
    using OrdinalId<Derived>::OrdinalId;
    bool IsUndefined() const { return this->_value.empty(); }
};

}  // namespace Detail

class StoryId final : public Detail::OrdinalId<StoryId> {
public:
    using OrdinalId::OrdinalId;
};

class CharacterId final : public Detail::UndefinableId<CharacterId> {
public:
    using UndefinableId::UndefinableId;
};

class CharacterGroupId final : public Detail::OrdinalId<CharacterGroupId> {
public:
    using OrdinalId::OrdinalId;
};

class ResourceId final : public Detail::OrdinalId<ResourceId> {
public:
    using OrdinalId::OrdinalId;
};

class SkinId final : public Detail::OrdinalId<SkinId> {
public:
    using OrdinalId::OrdinalId;
};

class BodyColorId final : public Detail::UndefinableId<BodyColorId> {
public:
    using UndefinableId::UndefinableId;
};

class HairId final : public Detail::UndefinableId<HairId> {
public:
    using UndefinableId::UndefinableId;
};

class HairColorId final : public Detail::UndefinableId<HairColorId> {
public:
    using UndefinableId::UndefinableId;
};

class EyesColorId final : public Detail::UndefinableId<EyesColorId> {
public:
    using UndefinableId::UndefinableId;
};

class EmotionCircleId final : public Detail::UndefinableId<EmotionCircleId> {
public:
    using UndefinableId::UndefinableId;
};

class FrameId final : public Detail::UndefinableId<FrameId> {
public:
    using UndefinableId::UndefinableId;
};

class ColorId final : public Detail::OrdinalId<ColorId> {
public:
    using OrdinalId::OrdinalId;
};

// A scene. Empty means "no scene": a node starts a scene exactly when its scene id
// is defined. `!=` is true whenever the left operand is empty; use Equals() for the
// plain comparison. There is deliberately no `==`.
class SceneId final : public Detail::BasicId<SceneId> {
public:
    using BasicId::BasicId;
    bool IsUndefined() const { return _value.empty(); }

    friend bool operator!=(const SceneId& a, const SceneId& b) {
        return a._value.empty() || a._value != b._value;
    }
    friend bool operator<(const SceneId& a, const SceneId& b) { return a._value < b._value; }
};

}  // namespace Stories::Logic::Data

namespace Stories::Audio {

// An audio clip or collection. `==` is false whenever the left operand is empty
// (an empty id equals nothing), `!=` is true whenever it is empty.
class AudioId final : public Logic::Data::Detail::BasicId<AudioId> {
public:
    using BasicId::BasicId;
    bool IsEmpty() const { return _value.empty(); }

    friend bool operator==(const AudioId& a, const AudioId& b) {
        return !a._value.empty() && a._value == b._value;
    }
    friend bool operator!=(const AudioId& a, const AudioId& b) {
        return a._value.empty() || a._value != b._value;
    }
    friend bool operator<(const AudioId& a, const AudioId& b) { return a._value < b._value; }
};

}  // namespace Stories::Audio

// Hashing and (for the two ids with the empty rule) key equality by ordinal text.
#define STORIES_ID_HASH(Type)                                                       \
    template <>                                                                     \
    struct std::hash<Type> {                                                        \
        std::size_t operator()(const Type& id) const noexcept { return id.Hash(); } \
    };

STORIES_ID_HASH(Stories::Logic::Data::StoryId)
STORIES_ID_HASH(Stories::Logic::Data::SceneId)
STORIES_ID_HASH(Stories::Logic::Data::CharacterId)
STORIES_ID_HASH(Stories::Logic::Data::CharacterGroupId)
STORIES_ID_HASH(Stories::Logic::Data::ResourceId)
STORIES_ID_HASH(Stories::Logic::Data::SkinId)
STORIES_ID_HASH(Stories::Logic::Data::BodyColorId)
STORIES_ID_HASH(Stories::Logic::Data::HairId)
STORIES_ID_HASH(Stories::Logic::Data::HairColorId)
STORIES_ID_HASH(Stories::Logic::Data::EyesColorId)
STORIES_ID_HASH(Stories::Logic::Data::EmotionCircleId)
STORIES_ID_HASH(Stories::Logic::Data::FrameId)
STORIES_ID_HASH(Stories::Logic::Data::ColorId)
STORIES_ID_HASH(Stories::Audio::AudioId)

#undef STORIES_ID_HASH

template <>
struct std::equal_to<Stories::Logic::Data::SceneId> {
    bool operator()(const Stories::Logic::Data::SceneId& a,
                    const Stories::Logic::Data::SceneId& b) const noexcept {
        return a.Equals(b);
    }
};

template <>
struct std::equal_to<Stories::Audio::AudioId> {
    bool operator()(const Stories::Audio::AudioId& a,
                    const Stories::Audio::AudioId& b) const noexcept {
        return a.Equals(b);
    }
};
