#pragma once

// The component on a stage's root that shows the scene's node: it plays the
// node's stage animation, stands the node's characters at their places wearing
// their looks and playing their animation parts, keeps their portraits for the
// bubbles, and finds the stage's interactive objects and minigame.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/common/Interfaces.h"
#include "gameplay/core/ISceneController.h"
#include "gameplay/entity/Avatar.h"
#include "gameplay/entity/Character.h"
#include "gameplay/entity/IGameScene.h"
#include "gameplay/entity/StageData.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "resources/IResourceService.h"
#include "scheme/CharacterRecords.h"

namespace Engine {
class Animator;
class ComponentRegistry;
class World;
}  // namespace Engine
namespace Stories::Logic {
class ICharactersQuery;
}
namespace Stories::Startup {
class IViewServices;
}
namespace Vireved::Gameplay::Entity {
class DesaturatorController;
}

namespace Stories::Gameplay::Entity {

class GameScene final : public Engine::Component,
                        public IGameScene,
                        public Vesk::Common::IDataSettable<Startup::IViewServices> {
public:
    using Position = Logic::Settings::CharacterPosition;
    using VariantCharacterData = Logic::Settings::VariantCharacterData;

    ~GameScene() override;

    // The view services: resources to load characters from, UI resources for
    // the portraits' looks.
    void SetData(Startup::IViewServices& services) override;
    void SetViewServices(Startup::IViewServices& services) override { SetData(services); }
    // Binds the stage to the scene controller's data for as long as it exists.
    void Init(Core::ISceneController& controller, Vesk::Common::IRoutineProvider& updateProvider,
              const Logic::ICharactersQuery& query);

    // Loads the character's stage figure and portrait (a stepped routine): ends
    // at once for a character already registered. Raises the resource service's
    // error for an unknown resource name, and an error when a template came
    // back empty.
    Engine::Routine RegisterCharacter(Logic::Data::CharacterId characterId,
                                      const Logic::Settings::CharacterData& characterData);

    // The character's portrait; null when none is registered.
    IAvatar* GetAvatar(const CharacterId& characterId) override;
    // The same, raising std::invalid_argument for a character without one.
    Avatar& GetStageAvatar(const CharacterId& characterId);
    Character& Bind(const CharacterId& characterId);
    std::map<CharacterId, Character*> GetCharactersDict() const;
    std::map<Position, Stories::Data::CharacterContainer> CharactersContainers() const {
        return _containers;
    }
    // The place of the character's last shown position; with none, the error is
    // logged and the first place serves.
    const Stories::Data::CharacterContainer* GetContainerForCharacterPosition(
        const CharacterId& id);
    const Stories::Data::CharacterContainer* GetContainerForCharacterPosition(
        Position position) const;
    Logic::Settings::Direction GetAvatarDirection(const CharacterId& id);

    Interactive::IInteractive& GetInteractive(const std::string& tag) override;
    Interactive::IInteractive* GetActiveInteractive() override;
    Minigames::IMinigame* GetMinigame() override;

    void ResetCharacters();
    void RemoveCharacter(const VariantCharacterData& variant);
    void UpdateCharacterData(const VariantCharacterData& variant);
    void StopCharacterSpeachAnimation(const VariantCharacterData& variant);

    // Authored data (see the stage templates).
    void SetContainer(Position position, Stories::Data::CharacterContainer container) {
        _containers[position] = container;
    }
    void SetAvatarDirection(Position position, Stories::Data::AvatarDirection direction);
    std::optional<Position> RecordedPosition(const CharacterId& id) const;

    static void RegisterKind(Engine::ComponentRegistry& registry);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnDataInitialized(const Data::GameSceneDataPtr& data);
    void OnAnimation(const Logic::Settings::GameAnimationPtr& animation);
    Engine::GameObject& LoadCopy(const std::shared_ptr<Engine::Template>& source,
                                 Engine::GameObject* parent);
    void ShowAvatarLater(const CharacterId& id);
    void DestroyAll();

    std::map<Position, Stories::Data::CharacterContainer> _containers;
    // In authored order: the first entry serves a character without a position.
    std::vector<std::pair<Position, Stories::Data::AvatarDirection>> _avatarDirections;
    Vireved::Gameplay::Entity::DesaturatorController* _desaturatorController = nullptr;
    std::map<CharacterId, Engine::Handle<Character>> _characters;
    std::map<CharacterId, Engine::Handle<Avatar>> _avatars;
    std::map<CharacterId, Position> _charPosMap;
    std::vector<CharacterId> _withoutAvatar;
    Engine::Animator* animator = nullptr;

    Core::ISceneController* _controller = nullptr;
    Data::GameSceneDataPtr _data;
    IResourceService* _resources = nullptr;
    const Resources::UIResources* _uiResources = nullptr;
    Vesk::Common::IRoutineProvider* _updateProvider = nullptr;
    const Logic::ICharactersQuery* _query = nullptr;

    Engine::Subscription _dataSubscription;
    std::vector<Engine::Subscription> _sceneSubscriptions;
    std::vector<Engine::RoutineHandle> _routines;
};

// Registers the stage's component kinds (game scene, characters, portraits,
// looks, desaturation) and state behaviours with the world.
void RegisterEntityKinds(Engine::World& world);

}  // namespace Stories::Gameplay::Entity
