/*
 * Defines the story's enumerations and converts between their members, names and numbers. One
 * macro gives each enumeration a constexpr table of name and value pairs, and the templates at the
 * end search that table from front to back. Reading a name goes through EnumFromName, while
 * EnumText and EnumMemberList produce text for output. A value outside the table is legal and is
 * written as its number, so a new member has to be added both to its enumeration and to its table.
 */
#pragma once

// The enumerations of the story document, with the values as stored. Several have
// negative members (Emotion, Direction): those are the values written in documents
// that give numbers, and the values views map to resources.
//
// A document names a member by its name, or gives a number that is taken as the
// value; a number need not be a member (the value is then kept as it is).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace Stories::Logic::Settings {

// The non-zero members are single bits and can be combined: Start | Finish is 2 | 8 = 10.
// Unsavable has no bit of its own, so it can only be recognised by comparing the whole value with
// it.
enum class GameNodeFlags : std::int32_t {
    Unsavable = 0,
    Undefined = 1,
    Start = 2,
    SavePoint = 4,
    Finish = 8,
};

// Scoped enumerations have no built-in bit operators, hence the casts. The fixed 32-bit underlying
// type makes a combined value valid even when no member has it.
constexpr GameNodeFlags operator|(GameNodeFlags a, GameNodeFlags b) {
    return static_cast<GameNodeFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
// The result is still a GameNodeFlags, which does not convert to bool, so compare it with a
// member. For example, 10 & SavePoint is 0, which equals Unsavable.
constexpr GameNodeFlags operator&(GameNodeFlags a, GameNodeFlags b) {
    return static_cast<GameNodeFlags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

// Documents may store these numbers, so renumbering a member would change what existing documents
// mean.
enum class GameNodeActionType : std::int32_t {
    Dialog = 0,
    Customize = 1,
    Narration = 2,
    Interactive = 3,
    Minigame = 4,
    Choices = 5,
    InputName = 6,
    FadeScreen = 7,
};

// There is no member 0.
enum class GameNodeTransitionType : std::int32_t {
    Wait = 1,
    Click = 2,
    AnimEnd = 3,
    Choice = 4,
    Passthrough = 5,
};

enum class AudioActionType : std::int32_t {
    Play = 0,
    Stop = 1,
    StopAll = 2,
    PlayCollection = 3,
    StopAllMusic = 4,
};

enum class FadeType : std::int32_t {
    Open = 0,
    Hide = 1,
};

// The members follow the same order as the six fields of LookState.
enum class CustomizeMode : std::int32_t {
    BodyColor = 0,
    HairStyle = 1,
    HairColor = 2,
    EyesColor = 3,
    EmotionCircle = 4,
    Frame = 5,
};

// Angry is the only positive value; the rest run from -1 down to -7. The values therefore need a
// signed type and cannot serve directly as array indexes.
enum class Emotion : std::int32_t {
    Neutral = 0,
    Angry = 1,
    Smile = -1,
    Wonder = -2,
    Fear = -3,
    Dumps = -4,
    Depressed = -5,
    EvilSmile = -6,
    EvilJoy = -7,
};

// `Right` is -1, not 2.
enum class Direction : std::int32_t {
    Up = 0,
    Left = 1,
    Right = -1,
    Down = -2,
    Middle = -3,
};

enum class Sex : std::int32_t {
    Male = 0,
    Female = 1,
};

// Three places per tens digit: 0-2, 10-12, 20-22, 30-32.
enum class CharacterPosition : std::int32_t {
    // Dividing by ten gives the group and the remainder gives the place in it: Eighth is 21, so
    // group 2, place 1. Numbers between the groups, such as 3 to 9, belong to no member.
    First = 0,
    Second = 1,
    Third = 2,
    Fourth = 10,
    Fifth = 11,
    Sixth = 12,
    Seventh = 20,
    Eighth = 21,
    // The name table uses this same spelling, so a lookup of "Ninth" finds nothing.
    Nineth = 22,
    Tenth = 30,
    Eleventh = 31,
    Twelfth = 32,
};

enum class AnimationPlayType : std::int32_t {
    Unlooped = 0,
    Looped = 1,
    FreezeInLastFrame = 2,
    FreezeInFirstFrame = 3,
    Partial = 4,
};

// Member names and values of each enumeration, in declaration order.
template <class E>
struct EnumMembers;

// Specializes EnumMembers for one enumeration. The pairs are passed as variadic arguments because
// their commas would otherwise split them into separate macro parameters, and to_array works out
// the table's length. The primary template has no definition, so using the lookups on an
// enumeration without a table fails to compile.
#define STORIES_ENUM_MEMBERS(E, ...)                                          \
    template <>                                                               \
    struct EnumMembers<E> {                                                   \
        using Member = std::pair<std::string_view, E>;                        \
        static constexpr std::string_view typeName = #E;                      \
        static constexpr auto members = std::to_array<Member>({__VA_ARGS__}); \
    };

// The compiler does not check these tables against the enumerations. A member left out here could
// not be found by name and would be printed as a number.
STORIES_ENUM_MEMBERS(GameNodeFlags, {"Unsavable", GameNodeFlags::Unsavable},
                     {"Undefined", GameNodeFlags::Undefined}, {"Start", GameNodeFlags::Start},
                     {"SavePoint", GameNodeFlags::SavePoint}, {"Finish", GameNodeFlags::Finish})
STORIES_ENUM_MEMBERS(GameNodeActionType, {"Dialog", GameNodeActionType::Dialog},
                     {"Customize", GameNodeActionType::Customize},
                     {"Narration", GameNodeActionType::Narration},
                     {"Interactive", GameNodeActionType::Interactive},
                     {"Minigame", GameNodeActionType::Minigame},
                     {"Choices", GameNodeActionType::Choices},
                     {"InputName", GameNodeActionType::InputName},
                     {"FadeScreen", GameNodeActionType::FadeScreen})
STORIES_ENUM_MEMBERS(GameNodeTransitionType, {"Wait", GameNodeTransitionType::Wait},
                     {"Click", GameNodeTransitionType::Click},
                     {"AnimEnd", GameNodeTransitionType::AnimEnd},
                     {"Choice", GameNodeTransitionType::Choice},
                     {"Passthrough", GameNodeTransitionType::Passthrough})
STORIES_ENUM_MEMBERS(AudioActionType, {"Play", AudioActionType::Play},
                     {"Stop", AudioActionType::Stop}, {"StopAll", AudioActionType::StopAll},
                     {"PlayCollection", AudioActionType::PlayCollection},
                     {"StopAllMusic", AudioActionType::StopAllMusic})
STORIES_ENUM_MEMBERS(FadeType, {"Open", FadeType::Open}, {"Hide", FadeType::Hide})
STORIES_ENUM_MEMBERS(CustomizeMode, {"BodyColor", CustomizeMode::BodyColor},
                     {"HairStyle", CustomizeMode::HairStyle},
                     {"HairColor", CustomizeMode::HairColor},
                     {"EyesColor", CustomizeMode::EyesColor},
                     {"EmotionCircle", CustomizeMode::EmotionCircle},
                     {"Frame", CustomizeMode::Frame})
STORIES_ENUM_MEMBERS(Emotion, {"Neutral", Emotion::Neutral}, {"Angry", Emotion::Angry},
                     {"Smile", Emotion::Smile}, {"Wonder", Emotion::Wonder},
                     {"Fear", Emotion::Fear}, {"Dumps", Emotion::Dumps},
                     {"Depressed", Emotion::Depressed}, {"EvilSmile", Emotion::EvilSmile},
                     {"EvilJoy", Emotion::EvilJoy})
STORIES_ENUM_MEMBERS(Direction, {"Up", Direction::Up}, {"Left", Direction::Left},
                     {"Right", Direction::Right}, {"Down", Direction::Down},
                     {"Middle", Direction::Middle})
STORIES_ENUM_MEMBERS(Sex, {"Male", Sex::Male}, {"Female", Sex::Female})
STORIES_ENUM_MEMBERS(CharacterPosition, {"First", CharacterPosition::First},
                     {"Second", CharacterPosition::Second}, {"Third", CharacterPosition::Third},
                     {"Fourth", CharacterPosition::Fourth}, {"Fifth", CharacterPosition::Fifth},
                     {"Sixth", CharacterPosition::Sixth}, {"Seventh", CharacterPosition::Seventh},
                     {"Eighth", CharacterPosition::Eighth}, {"Nineth", CharacterPosition::Nineth},
                     {"Tenth", CharacterPosition::Tenth}, {"Eleventh", CharacterPosition::Eleventh},
                     {"Twelfth", CharacterPosition::Twelfth})
STORIES_ENUM_MEMBERS(AnimationPlayType, {"Unlooped", AnimationPlayType::Unlooped},
                     {"Looped", AnimationPlayType::Looped},
                     {"FreezeInLastFrame", AnimationPlayType::FreezeInLastFrame},
                     {"FreezeInFirstFrame", AnimationPlayType::FreezeInFirstFrame},
                     {"Partial", AnimationPlayType::Partial})

#undef STORIES_ENUM_MEMBERS

namespace Detail {
// Folds only the letters A to Z and compares other bytes exactly, so the result does not depend on
// the locale. 'E' becomes 'e', which makes "EvilJoy" equal to "eviljoy".
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}
}  // namespace Detail

// The member with this name (matched with case unless `ignoreCase`), or none.
template <class E>
constexpr std::optional<E> EnumFromName(std::string_view name, bool ignoreCase = false) {
    // With this flag "smile" finds Emotion::Smile; without it the same text finds nothing.
    if (ignoreCase) {
        for (const auto& [memberName, value] : EnumMembers<E>::members) {
            if (Detail::EqualsIgnoringCase(memberName, name)) {
                return value;
            }
        }
        return std::nullopt;
    }
    // Documents name members in many thousand places: length and first letter
    // settle most comparisons.
    for (const auto& [memberName, value] : EnumMembers<E>::members) {
        // The empty test must come before the first letters are read, and the equal sizes then
        // cover both strings. "Angry" and "Smile" part at the first letter, but "First" and
        // "Fifth" agree in length and letter and need the full comparison.
        if (memberName.size() == name.size() && !name.empty() && memberName[0] == name[0] &&
            memberName == name) {
            return value;
        }
    }
    // Digits are not interpreted here: "2" gives none, so a caller that accepts numbers has to
    // convert them itself.
    return std::nullopt;
}

// The member's name; empty for a value that is no member.
template <class E>
constexpr std::string_view EnumName(E value) {
    // The returned view points into the static table, so it stays valid for the whole run.
    for (const auto& [memberName, member] : EnumMembers<E>::members) {
        if (member == value) {
            return memberName;
        }
    }
    return {};
}

// Tests for exactly one listed value. Start | Finish is 10 and so counts as no member, although
// both of its bits are known flags.
template <class E>
constexpr bool IsEnumMember(E value) {
    return !EnumName(value).empty();
}

// The member's name, or the number for a value that is no member.
template <class E>
std::string EnumText(E value) {
    std::string_view name = EnumName(value);
    if (!name.empty()) {
        return std::string(name);
    }
    // to_string does not accept a scoped enumeration, so the value is widened first. The sign is
    // kept: a Direction of -5 gives "-5".
    return std::to_string(static_cast<std::int64_t>(value));
}

// The member names, comma separated (for messages).
template <class E>
std::string EnumMemberList() {
    std::string list;
    for (const auto& [memberName, value] : EnumMembers<E>::members) {
        // The separator goes in front of each name but the first, so FadeType gives "Open, Hide"
        // with nothing trailing.
        if (!list.empty()) {
            list += ", ";
        }
        list += memberName;
    }
    return list;
}

}  // namespace Stories::Logic::Settings
