#pragma once

// A character standing on the stage: placed under one of the stage's places,
// facing its direction, playing its six animation parts and wearing its look.

#include <string>

#include "framework/common/Interfaces.h"
#include "gameplay/entity/IDesaturatable.h"
#include "gameplay/entity/StageData.h"
#include "platform/core/World.h"
#include "scheme/CharacterRecords.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"

namespace Engine {
class ComponentRegistry;
class SpriteRenderer;
class TemplateSettings;
class Animator;
}  // namespace Engine

namespace Stories::Gameplay::Entity {

class Character final : public Engine::Component, public IDesaturatable {
public:
    // The animator layers that play the animation parts, by part.
    static constexpr const char* kPartLayers[6] = {"lids", "eyes",          "mouth",
                                                   "pose", "mouth_emotion", "eyes_emotion"};

    void Init(const Logic::Data::CharacterId& id, Vesk::Common::IRoutineProvider* routines);
    const Logic::Data::CharacterId& Id() const { return _id; }

    // Without `force`, fails when the character has no active parent.
    bool Show(bool force);
    void Hide();
    bool IsShown() const;

    // Stands the character under the place and makes it face `direction`.
    void SetPosition(const Stories::Data::CharacterContainer& container,
                     Logic::Settings::Direction direction, bool reinit);
    void SetPosition(Engine::GameObject& placeHolder, bool remainOnPos);
    void SetDirection(Logic::Settings::Direction direction);
    Logic::Settings::Direction GetDirection() const { return _direction; }
    void DetachCharacterFromView();

    // Plays each part on its layer of the character's animator, as its play type
    // says; parts the animator has no layer or state for are left alone.
    void PlayAnimations(const Logic::Settings::CharacterAnimations& animations);
    // The mouth stops talking ("Empty" on the mouth layer).
    void StopSpeech();
    // Puts the look on the character's pictures (when its template has them).
    void ApplyLook(const Logic::Settings::LookSkin& skin);

    void Desaturate(const std::string& paramName, float desaturation) override;
    void Redefine() override {}
    void ApplyDefaultSaturation();
    bool SaturationManagedOutside() const { return _isSaturationManagedOutSide; }

    Engine::SpriteRenderer* Renderer() const { return _renderer; }
    void SetRenderer(Engine::SpriteRenderer* renderer) { _renderer = renderer; }
    static void RegisterKind(Engine::ComponentRegistry& registry);

protected:
    void Start() override { ApplyDefaultSaturation(); }

private:
    void Apply(const std::string& paramName, float value);
    int LayerOf(const std::string& name) const;

    Logic::Data::CharacterId _id;
    Logic::Settings::Direction _direction = Logic::Settings::Direction::Left;
    Engine::SpriteRenderer* _renderer = nullptr;
    bool _isSaturationManagedOutSide = false;
    Vesk::Common::IRoutineProvider* _routines = nullptr;
};

}  // namespace Stories::Gameplay::Entity
