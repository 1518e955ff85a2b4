/*
 * Keeps story progress, flags and the balance in a StaticGameState it only refers to, and looks up
 * nodes, scenes and characters in the scheme. StoriesModule and CharactersModule each hold a
 * pointer to one story's settings, so a switch of story needs RefreshStory on both. Node searches
 * start from those settings, while the two flags are keyed by the current story id, which is set
 * separately. A fund change edits the entry in place first and then puts a new map into the state.
 */
#include "logic/StoriesModule.h"

#include <limits>
#include <stdexcept>

#include "logic/PlayerModule.h"
#include "platform/core/Log.h"

namespace Stories::Logic {

namespace {

// Inserts only when the entry is absent, so a true loaded from the save file survives the next
// start.
void EnsureFlag(StoryFlagMap& map, const std::string& story) {
    if (!map.Contains(story)) {
        map.Insert(story, false);
    }
}

// A map that was not made and a story without an entry fail alike; `key` serves only the message.
bool Flag(const std::shared_ptr<StoryFlagMap>& map, const std::string& story, const char* key) {
    const bool* flag = map ? map->Find(story) : nullptr;
    if (!flag) {
        throw std::out_of_range(std::string("No \"") + key + "\" entry for story " + story);
    }
    return *flag;
}

}  // namespace

// ---- stories ----------------------------------------------------------------

StoriesModule::StoriesModule(StaticGameState& state, Settings::IGameSettings& settings,
                             const Data::StoryId& storyId)
    : _state(state),
      _settings(settings),
      _storySettings(&FindStorySettings(settings, storyId)),
      _currentStory(storyId) {
    // Both maps must exist before EnsureFlag dereferences them, and the two setters below rely on
    // them later without a check.
    if (!_state.LastScreenOn()) {
        _state.SetLastScreenOn(std::make_shared<StoryFlagMap>());
    }
    if (!_state.BountyTaken()) {
        _state.SetBountyTaken(std::make_shared<StoryFlagMap>());
    }
    EnsureFlag(*_state.LastScreenOn(), _currentStory.Value());
    EnsureFlag(*_state.BountyTaken(), _currentStory.Value());
}

// An empty `nodeId` clears the saved node: the entry stays with empty text, which GetSavedNode
// reads as nothing saved. Without a map there is nothing to clear, hence the throw.
void StoriesModule::ChangeNode(const Data::StoryId& storyId, const std::string& nodeId) {
    if (nodeId.empty() && !_state.Stories()) {
        throw std::logic_error("Cannot clear the saved node of " + storyId.Value() +
                               ": no node has been saved yet");
    }
    if (!_state.Stories()) {
        _state.SetStories(std::make_shared<StoryNodeMap>());
    }
    // Setting in place keeps the story's place in the map, as removing the entry
    // and adding it again would.
    auto& stories = *_state.Stories();
    if (auto* node = stories.Find(storyId.Value())) {
        *node = nodeId;
    } else {
        stories.Insert(storyId.Value(), nodeId);
    }
}

void StoriesModule::SetBountyTaken(bool state) {
    auto& map = *_state.BountyTaken();
    // The constructor adds an entry only for the story it was given; after SetCurrentStory names
    // another one, the first set inserts it.
    if (auto* flag = map.Find(_currentStory.Value())) {
        *flag = state;
    } else {
        map.Insert(_currentStory.Value(), state);
    }
}

void StoriesModule::SetLastScreeOn(bool state) {
    auto& map = *_state.LastScreenOn();
    if (auto* flag = map.Find(_currentStory.Value())) {
        *flag = state;
    } else {
        map.Insert(_currentStory.Value(), state);
    }
}

// The pointer changes only once the lookup has succeeded, so a throw for an unknown story leaves
// the former settings in use.
void StoriesModule::RefreshStory(const Data::StoryId& storyId) {
    _storySettings = &FindStorySettings(_settings, storyId);
}

const Settings::GameNode& StoriesModule::StartNode() {
    return _storySettings->Story().StoryGameNode();
}

const Settings::GameNode& StoriesModule::GetStartNode(const Data::StoryId&) {
    return StartNode();
}

Settings::ResumePoint StoriesModule::GetSavedNode(const Data::StoryId& story) {
    const Settings::GameNode& start = StartNode();
    // This query can change the state: a missing map becomes an empty one, after which ChangeNode
    // accepts an empty id.
    if (!_state.Stories()) {
        _state.SetStories(std::make_shared<StoryNodeMap>());
    }
    const auto* saved = _state.Stories()->Find(story.Value());
    // Three cases count as not saved: no entry, an entry without a value, and empty text.
    if (!saved || !*saved || (*saved)->empty()) {
        return start;
    }
    return GetNode(story, **saved);
}

Settings::ResumePoint StoriesModule::GetNode(const Data::StoryId&, const std::string& nodeId) {
    const Settings::GameNode& start = StartNode();
    // Only the search is guarded. An id that the story no longer has costs the player the
    // position, not the game.
    try {
        return start.GetFurther(nodeId);
    } catch (const std::exception& e) {
        Engine::Log::Error("Story node " + nodeId + " can't be loaded!\n" + e.what());
        return start;
    }
}

const Settings::ISceneData* StoriesModule::GetSceneData(const Data::SceneId& id) const {
    // Find gives a pointer to the stored pointer, hence the second dereference.
    const auto* scene = _storySettings->Scenes().Scenes().Find(id);
    return scene ? *scene : nullptr;
}

const Settings::StoryMap& StoriesModule::GetAllStories() const {
    return _settings.StoriesData();
}

bool StoriesModule::IsBountyTaken() const {
    return Flag(_state.BountyTaken(), _currentStory.Value(), "bounties");
}

bool StoriesModule::IsItLastScreeen() const {
    return Flag(_state.LastScreenOn(), _currentStory.Value(), "lastscreenson");
}

// ---- funds ------------------------------------------------------------------

namespace {

// The reference points into `cost`, so the caller's record must outlive its use.
const std::pair<Data::ResourceId, int>& FirstEntry(const CostData& cost) {
    if (cost.Empty()) {
        throw std::invalid_argument("The cost names no currency");
    }
    return cost.First();
}

// Adds in 64 bits and checks before narrowing: 2147483647 plus 1 gives 2147483648, which throws. A
// result below zero is allowed, so 5 with a change of -8 gives -3.
int Sum(int balance, long long change, const Data::ResourceId& id) {
    long long result = static_cast<long long>(balance) + change;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max()) {
        throw std::overflow_error("The balance of " + id.Value() + " would overflow");
    }
    return static_cast<int>(result);
}

}  // namespace

// The reference leads into the map the state holds now; do not use it after Replace, which may
// free that map.
int& FundsModule::Balance(const Data::ResourceId& id) const {
    const auto& resources = _state.Resources();
    int* balance = resources ? resources->Find(id) : nullptr;
    if (!balance) {
        throw std::out_of_range("No balance of " + id.Value());
    }
    return *balance;
}

// Carries over the first entry alone. The map cannot be empty here, since both callers have
// already found an entry in it through Balance.
void FundsModule::Replace() {
    const auto& old = *_state.Resources();
    auto balance = std::make_shared<ResourceMap>();
    balance->Insert(old.First().first, old.First().second);
    _state.SetResources(std::move(balance));
}

bool FundsModule::IsFundsEnough(const CostData& costData) const {
    const auto& [id, cost] = FirstEntry(costData);
    int balance = Balance(id);
    Engine::Log::Debug("Стоимость в кристаллах " + std::to_string(cost) + ", у вас на счету " +
                       std::to_string(balance));
    // A balance equal to the cost is enough: 10 pays for 10.
    return balance >= cost;
}

// Does not ask whether the funds suffice; that is left to IsFundsEnough.
void FundsModule::SpendFund(const CostData& costData) {
    const auto& [id, cost] = FirstEntry(costData);
    int& balance = Balance(id);
    // The cost is widened before the minus sign because the lowest int has no positive counterpart
    // in int. If Sum throws, the balance keeps its value.
    balance = Sum(balance, -static_cast<long long>(cost), id);
    // Copied now because `balance` refers into the map that Replace gives up.
    int left = balance;
    Replace();
    Engine::Log::Debug("Потрачено " + std::to_string(cost) + " кристаллов, осталось " +
                       std::to_string(left));
}

void FundsModule::AddFund(const CostData& fundData, int amount) {
    const auto& id = FirstEntry(fundData).first;
    int& balance = Balance(id);
    balance = Sum(balance, amount, id);
    // Has to follow the edit above, as the new map copies the value found in the old one.
    Replace();
    Engine::Log::Debug("Приобретено " + std::to_string(amount) + " кристаллов");
}

// ---- characters -------------------------------------------------------------

CharactersModule::CharactersModule(Settings::IGameSettings& settings, const Data::StoryId& storyId)
    : _settings(settings), _storySettings(&FindStorySettings(settings, storyId)) {}

// The record belongs to the story's settings; the caller gets a plain pointer and must not delete
// it.
const Settings::CharacterData* CharactersModule::GetCharacterData(
    const Data::CharacterId& id) const {
    const auto* character = _storySettings->Characters().Characters().Find(id);
    if (!character) {
        Engine::Log::Error("No data for character " + id.Value());
    }
    return character;
}

void CharactersModule::RefreshStory(const Data::StoryId& storyId) {
    _storySettings = &FindStorySettings(_settings, storyId);
}

}  // namespace Stories::Logic
