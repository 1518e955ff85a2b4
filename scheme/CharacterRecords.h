#pragma once

// Who is on stage and how the customizable characters look: the story's character
// list, a character as placed at a scene or node (the variant) with its animation
// parts, the catalogue of look items with prices, default looks, name rules and
// the story's card.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocaleString.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "scheme/OrderedMap.h"

namespace Stories::Scheme {
class SchemeReader;
}

namespace Stories::Logic::Settings {

using Data::BodyColorId;
using Data::CharacterGroupId;
using Data::CharacterId;
using Data::EmotionCircleId;
using Data::EyesColorId;
using Data::FrameId;
using Data::HairColorId;
using Data::HairId;
using Data::ResourceId;
using LocaleStringPtr = std::shared_ptr<const Vesk::Localization::ILocaleString>;
template <class K, class V>
using OrderedMap = Scheme::OrderedMap<K, V>;

// One animation part played on a stage character.
class AnimParameters {
public:
    // "Empty" names no animation.
    const std::string& Name() const { return _name; }
    Settings::AnimationPlayType PlayType() const { return _playType; }
    // Accepted from the document; playback does not read it.
    float MixTime() const { return _mixTime; }
    // The range used by Partial play.
    int Min() const { return _min; }
    int Max() const { return _max; }

    void SetName(std::string name) { _name = std::move(name); }
    void SetPlayType(Settings::AnimationPlayType playType) { _playType = playType; }
    void SetMixTime(float mixTime) { _mixTime = mixTime; }
    void SetMin(int min) { _min = min; }
    void SetMax(int max) { _max = max; }

    // Name, play type, start and finish; the copy's mix time is the default 1.
    AnimParameters Copy() const;

    bool operator==(const AnimParameters&) const = default;

private:
    friend class Scheme::SchemeReader;
    std::string _name;
    Settings::AnimationPlayType _playType = Settings::AnimationPlayType::Unlooped;
    float _mixTime = 1;
    int _min = 0;
    int _max = 0;
};

// The six animation parts of a stage character. Each is optional in the document
// but all six must be there for Copy().
class CharacterAnimations {
public:
    static constexpr std::string_view EmptyAnimationName = "Empty";
    // The document keys of the parts, in record order.
    static constexpr std::string_view PartKeys[] = {"lids", "eyes",          "mouth",
                                                    "pose", "mouth_emotion", "eyes_emotion"};

    const AnimParameters* Lids() const { return Get(_lids); }
    const AnimParameters* Eyes() const { return Get(_eyes); }
    const AnimParameters* Mouth() const { return Get(_mouth); }
    const AnimParameters* Pose() const { return Get(_pose); }
    const AnimParameters* MouthEmotion() const { return Get(_mouthEmotion); }
    const AnimParameters* EyesEmotion() const { return Get(_eyesEmotion); }

    // The part slot by document key ("lids", ...); null for a key that names no part.
    std::optional<AnimParameters>* Part(std::string_view key);
    const std::optional<AnimParameters>* Part(std::string_view key) const;

    // Copies every part; throws std::runtime_error naming the first missing part.
    CharacterAnimations Copy() const;

    bool operator==(const CharacterAnimations&) const = default;

private:
    friend class Scheme::SchemeReader;
    static const AnimParameters* Get(const std::optional<AnimParameters>& p) {
        return p ? &*p : nullptr;
    }
    std::optional<AnimParameters> _lids;
    std::optional<AnimParameters> _eyes;
    std::optional<AnimParameters> _mouth;
    std::optional<AnimParameters> _pose;
    std::optional<AnimParameters> _mouthEmotion;
    std::optional<AnimParameters> _eyesEmotion;
};

// The skin names a character wears at the moment (derived from a look state).
class LookSkin {
public:
    LookSkin() = default;
    LookSkin(std::string bodyColor, std::string hair, std::string hairColor, std::string eyesColor,
             std::string emotionCircle, std::string frame);

    const std::string& BodyColorSkin() const { return _bodyColorSkin; }
    const std::string& HairSkin() const { return _hairSkin; }
    const std::string& HairColorSkin() const { return _hairColorSkin; }
    const std::string& EyesColorSkin() const { return _eyesColorSkin; }
    const std::string& EmotionCircle() const { return _emotionCircle; }
    const std::string& Frame() const { return _frame; }

    void Merge(std::string bodyColor, std::string hair, std::string hairColor,
               std::string eyesColor, std::string emotionCircle, std::string frame);
    LookSkin Copy() const { return *this; }
    LookSkin CopyReplacingBody(std::string skin) const;
    LookSkin CopyReplacingHair(std::string skin) const;
    LookSkin CopyReplacingHairColor(std::string skin) const;
    LookSkin CopyReplacingEyeColor(std::string skin) const;
    LookSkin CopyReplacingEmotionCircle(std::string skin) const;
    LookSkin CopyReplacingFrame(std::string skin) const;

    bool operator==(const LookSkin&) const = default;

private:
    std::string _bodyColorSkin;
    std::string _hairSkin;
    std::string _hairColorSkin;
    std::string _eyesColorSkin;
    std::string _emotionCircle;
    std::string _frame;
};

// A character as placed at a scene or a node. Variants are shared objects: a node's
// own variants sit both in its "characters" map and in its resolved characters, and
// the stage holds the ones it shows.
class VariantCharacterData {
public:
    // Set from the map key when the map is read.
    const CharacterId& Id() const { return _id; }
    Settings::CharacterPosition Position() const { return _position; }
    Settings::Direction Direction() const { return _direction; }
    // None when the document gives no "animations" or an override removed them.
    const CharacterAnimations* Animations() const { return _animations ? &*_animations : nullptr; }
    CharacterAnimations* Animations() { return _animations ? &*_animations : nullptr; }
    // The look worn now; none until the script runner sets it.
    const LookSkin* Skin() const { return _skin ? &*_skin : nullptr; }

    void SetId(CharacterId id) { _id = std::move(id); }
    void SetPosition(Settings::CharacterPosition position) { _position = position; }
    void SetDirection(Settings::Direction direction) { _direction = direction; }
    void SetAnimations(std::optional<CharacterAnimations> animations) {
        _animations = std::move(animations);
    }

    // A new variant with the same id, position and direction, a copy of every
    // animation part and of the skin. Throws std::runtime_error when the animations
    // or one of their parts are missing.
    std::shared_ptr<VariantCharacterData> Copy() const;
    std::shared_ptr<VariantCharacterData> CopyReplacingLook(LookSkin skin) const;
    void MergeSkin(LookSkin skin) { _skin = std::move(skin); }

private:
    friend class Scheme::SchemeReader;
    CharacterId _id;
    Settings::CharacterPosition _position = Settings::CharacterPosition::First;
    Settings::Direction _direction = Settings::Direction::Up;
    std::optional<CharacterAnimations> _animations;
    std::optional<LookSkin> _skin;
};

using VariantCharacterPtr = std::shared_ptr<VariantCharacterData>;
// Character id -> variant, in document order.
using CharacterMap = OrderedMap<CharacterId, VariantCharacterPtr>;

// One character of the story's character list.
class CharacterData {
public:
    // The locale key of the name, and the localized name (made once, kept).
    const std::string& CharacterNameKey() const { return _characterName; }
    const LocaleStringPtr& CharacterName() const;
    Settings::Sex Sex() const { return _sex; }
    // The stage character's template resource.
    const std::string& Resource() const { return _resource; }
    // The avatar template shown beside bubbles; none when not given.
    const std::optional<std::string>& Avatar() const { return _avatar; }
    // The customizable group whose look the character wears; none for a fixed look.
    const std::optional<CharacterGroupId>& Group() const { return _group; }

private:
    friend class Scheme::SchemeReader;
    std::string _characterName;
    Settings::Sex _sex = Settings::Sex::Male;
    std::string _resource;
    std::optional<std::string> _avatar;
    std::optional<CharacterGroupId> _group;
    mutable LocaleStringPtr _name;
};

class ICharacters {
public:
    virtual ~ICharacters() = default;
    virtual const OrderedMap<CharacterId, CharacterData>& Characters() const = 0;
};

// The "characters" record of a story.
class CharactersData final : public ICharacters {
public:
    const OrderedMap<CharacterId, CharacterData>& Characters() const override {
        return _characters;
    }

private:
    friend class Scheme::SchemeReader;
    OrderedMap<CharacterId, CharacterData> _characters;
};

// Rules for the player's name.
class NameSettings {
public:
    int NameLengthMin() const { return _nameLengthMin; }
    int NameLengthMax() const { return _nameLengthMax; }

private:
    friend class Scheme::SchemeReader;
    int _nameLengthMin = 0;
    int _nameLengthMax = 0;
};

// One look item of the catalogue.
class LookItemDesc {
public:
    const std::string& NameKey() const { return _name; }
    const LocaleStringPtr& Name() const;
    const std::string& Skin() const { return _skin; }
    // The price: the document's first "cost" entry only, as a one-entry map (made
    // once, kept). Throws std::runtime_error when the item has no cost entry.
    const OrderedMap<ResourceId, int>& CostData() const;

private:
    friend class Scheme::SchemeReader;
    std::string _name;
    std::string _skin;
    OrderedMap<ResourceId, int> _costData;
    mutable LocaleStringPtr _localizedName;
    mutable std::optional<OrderedMap<ResourceId, int>> _cost;
};

using LookItemPtr = std::shared_ptr<const LookItemDesc>;

// The catalogue of look items. Every map is handed out as a new map on each access
// (the items in it are the catalogue's own).
class LookSettings {
public:
    OrderedMap<BodyColorId, LookItemPtr> BodyColors() const { return _bodyColors; }
    OrderedMap<HairId, LookItemPtr> Hairs() const { return _hairs; }
    OrderedMap<HairColorId, LookItemPtr> HairColors() const { return _hairColors; }
    OrderedMap<EyesColorId, LookItemPtr> EyeColors() const { return _eyeColors; }
    OrderedMap<EmotionCircleId, LookItemPtr> EmotionCircle() const { return _emotionCircle; }
    OrderedMap<FrameId, LookItemPtr> Frame() const { return _frame; }
    // The hair styles offered with each body color, and the hair colors offered with
    // each hair style, in order; the first of each list is the default.
    OrderedMap<BodyColorId, std::vector<HairId>> HairRefs() const { return _hairRefs; }
    OrderedMap<HairId, std::vector<HairColorId>> HairColorRefs() const { return _hairColorRefs; }

private:
    friend class Scheme::SchemeReader;
    OrderedMap<BodyColorId, LookItemPtr> _bodyColors;
    OrderedMap<HairId, LookItemPtr> _hairs;
    OrderedMap<HairColorId, LookItemPtr> _hairColors;
    OrderedMap<EyesColorId, LookItemPtr> _eyeColors;
    OrderedMap<EmotionCircleId, LookItemPtr> _emotionCircle;
    OrderedMap<FrameId, LookItemPtr> _frame;
    OrderedMap<BodyColorId, std::vector<HairId>> _hairRefs;
    OrderedMap<HairId, std::vector<HairColorId>> _hairColorRefs;
};

// A character group's chosen look items (also what the save file keeps per group).
class LookState {
public:
    LookState() = default;
    LookState(BodyColorId bodyColor, HairId hair, HairColorId hairColor, EyesColorId eyeColor,
              EmotionCircleId emotionCircle, FrameId frame);

    const BodyColorId& BodyColor() const { return _bodyColor; }
    const HairId& Hair() const { return _hair; }
    const HairColorId& HairColor() const { return _hairColor; }
    const EyesColorId& EyeColor() const { return _eyeColor; }
    const EmotionCircleId& EmotionCircle() const { return _emotionCircle; }
    const FrameId& Frame() const { return _frame; }
    void SetHair(HairId hair) { _hair = std::move(hair); }
    void SetHairColor(HairColorId hairColor) { _hairColor = std::move(hairColor); }

    // A new state equal to this one except for the one item.
    LookState Copy(BodyColorId id) const;
    LookState Copy(HairId id) const;
    LookState Copy(HairColorId id) const;
    LookState Copy(EyesColorId id) const;
    LookState Copy(EmotionCircleId id) const;
    LookState Copy(FrameId id) const;

    bool operator==(const LookState&) const = default;

private:
    friend class Scheme::SchemeReader;
    BodyColorId _bodyColor;
    HairId _hair;
    HairColorId _hairColor;
    EyesColorId _eyeColor;
    EmotionCircleId _emotionCircle;
    FrameId _frame;
};

class IPlayerSettings {
public:
    virtual ~IPlayerSettings() = default;
    virtual const NameSettings& Name() const = 0;
    virtual const LookSettings& Look() const = 0;
    // A new map on each access.
    virtual OrderedMap<CharacterGroupId, LookState> DefaultLooks() const = 0;
};

// The "player" record of a story.
class PlayerSettings final : public IPlayerSettings {
public:
    const NameSettings& Name() const override { return _name; }
    const LookSettings& Look() const override { return _look; }
    OrderedMap<CharacterGroupId, LookState> DefaultLooks() const override { return _defaultLooks; }

private:
    friend class Scheme::SchemeReader;
    NameSettings _name;
    LookSettings _look;
    OrderedMap<CharacterGroupId, LookState> _defaultLooks;
};

// The story's card on the story info screen. Each text is a new localized string
// on every access.
class StoryInfo {
public:
    LocaleStringPtr StoryName() const;
    LocaleStringPtr StoryDescription() const;
    LocaleStringPtr Genre() const;
    const std::string& Icon() const { return _icon; }

    const std::string& StoryNameKey() const { return _storyName; }
    const std::string& StoryDescriptionKey() const { return _storyDescription; }
    const std::string& GenreKey() const { return _genre; }

private:
    friend class Scheme::SchemeReader;
    std::string _storyName;
    std::string _storyDescription;
    std::string _genre;
    std::string _icon;
};

}  // namespace Stories::Logic::Settings
