#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "logic/Commands.h"
#include "logic/GameState.h"
#include "logic/PlayerModule.h"
#include "logic/StoriesModule.h"
#include "platform/core/Preferences.h"

namespace Stories::Logic {

// The modules that own the player's progress, built for the story that is
// current at start-up.
class Modules {
public:
    Modules(StaticGameState& state, Settings::IGameSettings& settings,
            const Data::StoryId& storyId);

    PlayerModule Player;
    StoriesModule Stories;
    CharactersModule Characters;
    FundsModule Funds;

    // Switches the player, stories and characters modules, in that order, to the
    // settings of `storyId`. The stories module's current story stays.
    void SetCurrentStory(const Data::StoryId& storyId);
};

using LogicModules = Modules;

// The operations behind the commands, and the executor that runs them by name.
class Logic final : public ICommands, public ICommandExecutor, public IProvider<GameState> {
public:
    // `preferences` (the world's) receive "currentStory" when the current story is
    // changed. Throws std::out_of_range when the scheme has no story `storyId`.
    Logic(StaticGameState& state, Settings::IGameSettings& settings, const Data::StoryId& storyId,
          Engine::Preferences& preferences);

    // Runs the operation named `command` with the arguments in order. A failure
    // is answered, not raised: Result false and the error's message (what the
    // operation changed before it failed stays changed).
    CommandResult Execute(std::string_view command, const CommandArguments& args) override;

    GameState& Data() override { return _state.State(); }
    StaticGameState& State() { return _state; }
    LogicModules& Modules() { return _modules; }

    void ClearName() override;
    void ChangeName(const std::string& name) override;
    void ChangeNode(const Data::StoryId& story, const std::string& nodeId) override;
    // Spends only when the balance is enough; otherwise nothing happens, and
    // that is no failure.
    void SpendFunds(const CostData& costData) override;
    void AddFunds(const CostData& fundData, int amount) override;
    void SetBodyColor(const Data::CharacterId& id, const Data::BodyColorId& bodyColorId) override;
    void SetHair(const Data::CharacterId& id, const Data::HairId& hairId) override;
    void SetHairColor(const Data::CharacterId& id, const Data::HairColorId& hairColorId) override;
    void SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId) override;
    void SetEmotionCircle(const Data::CharacterId& id,
                          const Data::EmotionCircleId& emotionCircleId) override;
    void SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId) override;
    void ClearCharactersLocks() override;
    void SetBountyTaken(bool state) override;
    void SetLastScreen(bool state) override;
    void SetCurrentStory(const Data::StoryId& story) override;

    // The names Execute knows, in the order of the command table.
    static const std::vector<std::string_view>& CommandNames();

private:
    StaticGameState& _state;
    Settings::IGameSettings& _settings;
    LogicModules _modules;
    Engine::Preferences& _preferences;
};

}  // namespace Stories::Logic
