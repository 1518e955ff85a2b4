#pragma once

// What the story playback asks of the stage that plays a scene: the portraits of
// its characters, its interactive objects and its minigame. The stage's game
// scene component implements it (beside what the scene initializer asks of it);
// the scene initializer hands out the active one.

#include <string>

#include "platform/core/World.h"
#include "resources/IGameScene.h"
#include "resources/ISceneInitializer.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"

namespace Stories::Interactive {
class IInteractive;
}
namespace Stories::Minigames {
class IMinigame;
}

namespace Stories::Gameplay::Entity {

using Logic::Data::CharacterId;

// A character's portrait, shown beside the speech and choice bubbles.
class IAvatar {
public:
    virtual ~IAvatar() = default;
    // The speaker's emotion did not change since the previous bubble, so the
    // emotion tint behind the portrait starts at its target instead of fading.
    virtual void SetEmotionTheSame(bool isTheSame) = 0;
    virtual bool IsEmotionTheSame() const = 0;

    // What a bubble does with the portrait it is bound to. A portrait without a
    // part of these (a stand-in of a test) leaves that part out.
    // The portrait's own object, moved under the bubble while it is bound; null
    // when it has none.
    virtual Engine::GameObject* ViewObject() { return nullptr; }
    // Which side of the stage the character faces; the bubble opens to that side.
    virtual Logic::Settings::Direction Direction() const {
        return Logic::Settings::Direction::Left;
    }
    virtual void SetEmotion(Logic::Settings::Emotion) {}
    // Puts on the look the player has chosen now.
    virtual void Customize() {}
    // Tints the portrait's background with the emotion's colour.
    virtual void ConverEmotionToBGColor(Logic::Settings::Emotion) {}
    // The bubble closes: the portrait goes back where it came from.
    virtual void DetachCharacterFromView() {}
    // The customization screen shows the portrait large, facing the items, and
    // gives it back in its usual size and facing.
    virtual void PrepareForCustom() {}
    virtual void BackToNormalFromCustom() {}
};

class IGameScene : public virtual Resources::IGameScene {
public:
    // The character's portrait; null when the scene has none for it.
    virtual IAvatar* GetAvatar(const CharacterId& characterId) = 0;
    // The interactive object activated last and not yet done; null when none is.
    virtual Interactive::IInteractive* GetActiveInteractive() = 0;
    // The interactive object that carries the tag; raises std::invalid_argument
    // naming the tag when none does.
    virtual Interactive::IInteractive& GetInteractive(const std::string& tag) = 0;
    // The stage's minigame; null when the stage has none.
    virtual Minigames::IMinigame* GetMinigame() = 0;
};

// The game scene of the stage that plays now, as the story playback sees it; null
// when no stage plays (the scene initializer logs it).
inline IGameScene* ActiveGameScene(Resources::ISceneInitializer& scenes) {
    return dynamic_cast<IGameScene*>(scenes.GetActiveScene());
}

}  // namespace Stories::Gameplay::Entity
