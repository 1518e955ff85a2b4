/*
 * Keeps what a portrait currently stands for: whose it is, which way it faces, its emotion and the
 * character data behind its look. GameScene makes the copy and calls Init, then on an update calls
 * SetDirection, SetCharacterData and Customize in that order, and Show last. Customize takes no
 * arguments, so the data has to be stored before it is called.
 */
#pragma once

// A character's portrait, shown beside the speech and choice bubbles: it wears
// the player's chosen look (for its customizable group) and the emotion of the
// phrase.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/common/Interfaces.h"
#include "gameplay/entity/IGameScene.h"
#include "gameplay/entity/StageData.h"
#include "platform/core/World.h"
#include "scheme/CharacterRecords.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"

namespace Engine {
class ComponentRegistry;
class Image;
class TemplateSettings;
}  // namespace Engine
namespace Stories::Resources {
class UIResources;
}

namespace Stories::Gameplay::Entity {

class AvatarCombiner;

class Avatar final : public Engine::Component, public IAvatar {
public:
    using Emotion = Logic::Settings::Emotion;
    static constexpr const char* kMainCharacterGroup = "main_character";

    void Init(const Logic::Data::CharacterId& id, Vesk::Common::IRoutineProvider* routines,
              const Resources::UIResources* uiResources);
    const Logic::Data::CharacterId& Id() const { return _id; }

    void SetCharacterData(std::shared_ptr<const Logic::Settings::VariantCharacterData> data,
                          std::optional<Logic::Data::CharacterGroupId> groupId);
    // Null until the first SetCharacterData. `_data` owns the object, so the pointer should not be
    // kept across the next SetCharacterData.
    const Logic::Settings::VariantCharacterData* CharacterData() const { return _data.get(); }
    // Puts on the character's look when its group is the one this portrait
    // customizes; other portraits keep their built-in look.
    void Customize() override;

    // Without `force`, fails when the portrait has no active parent.
    bool Show(bool force);
    void Hide();

    void SetEmotion(Emotion emotion) override;
    Emotion GetEmotion() const { return _emotion; }
    void SetEmotionTheSame(bool isTheSame) override { _isEmotionTheSame = isTheSame; }
    bool IsEmotionTheSame() const override { return _isEmotionTheSame; }
    // Only records the side; unlike Character::SetDirection, nothing is mirrored here.
    void SetDirection(Logic::Settings::Direction direction) { _direction = direction; }
    Logic::Settings::Direction GetDirection() const { return _direction; }
    Logic::Settings::Direction Direction() const override { return _direction; }
    void ConverEmotionToBGColor(Emotion emotion) override;

    void SetPosition(const Stories::Data::CharacterContainer& container,
                     Logic::Settings::Direction direction, bool reinit);
    void SetPosition(Engine::GameObject& placeHolder, bool remainOnPos);
    void DetachCharacterFromView() override;
    Engine::GameObject* ViewObject() override { return &GetGameObject(); }

    void Flip();
    void IncreaseAvatarSize();
    void SetAvatarSizeNormal();
    void PrepareForCustom() override;
    void BackToNormalFromCustom() override;
    // A list of pairs rather than a map, so finding an emotion means scanning it, and nothing in
    // the type keeps an emotion from being listed twice.
    const std::vector<std::pair<Emotion, Engine::GameObject*>>& GetEmotionsDictionary() const {
        return _emotions;
    }
    const std::string& CustomizableGroup() const { return customizableGroup; }
    AvatarCombiner* Combiner() const;

    static void RegisterKind(Engine::ComponentRegistry& registry);

private:
    void SetScale(float size);

    Logic::Data::CharacterId _id;
    Logic::Settings::Direction _direction = Logic::Settings::Direction::Left;
    bool _isEmotionTheSame = false;
    Emotion _emotion = Emotion::Neutral;
    // Shared and const: GameScene hands over a fresh copy on an update instead of changing this
    // one.
    std::shared_ptr<const Logic::Settings::VariantCharacterData> _data;
    // Empty when the stage has no character query or the query does not know the character.
    std::optional<Logic::Data::CharacterGroupId> _groupId;
    std::string customizableGroup = kMainCharacterGroup;
    std::vector<std::pair<Emotion, Engine::GameObject*>> _emotions;
    Engine::Image* _avatarBgColor = nullptr;
    // Passed in through Init and held as a bare pointer; it has to outlive the portrait.
    const Resources::UIResources* _uiResources = nullptr;
};

}  // namespace Stories::Gameplay::Entity
