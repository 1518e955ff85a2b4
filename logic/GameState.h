#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/common/Observable.h"
#include "logic/Commands.h"
#include "scheme/CharacterRecords.h"
#include "scheme/OrderedMap.h"

namespace Stories::Logic {

class StaticGameState;

// The maps and the list of the saved state. They are shared objects: an
// observable notifies when it is given another object, not when the one it
// holds changes inside.
using ResourceMap = Scheme::OrderedMap<Data::ResourceId, int>;
using StoryFlagMap = Scheme::OrderedMap<std::string, bool>;
// A saved node id may be none (written as null) or empty.
using StoryNodeMap = Scheme::OrderedMap<std::string, std::optional<std::string>>;
using LookMap = Scheme::OrderedMap<std::string, Settings::LookState>;
using ItemList = std::vector<std::string>;

// The player's progress as observables; every field starts without a value.
class GameState {
public:
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    Vesk::Common::ObservableProperty<std::optional<std::string>> Name;
    // Story id text -> whether the finish bounty was taken.
    Vesk::Common::ObservableProperty<std::shared_ptr<StoryFlagMap>> BountyTaken;
    // Story id text -> whether the story stands on its last screen.
    Vesk::Common::ObservableProperty<std::shared_ptr<StoryFlagMap>> LastScreenOn;
    // The crystal balance: one entry.
    Vesk::Common::ObservableProperty<std::shared_ptr<ResourceMap>> Resources;
    // Story id text -> the saved node id.
    Vesk::Common::ObservableProperty<std::shared_ptr<StoryNodeMap>> Stories;
    // Character id text -> the saved look.
    Vesk::Common::ObservableProperty<std::shared_ptr<LookMap>> Looks;
    Vesk::Common::ObservableProperty<std::shared_ptr<ItemList>> BoughtItems;

    // The save file's text of this state.
    std::string Serialize() const;

    StaticGameState& StaticState() { return _state; }
    const StaticGameState& StaticState() const { return _state; }

private:
    friend class StaticGameState;
    explicit GameState(StaticGameState& state) : _state(state) {}
    StaticGameState& _state;
};

// The flat view of a GameState whose properties are the save file's keys. It
// owns its GameState and cannot be copied or moved (the state points back at it).
class StaticGameState {
public:
    StaticGameState() : _gameState(*this) {}
    StaticGameState(const StaticGameState&) = delete;
    StaticGameState& operator=(const StaticGameState&) = delete;

    GameState& State() { return _gameState; }
    const GameState& State() const { return _gameState; }

    // "name"
    const std::optional<std::string>& Name() const { return _gameState.Name.Value(); }
    void SetName(std::optional<std::string> name) { _gameState.Name.SetValue(std::move(name)); }

    // "resources": a new map with only the first entry of the balance (empty when
    // there is no balance).
    ResourceMap FirstResource() const;
    // Takes the first entry of `given` as the balance, but only while the state
    // has none: a later "resources" changes nothing. Throws std::invalid_argument
    // when `given` is empty.
    void SetFirstResource(const ResourceMap& given);

    // The whole balance (not a key of the file).
    const std::shared_ptr<ResourceMap>& Resources() const { return _gameState.Resources.Value(); }
    void SetResources(std::shared_ptr<ResourceMap> resources) {
        _gameState.Resources.SetValue(std::move(resources));
    }

    // "stories"
    const std::shared_ptr<StoryNodeMap>& Stories() const { return _gameState.Stories.Value(); }
    void SetStories(std::shared_ptr<StoryNodeMap> stories) {
        _gameState.Stories.SetValue(std::move(stories));
    }

    // "looks" and "skins": two keys for the same map.
    const std::shared_ptr<LookMap>& Looks() const { return _gameState.Looks.Value(); }
    void SetLooks(std::shared_ptr<LookMap> looks) { _gameState.Looks.SetValue(std::move(looks)); }
    const std::shared_ptr<LookMap>& Skins() const { return Looks(); }
    void SetSkins(std::shared_ptr<LookMap> looks) { SetLooks(std::move(looks)); }

    // "boughtItems"
    const std::shared_ptr<ItemList>& BoughtItems() const { return _gameState.BoughtItems.Value(); }
    void SetBoughtItems(std::shared_ptr<ItemList> items) {
        _gameState.BoughtItems.SetValue(std::move(items));
    }

    // "bounties"
    const std::shared_ptr<StoryFlagMap>& BountyTaken() const {
        return _gameState.BountyTaken.Value();
    }
    void SetBountyTaken(std::shared_ptr<StoryFlagMap> map) {
        _gameState.BountyTaken.SetValue(std::move(map));
    }

    // "lastscreenson"
    const std::shared_ptr<StoryFlagMap>& LastScreenOn() const {
        return _gameState.LastScreenOn.Value();
    }
    void SetLastScreenOn(std::shared_ptr<StoryFlagMap> map) {
        _gameState.LastScreenOn.SetValue(std::move(map));
    }

    // The save file's text.
    std::string Serialize() const;

private:
    GameState _gameState;
};

}  // namespace Stories::Logic
