/*
 * Copies animation, skin and look records, and builds localized texts and prices from the raw
 * values the records hold. A stage character's copy goes down through its animation set to each
 * single part, and an error raised there comes back up with the character's id added. Character
 * names, look item names and prices are made on first request and kept in mutable members, while
 * the story card's texts are built anew on each call.
 */
#include "scheme/CharacterRecords.h"

#include <stdexcept>
#include <utility>

namespace Stories::Logic::Settings {

using Vesk::Localization::LocalesDictionary;

AnimParameters AnimParameters::Copy() const {
    AnimParameters copy;
    copy._name = _name;
    copy._playType = _playType;
    copy._min = _min;
    copy._max = _max;
    return copy;
}

std::optional<AnimParameters>* CharacterAnimations::Part(std::string_view key) {
    // The as_const picks the const overload; without it this function would call itself forever.
    // Casting the const away is legal because this overload runs on a non-const object.
    return const_cast<std::optional<AnimParameters>*>(std::as_const(*this).Part(key));
}

// Keys are matched with exact case. A known key gives its slot even when the slot is empty, so
// callers must test the pointer and the optional separately.
const std::optional<AnimParameters>* CharacterAnimations::Part(std::string_view key) const {
    if (key == "lids") {
        return &_lids;
    }
    if (key == "eyes") {
        return &_eyes;
    }
    if (key == "mouth") {
        return &_mouth;
    }
    if (key == "pose") {
        return &_pose;
    }
    if (key == "mouth_emotion") {
        return &_mouthEmotion;
    }
    if (key == "eyes_emotion") {
        return &_eyesEmotion;
    }
    return nullptr;
}

CharacterAnimations CharacterAnimations::Copy() const {
    CharacterAnimations copy;
    for (std::string_view key : PartKeys) {
        // Dereferenced without a null test, so every entry of PartKeys needs a branch in Part. The
        // order of PartKeys decides which gap is reported: with eyes and pose both missing, the
        // error names "eyes".
        const auto& part = *Part(key);
        if (!part) {
            throw std::runtime_error("the animation part \"" + std::string(key) + "\" is missing");
        }
        *copy.Part(key) = part->Copy();
    }
    return copy;
}

LookSkin::LookSkin(std::string bodyColor, std::string hair, std::string hairColor,
                   std::string eyesColor, std::string emotionCircle, std::string frame) {
    Merge(std::move(bodyColor), std::move(hair), std::move(hairColor), std::move(eyesColor),
          std::move(emotionCircle), std::move(frame));
}

// Replaces all six names, and an empty argument overwrites too. The parameters share one type, so
// swapped arguments would still compile.
void LookSkin::Merge(std::string bodyColor, std::string hair, std::string hairColor,
                     std::string eyesColor, std::string emotionCircle, std::string frame) {
    _bodyColorSkin = std::move(bodyColor);
    _hairSkin = std::move(hair);
    _hairColorSkin = std::move(hairColor);
    _eyesColorSkin = std::move(eyesColor);
    _emotionCircle = std::move(emotionCircle);
    _frame = std::move(frame);
}

// Each CopyReplacing method copies the whole skin and then overwrites one name, leaving this
// object unchanged.
LookSkin LookSkin::CopyReplacingBody(std::string skin) const {
    LookSkin copy = *this;
    copy._bodyColorSkin = std::move(skin);
    return copy;
}
LookSkin LookSkin::CopyReplacingHair(std::string skin) const {
    LookSkin copy = *this;
    copy._hairSkin = std::move(skin);
    return copy;
}
LookSkin LookSkin::CopyReplacingHairColor(std::string skin) const {
    LookSkin copy = *this;
    copy._hairColorSkin = std::move(skin);
    return copy;
}
LookSkin LookSkin::CopyReplacingEyeColor(std::string skin) const {
    LookSkin copy = *this;
    copy._eyesColorSkin = std::move(skin);
    return copy;
}
LookSkin LookSkin::CopyReplacingEmotionCircle(std::string skin) const {
    LookSkin copy = *this;
    copy._emotionCircle = std::move(skin);
    return copy;
}
LookSkin LookSkin::CopyReplacingFrame(std::string skin) const {
    LookSkin copy = *this;
    copy._frame = std::move(skin);
    return copy;
}

std::shared_ptr<VariantCharacterData> VariantCharacterData::Copy() const {
    if (!_animations) {
        throw std::runtime_error("the character \"" + _id.Value() + "\" has no \"animations\"");
    }
    auto copy = std::make_shared<VariantCharacterData>();
    copy->_id = _id;
    copy->_position = _position;
    copy->_direction = _direction;
    try {
        copy->_animations = _animations->Copy();
    } catch (const std::runtime_error& e) {
        // Adds the id to the part's error, giving for example: the character "anna": the animation
        // part "eyes" is missing.
        throw std::runtime_error("the character \"" + _id.Value() + "\": " + e.what());
    }
    copy->_skin = _skin;
    return copy;
}

// Goes through Copy, so it throws for missing animations as well, although only the skin changes.
std::shared_ptr<VariantCharacterData> VariantCharacterData::CopyReplacingLook(LookSkin skin) const {
    auto copy = Copy();
    copy->_skin = std::move(skin);
    return copy;
}

const LocaleStringPtr& CharacterData::CharacterName() const {
    if (!_name) {
        _name = LocalesDictionary::Create(_characterName);
    }
    return _name;
}

const LocaleStringPtr& LookItemDesc::Name() const {
    if (!_localizedName) {
        _localizedName = LocalesDictionary::Create(_name);
    }
    return _localizedName;
}

// With costs gold 5 and gems 2, in that order, the result holds gold 5 alone. A failed call leaves
// the cache unset, so the next call throws again.
const OrderedMap<ResourceId, int>& LookItemDesc::CostData() const {
    if (!_cost) {
        if (_costData.Empty()) {
            throw std::runtime_error("the look item \"" + _name + "\" has no \"cost\" entry");
        }
        OrderedMap<ResourceId, int> cost;
        cost.Append(_costData.First().first, _costData.First().second);
        _cost = std::move(cost);
    }
    return *_cost;
}

LookState::LookState(BodyColorId bodyColor, HairId hair, HairColorId hairColor,
                     EyesColorId eyeColor, EmotionCircleId emotionCircle, FrameId frame)
    : _bodyColor(std::move(bodyColor)),
      _hair(std::move(hair)),
      _hairColor(std::move(hairColor)),
      _eyeColor(std::move(eyeColor)),
      _emotionCircle(std::move(emotionCircle)),
      _frame(std::move(frame)) {}

// The argument's id type selects the field to replace. The other choices stay as they are,
// unchecked: a new body color keeps the old hair, and a new hair keeps the old hair color.
LookState LookState::Copy(BodyColorId id) const {
    LookState copy = *this;
    copy._bodyColor = std::move(id);
    return copy;
}
LookState LookState::Copy(HairId id) const {
    LookState copy = *this;
    copy._hair = std::move(id);
    return copy;
}
LookState LookState::Copy(HairColorId id) const {
    LookState copy = *this;
    copy._hairColor = std::move(id);
    return copy;
}
LookState LookState::Copy(EyesColorId id) const {
    LookState copy = *this;
    copy._eyeColor = std::move(id);
    return copy;
}
LookState LookState::Copy(EmotionCircleId id) const {
    LookState copy = *this;
    copy._emotionCircle = std::move(id);
    return copy;
}
LookState LookState::Copy(FrameId id) const {
    LookState copy = *this;
    copy._frame = std::move(id);
    return copy;
}

LocaleStringPtr StoryInfo::StoryName() const {
    return LocalesDictionary::Create(_storyName);
}
LocaleStringPtr StoryInfo::StoryDescription() const {
    return LocalesDictionary::Create(_storyDescription);
}
LocaleStringPtr StoryInfo::Genre() const {
    return LocalesDictionary::Create(_genre);
}

}  // namespace Stories::Logic::Settings
