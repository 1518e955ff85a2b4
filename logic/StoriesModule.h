#pragma once

#include <string>

#include "logic/GameState.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic {

class IStoriesQuery {
public:
    virtual ~IStoriesQuery() = default;
    virtual Settings::ResumePoint GetNode(const Data::StoryId& story,
                                          const std::string& nodeId) = 0;
    virtual Settings::ResumePoint GetSavedNode(const Data::StoryId& story) = 0;
    virtual const Settings::GameNode& GetStartNode(const Data::StoryId& story) = 0;
    virtual const Data::StoryId& GetCurrentStory() const = 0;
};

// Where each story was left, and the finish-bounty and last-screen flags of the
// story that was current at start-up; finds nodes and scenes in the current
// story's scheme.
class StoriesModule final : public IStoriesQuery {
public:
    // Makes the "bounties" and "lastscreenson" maps when the state has none and
    // adds false for the current story to each that lacks it. Throws
    // std::out_of_range when the scheme has no story `storyId`.
    StoriesModule(StaticGameState& state, Settings::IGameSettings& settings,
                  const Data::StoryId& storyId);

    // Commands.
    void ChangeNode(const Data::StoryId& storyId, const std::string& nodeId);
    void SetBountyTaken(bool state);
    void SetLastScreeOn(bool state);
    // Switches the scheme settings read; the current story (which keys the
    // flags) stays.
    void RefreshStory(const Data::StoryId& storyId);

    // Queries.
    // Where the story resumes: the saved node as the node search finds it from the
    // start node (see GetNode), or the start node when nothing is saved.
    Settings::ResumePoint GetSavedNode(const Data::StoryId& story) override;
    // The node reached from the start node with the path's amendments for resuming
    // there, or the start node (with an error logged) when it cannot be found. The
    // story graph is left as it was.
    Settings::ResumePoint GetNode(const Data::StoryId& story, const std::string& nodeId) override;
    // The start node of the current story settings (the argument is not used).
    const Settings::GameNode& GetStartNode(const Data::StoryId& story) override;
    const Settings::ISceneData* GetSceneData(const Data::SceneId& id) const;
    const Settings::StoryMap& GetAllStories() const;
    bool IsBountyTaken() const;
    bool IsItLastScreeen() const;
    const Data::StoryId& GetCurrentStory() const override { return _currentStory; }
    void SetCurrentStory(const Data::StoryId& story) { _currentStory = story; }

private:
    const Settings::GameNode& StartNode();

    StaticGameState& _state;
    Settings::IGameSettings& _settings;
    Settings::StoryGameSettings* _storySettings;
    Data::StoryId _currentStory;
};

class IFundQuery {
public:
    virtual ~IFundQuery() = default;
    virtual bool IsFundsEnough(const CostData& costData) const = 0;
    virtual const std::shared_ptr<ResourceMap>& GetResource() const = 0;
};

// The crystal balance. A cost or fund record counts by its first entry only.
class FundsModule final : public IFundQuery {
public:
    FundsModule(StaticGameState& state, Settings::IGameSettings& settings)
        : _state(state), _gameSettings(settings) {}

    // Throws std::invalid_argument for an empty cost and std::out_of_range when
    // the balance has no entry for the cost's currency.
    bool IsFundsEnough(const CostData& costData) const override;
    // Takes the cost from the balance (a new balance map, so that its observers
    // are told).
    void SpendFund(const CostData& costData);
    // Adds `amount` to the balance of `fundData`'s currency (its amount is not used).
    void AddFund(const CostData& fundData, int amount);
    const std::shared_ptr<ResourceMap>& GetResource() const override { return _state.Resources(); }

private:
    int& Balance(const Data::ResourceId& id) const;
    void Replace();

    StaticGameState& _state;
    [[maybe_unused]] Settings::IGameSettings& _gameSettings;
};

class ICharactersQuery {
public:
    virtual ~ICharactersQuery() = default;
    virtual const Settings::CharacterData* GetCharacterData(const Data::CharacterId& id) const = 0;
};

// The character records of the current story.
class CharactersModule final : public ICharactersQuery {
public:
    CharactersModule(Settings::IGameSettings& settings, const Data::StoryId& storyId);

    // None, with an error logged, when the story has no such character.
    const Settings::CharacterData* GetCharacterData(const Data::CharacterId& id) const override;
    void RefreshStory(const Data::StoryId& storyId);

private:
    Settings::IGameSettings& _settings;
    Settings::StoryGameSettings* _storySettings;
};

}  // namespace Stories::Logic
