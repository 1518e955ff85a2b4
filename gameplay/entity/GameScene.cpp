/*
 * Loads a stage figure and a portrait for a character, then follows the scene data to place,
 * dress, animate and hide them. SetData has to come before RegisterCharacter, which in turn has to
 * finish before the data names that character, because UpdateCharacterData throws for an
 * unregistered one. Init subscribes to the controller's data, and a new data object rebinds the
 * inner subscriptions. Copies are held as handles by character id. `_charPosMap` records the place
 * and, by having an entry or not, decides whether a portrait is shown at once or later.
 */
#include "gameplay/entity/GameScene.h"

#include <algorithm>
#include <stdexcept>

#include "framework/startup/ServiceViews.h"
#include "gameplay/entity/AvatarCombiner.h"
#include "gameplay/entity/Desaturation.h"
#include "gameplay/entity/IdleStates.h"
#include "gameplay/interactive/IInteractive.h"
#include "gameplay/interactive/Interactive.h"
#include "logic/StoriesModule.h"
#include "minigames/IMinigame.h"
#include "minigames/guitar/GuitarMinigame.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Template.h"

namespace Stories::Gameplay::Entity {

using Logic::Settings::Direction;

namespace {
std::string Text(const CharacterId& id) {
    return id.ToString();
}
}  // namespace

GameScene::~GameScene() = default;

void GameScene::Awake() {
    animator = GetGameObject().GetComponent<Engine::Animator>();
    _desaturatorController =
        GetGameObject().GetComponent<Vireved::Gameplay::Entity::DesaturatorController>();
}

void GameScene::SetData(Startup::IViewServices& services) {
    _resources = &services.Resources();
    _uiResources = &services.UIResources();
}

void GameScene::Init(Core::ISceneController& controller,
                     Vesk::Common::IRoutineProvider& updateProvider,
                     const Logic::ICharactersQuery& query) {
    _controller = &controller;
    _updateProvider = &updateProvider;
    _query = &query;
    // Holds `this` in the callback, so the subscription has to end with the stage; OnDestroy drops
    // it.
    _dataSubscription = controller.Data().Subscribe(
        [this](const Data::GameSceneDataPtr& data) { OnDataInitialized(data); });
}

void GameScene::OnDataInitialized(const Data::GameSceneDataPtr& data) {
    // The old subscriptions go first, even when the new data is null, so that events of the
    // previous scene no longer move figures on this stage.
    _sceneSubscriptions.clear();
    _data = data;
    if (!data) {
        return;
    }
    _sceneSubscriptions.push_back(data->Animation().Subscribe(
        [this](const Logic::Settings::GameAnimationPtr& animation) { OnAnimation(animation); }));
    _sceneSubscriptions.push_back(data->Characters().Subscribe(
        [this](const Vesk::Common::CollectionEvent<Data::VariantCharacterPtr>& e) {
            switch (e.change) {
                case Vesk::Common::CollectionChange::Add:
                case Vesk::Common::CollectionChange::Replace:
                    // The item is a pointer held by the event's pointer, hence the double
                    // dereference; the stage then works on a plain reference.
                    UpdateCharacterData(**e.newItem);
                    break;
                case Vesk::Common::CollectionChange::Remove:
                    RemoveCharacter(**e.oldItem);
                    break;
                case Vesk::Common::CollectionChange::Reset:
                    ResetCharacters();
                    break;
            }
        }));
    // The characters already there when the stage binds.
    for (const auto& variant : data->Characters()) {
        UpdateCharacterData(*variant);
    }
    // A new phrase goes through the full update, not just the mouth: place, look, parts and
    // portrait are set again from the speaker's data.
    _sceneSubscriptions.push_back(data->PhraseUpdated(
        [this](const VariantCharacterData& speaker) { UpdateCharacterData(speaker); }));
    _sceneSubscriptions.push_back(data->PhraseStopped(
        [this](const VariantCharacterData& speaker) { StopCharacterSpeachAnimation(speaker); }));
}

void GameScene::OnAnimation(const Logic::Settings::GameAnimationPtr& animation) {
    if (!animation || animation->Name().empty()) {
        return;  // the previous state keeps playing
    }
    if (!animator) {
        Engine::Log::Error("The stage " + GetGameObject().Name() + " has no animator to play " +
                           animation->Name());
        return;
    }
    // Always the animator's first layer, starting from the offset the animation carries.
    animator->Play(animation->Name(), 0, animation->Offset());
}

Engine::GameObject& GameScene::LoadCopy(const std::shared_ptr<Engine::Template>& source,
                                        Engine::GameObject* parent) {
    Engine::InstantiateOptions options;
    // The copy stays hidden until Show is called, so it is not seen before it has a place and a
    // look.
    options.active = false;
    return Engine::Instantiate(GetWorld(), *source, parent, options);
}

// Loads what is still missing, one half at a time. If the figure loaded but the portrait failed,
// calling again loads only the portrait. The id is taken by value because the coroutine outlives
// the call that started it.
Engine::Routine GameScene::RegisterCharacter(Logic::Data::CharacterId characterId,
                                             const Logic::Settings::CharacterData& characterData) {
    const bool hasAvatarName = characterData.Avatar().has_value();
    // Known means either loaded or noted as having none. Without that second list, a character
    // with no portrait would never count as finished, and UpdateCharacterData could not tell it
    // from one that was not registered.
    const auto avatarKnown = [&] {
        return _avatars.count(characterId) != 0 ||
               std::find(_withoutAvatar.begin(), _withoutAvatar.end(), characterId) !=
                   _withoutAvatar.end();
    };
    if (_characters.count(characterId) != 0 && avatarKnown()) {
        co_return;
    }
    if (!_resources) {
        throw std::logic_error("The game scene " + GetGameObject().Name() +
                               " has no resources to load character #" + Text(characterId));
    }
    // Copied before the first wait: `characterData` is only a reference, and nothing after a
    // co_await reads it.
    const std::string resource = characterData.Resource();
    const std::string avatarName = hasAvatarName ? *characterData.Avatar() : std::string();
    // The stage may be destroyed while a template loads. The handle shows that after a wait, when
    // `this` can no longer be touched.
    auto self = Engine::Object::HandleTo(*this);

    // Waits for a template of the manifest; an empty answer is an error rather
    // than a registration that never ends.
    auto load = [](GameScene* scene, Engine::Handle<GameScene> alive, std::string name,
                   const CharacterId& id, std::shared_ptr<Engine::Template>* out,
                   const char* what) -> Engine::Routine {
        auto request = scene->_resources->LoadAssetAsync<Engine::Template>(name);
        // Polled once per frame. A request that is already done skips the loop, so no frame is
        // lost on it.
        while (!request->IsDone().Value()) {
            co_await Engine::EndOfFrame{};
            if (!alive) {
                // Leaves `out` null without an error; the caller tests its own handle before it
                // looks at the template.
                co_return;
            }
        }
        *out = request->Asset().Value();
        if (!*out) {
            const std::string& error = request->Error().Value();
            throw std::runtime_error("The " + std::string(what) + " \"" + name +
                                     "\" of character #" + id.ToString() + " did not load" +
                                     (error.empty() ? std::string() : ": " + error));
        }
    };

    if (_characters.count(characterId) == 0) {
        std::shared_ptr<Engine::Template> source;
        co_await load(this, self, resource, characterId, &source, "stage figure");
        if (!self) {
            co_return;
        }
        // Figures are made under the stage itself; SetPosition moves them under a place later.
        auto& copy = LoadCopy(source, &GetGameObject());
        auto* character = copy.GetComponent<Character>();
        if (!character) {
            // The copy is already in the world at this point and would stay there as a hidden
            // leftover if the error were thrown without removing it.
            copy.Destroy();
            throw std::runtime_error("The stage figure \"" + resource + "\" of character #" +
                                     Text(characterId) + " has no Character component");
        }
        character->Init(characterId, _updateProvider);
        // Entered only after Init, so a figure found in the map is ready for use.
        _characters[characterId] = Engine::Object::HandleTo(*character);
    }
    // Asked again after the figure's wait, so that a portrait which arrived in the meantime is not
    // loaded twice.
    if (!avatarKnown()) {
        if (!hasAvatarName) {
            _withoutAvatar.push_back(characterId);
            co_return;
        }
        std::shared_ptr<Engine::Template> source;
        co_await load(this, self, avatarName, characterId, &source, "portrait");
        if (!self) {
            co_return;
        }
        // Portraits stand apart from the stage until a bubble takes them.
        auto& copy = LoadCopy(source, nullptr);
        auto* avatar = copy.GetComponent<Avatar>();
        if (!avatar) {
            copy.Destroy();
            throw std::runtime_error("The portrait \"" + avatarName + "\" of character #" +
                                     Text(characterId) + " has no Avatar component");
        }
        avatar->Init(characterId, _updateProvider, _uiResources);
        _avatars[characterId] = Engine::Object::HandleTo(*avatar);
    }
}

IAvatar* GameScene::GetAvatar(const CharacterId& characterId) {
    // The bubbles ask for any speaker; one without a portrait speaks without it.
    auto it = _avatars.find(characterId);
    return it == _avatars.end() ? nullptr : it->second.Get();
}

// The strict counterpart of GetAvatar: a character without a portrait, or one whose portrait was
// destroyed, is an error here, not a null.
Avatar& GameScene::GetStageAvatar(const CharacterId& characterId) {
    auto it = _avatars.find(characterId);
    if (it == _avatars.end() || !it->second) {
        throw std::invalid_argument("Unregistered character ID #" + Text(characterId));
    }
    return *it->second;
}

Character& GameScene::Bind(const CharacterId& characterId) {
    auto it = _characters.find(characterId);
    if (it == _characters.end() || !it->second) {
        throw std::invalid_argument("Unregistered character ID #" + Text(characterId));
    }
    return *it->second;
}

std::map<CharacterId, Character*> GameScene::GetCharactersDict() const {
    std::map<CharacterId, Character*> out;
    for (const auto& [id, character] : _characters) {
        // Handles of destroyed figures stay in `_characters`, so they are filtered out here.
        if (character) {
            out.emplace(id, character.Get());
        }
    }
    return out;
}

// Empty before the character's first update, and again after ShowAvatarLater has dropped the entry
// of a portrait that no window held.
std::optional<GameScene::Position> GameScene::RecordedPosition(const CharacterId& id) const {
    auto it = _charPosMap.find(id);
    if (it == _charPosMap.end()) {
        return std::nullopt;
    }
    return it->second;
}

void GameScene::SetAvatarDirection(Position position, Stories::Data::AvatarDirection direction) {
    // Overwriting an existing entry keeps one direction per position. New ones go to the end, so
    // the first one set stays at the front, where GetAvatarDirection takes its fallback from.
    for (auto& [p, d] : _avatarDirections) {
        if (p == position) {
            d = direction;
            return;
        }
    }
    _avatarDirections.emplace_back(position, direction);
}

const Stories::Data::CharacterContainer* GameScene::GetContainerForCharacterPosition(
    const CharacterId& id) {
    auto it = _charPosMap.find(id);
    if (it != _charPosMap.end()) {
        return GetContainerForCharacterPosition(it->second);
    }
    Engine::Log::Error("Undefined " + Text(id) + " in _charPosMap. Used first container.");
    // Null only when the stage has no containers; callers have to allow for that.
    return _containers.empty() ? nullptr : &_containers.begin()->second;
}

const Stories::Data::CharacterContainer* GameScene::GetContainerForCharacterPosition(
    Position position) const {
    auto it = _containers.find(position);
    return it == _containers.end() ? nullptr : &it->second;
}

// Goes from character to recorded place to the direction set for that place. A place without an
// entry gives Left, as does a stage with no directions.
Direction GameScene::GetAvatarDirection(const CharacterId& id) {
    std::optional<Position> position = RecordedPosition(id);
    if (!position) {
        Engine::Log::Error("Undefined " + Text(id) + " in _charPosMap. Used first container.");
        if (_avatarDirections.empty()) {
            return Direction::Left;
        }
        position = _avatarDirections.front().first;
    }
    for (const auto& [p, d] : _avatarDirections) {
        if (p == *position) {
            return d._direction == Stories::Data::AvatarDirection::Directions::Right
                       ? Direction::Right
                       : Direction::Left;
        }
    }
    return Direction::Left;
}

Interactive::IInteractive& GameScene::GetInteractive(const std::string& tag) {
    for (auto* interactive : GetGameObject().GetComponentsInChildren<Interactive::IInteractive>()) {
        if (interactive->InteractiveTag() == tag) {
            return *interactive;
        }
    }
    // Thrown when no tag matches; if two interactives share a tag, the first one found is
    // returned.
    throw std::invalid_argument("Interactive with tag \"" + tag + "\" not found!");
}

Interactive::IInteractive* GameScene::GetActiveInteractive() {
    for (auto* interactive : GetGameObject().GetComponentsInChildren<Interactive::IInteractive>()) {
        if (interactive->IsActive()) {
            return interactive;
        }
    }
    return nullptr;
}

Minigames::IMinigame* GameScene::GetMinigame() {
    // `true` includes hidden objects, so a minigame is found before it is opened.
    return GetGameObject().GetComponentInChildren<Minigames::IMinigame>(true);
}

void GameScene::ResetCharacters() {
    for (auto& [id, character] : _characters) {
        if (character) {
            // Only hides the figures. The copies and recorded positions stay, so a character that
            // comes back needs no new registration.
            character->Hide();
        }
    }
}

void GameScene::RemoveCharacter(const VariantCharacterData& variant) {
    auto it = _characters.find(variant.Id());
    if (it == _characters.end() || !it->second) {
        throw std::invalid_argument("Unregistered character #" + Text(variant.Id()));
    }
    it->second->Hide();
}

void GameScene::StopCharacterSpeachAnimation(const VariantCharacterData& variant) {
    auto it = _characters.find(variant.Id());
    if (it == _characters.end() || !it->second) {
        throw std::invalid_argument("Unregistered character #" + Text(variant.Id()));
    }
    it->second->StopSpeech();
}

// Brings one character in line with its data, whatever event asked for it. Both registration
// checks stand before the first change, so a variant that is turned away leaves the stage and the
// recorded positions untouched.
void GameScene::UpdateCharacterData(const VariantCharacterData& variant) {
    const CharacterId& id = variant.Id();
    auto ch = _characters.find(id);
    if (ch == _characters.end() || !ch->second) {
        throw std::invalid_argument("Unregistered character #" + Text(id));
    }
    auto av = _avatars.find(id);
    const bool noAvatar =
        std::find(_withoutAvatar.begin(), _withoutAvatar.end(), id) != _withoutAvatar.end();
    if ((av == _avatars.end() || !av->second) && !noAvatar) {
        throw std::invalid_argument("Unregistered avatar #" + Text(id));
    }
    // Has to be read before the next line, which creates the entry and would make the answer true
    // every time.
    const bool hadPosition = _charPosMap.count(id) != 0;
    // Written this early because GetAvatarDirection further down looks the position up by id.
    _charPosMap[id] = variant.Position();

    // The figure on the stage: at its place, facing its way, in its look,
    // playing its parts.
    Character& character = *ch->second;
    // With no such place the figure keeps its old parent and direction, but the rest of the update
    // still goes on.
    if (const auto* container = GetContainerForCharacterPosition(variant.Position())) {
        character.SetPosition(*container, variant.Direction(), false);
    } else {
        Engine::Log::Error("The stage " + GetGameObject().Name() + " has no place " +
                           Logic::Settings::EnumText(variant.Position()) + " for character #" +
                           Text(id));
    }
    if (const auto* skin = variant.Skin()) {
        character.ApplyLook(*skin);
    }
    // Forced, so the figure becomes active even if its place is hidden and appears together with
    // it.
    character.Show(true);
    if (const auto* animations = variant.Animations()) {
        character.PlayAnimations(*animations);
    }

    if (!noAvatar) {
        Avatar& avatar = *av->second;
        avatar.SetDirection(GetAvatarDirection(id));
        std::optional<Logic::Data::CharacterGroupId> group;
        if (_query) {
            if (const auto* data = _query->GetCharacterData(id)) {
                group = data->Group();
            }
        }
        // The portrait gets its own copy, since it keeps the data after this call while `variant`
        // belongs to the caller.
        avatar.SetCharacterData(std::make_shared<const VariantCharacterData>(variant),
                                std::move(group));
        avatar.Customize();
    }
    if (_desaturatorController) {
        // The figure may have just moved from one place group to another, so the controller has to
        // collect its lists again before its next Apply.
        _desaturatorController->Redefine();
    }
    if (noAvatar) {
        return;
    }
    // A portrait already placed by an earlier update is shown at once. On a first update it may
    // not be in a bubble yet, so showing waits for the end of the frame.
    if (hadPosition) {
        av->second->Show(true);
    } else {
        ShowAvatarLater(id);
    }
}

void GameScene::ShowAvatarLater(const CharacterId& id) {
    // The id and the handle are passed by value into the coroutine's frame; the reference given to
    // ShowAvatarLater may be gone when the routine resumes.
    auto routine = [](GameScene* scene, Engine::Handle<GameScene> alive,
                      CharacterId who) -> Engine::Routine {
        co_await Engine::EndOfFrame{};
        if (!alive) {
            co_return;
        }
        // Looked up afresh, because the portrait may have been destroyed or unregistered during
        // the wait.
        auto it = scene->_avatars.find(who);
        if (it == scene->_avatars.end() || !it->second) {
            co_return;
        }
        // A portrait no window holds stays hidden, and shows at the next node
        // as a first showing again.
        if (!it->second->Show(false)) {
            // Dropping the entry makes the next UpdateCharacterData see no earlier position. If
            // the portrait is in no window at node 1, it is hidden and forgotten; at node 2 the
            // update comes here again and shows it if a bubble holds it by then.
            scene->_charPosMap.erase(who);
        }
    };
    auto handle = Engine::Object::HandleTo(*this);
    // Finished handles are cleared on each new start, so the list does not grow with every node.
    std::erase_if(_routines, [](const Engine::RoutineHandle& h) { return h.IsDone(); });
    // A routine hosted by the provider does not end with this component, which is why the handles
    // are kept for OnDestroy.
    if (_updateProvider) {
        _routines.push_back(_updateProvider->StartRoutine(routine(this, handle, id)));
    } else {
        _routines.push_back(StartRoutine(routine(this, handle, id)));
    }
}

void GameScene::DestroyAll() {
    for (auto& [id, character] : _characters) {
        if (character) {
            character->GetGameObject().Destroy();
        }
    }
    // Portraits are made without a parent and may be in a bubble elsewhere, so destroying the
    // stage would not take them along.
    for (auto& [id, avatar] : _avatars) {
        if (avatar) {
            avatar->GetGameObject().Destroy();
        }
    }
    _characters.clear();
    _avatars.clear();
    // Cleared with the maps, so that a later RegisterCharacter starts from nothing for these ids
    // as well.
    _withoutAvatar.clear();
    _charPosMap.clear();
}

void GameScene::OnDestroy() {
    // Only routines handed to the provider are stopped by hand.
    if (_updateProvider) {
        for (auto& routine : _routines) {
            if (!routine.IsDone()) {
                _updateProvider->StopRoutine(routine);
            }
        }
    }
    _routines.clear();
    // The subscriptions end before DestroyAll empties the maps; an event arriving after that would
    // find no character and throw.
    _sceneSubscriptions.clear();
    _dataSubscription = {};
    DestroyAll();
}

void GameScene::RegisterKind(Engine::ComponentRegistry& registry) {
    registry.Register<GameScene>(
        "GameScene", [](GameScene& scene, const Engine::TemplateSettings& s) {
            using Logic::Settings::CharacterPosition;
            auto containers = s.Child("containers");
            for (const auto& [name, value] : containers.Json().Members()) {
                (void)value;
                // The authored key is the name of a position, so one place can be authored per
                // CharacterPosition value.
                auto position = Logic::Settings::EnumFromName<CharacterPosition>(name);
                if (!position) {
                    containers.Fail(name, "is no character position");
                }
                auto place = containers.Child(name);
                Stories::Data::CharacterContainer container;
                container._container = place.Object("container");
                // A place that gives no layer gets kNoSortingLayer, which Character::SetPosition
                // reads as keeping the renderer's order.
                container._sortingLayer =
                    place.Int("sortingLayer", Stories::Data::CharacterContainer::kNoSortingLayer);
                // The result is cast straight to the enum, so the names listed here have to stay
                // in the order of MaskInteraction's values.
                container._maskInteraction =
                    static_cast<Stories::Data::CharacterContainer::MaskInteraction>(place.Enum(
                        "maskInteraction", {"None", "VisibleInsideMask", "VisibleOutsideMask"}));
                scene._containers[*position] = container;
            }
            for (auto& [name, direction] : s.TextMap("avatarDirections")) {
                auto position = Logic::Settings::EnumFromName<CharacterPosition>(name);
                if (!position) {
                    s.Fail("avatarDirections", "names no character position: '" + name + "'");
                }
                Stories::Data::AvatarDirection d;
                // The direction may be authored as a word or as a digit: "Right" and "1" mean the
                // same, as do "Left" and "0".
                if (direction == "Right" || direction == "1") {
                    d._direction = Stories::Data::AvatarDirection::Directions::Right;
                } else if (direction == "Left" || direction == "0") {
                    d._direction = Stories::Data::AvatarDirection::Directions::Left;
                } else {
                    s.Fail("avatarDirections", "gives '" + name + "' no direction Left or Right");
                }
                scene.SetAvatarDirection(*position, d);
            }
        });
}

// Gathers the registration calls for the stage's components, so that a world gets them in one
// step; a new kind needs its own line here.
void RegisterEntityKinds(Engine::World& world) {
    auto& registry = Engine::ComponentRegistry::Of(world);
    GameScene::RegisterKind(registry);
    Character::RegisterKind(registry);
    Avatar::RegisterKind(registry);
    AvatarCombiner::RegisterKind(registry);
    AnimatorEnabler::RegisterKind(registry);
    Vireved::Gameplay::Entity::DesaturatorController::RegisterKinds(registry);
    IdleStatesBehaviour::RegisterKind(world);
    Interactive::RegisterInteractiveKinds(registry);
    Minigames::Guitar::RegisterGuitarKinds(registry);
}

}  // namespace Stories::Gameplay::Entity
