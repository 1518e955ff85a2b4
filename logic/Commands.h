#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "scheme/Ids.h"
#include "scheme/OrderedMap.h"

namespace Stories::Logic {

class StateSaver;

// A price or a fund: currency to amount. Only the first entry counts.
using CostData = Scheme::OrderedMap<Data::ResourceId, int>;

// One argument of a command: ids travel as their text.
using CommandArgument = std::variant<std::string, int, bool, CostData>;
using CommandArguments = std::vector<CommandArgument>;

struct CommandResult {
    bool Result = false;
    std::string Error;
};

// Runs a command given by name with its arguments in order.
class ICommandExecutor {
public:
    virtual ~ICommandExecutor() = default;
    virtual CommandResult Execute(std::string_view command, const CommandArguments& args) = 0;
};

template <class T>
class IProvider {
public:
    virtual ~IProvider() = default;
    virtual T& Data() = 0;
};

// The only way to change the player's saved progress.
class ICommands {
public:
    virtual ~ICommands() = default;
    virtual void ClearName() = 0;
    virtual void ChangeName(const std::string& name) = 0;
    virtual void ChangeNode(const Data::StoryId& story, const std::string& nodeId) = 0;
    virtual void SpendFunds(const CostData& costData) = 0;
    virtual void AddFunds(const CostData& fundData, int amount) = 0;
    virtual void SetBodyColor(const Data::CharacterId& id,
                              const Data::BodyColorId& bodyColorId) = 0;
    virtual void SetHair(const Data::CharacterId& id, const Data::HairId& hairId) = 0;
    virtual void SetHairColor(const Data::CharacterId& id,
                              const Data::HairColorId& hairColorId) = 0;
    virtual void SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId) = 0;
    virtual void SetEmotionCircle(const Data::CharacterId& id,
                                  const Data::EmotionCircleId& emotionCircleId) = 0;
    virtual void SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId) = 0;
    virtual void ClearCharactersLocks() = 0;
    virtual void SetBountyTaken(bool state) = 0;
    virtual void SetLastScreen(bool state) = 0;
    virtual void SetCurrentStory(const Data::StoryId& story) = 0;
};

// The command funnel: every operation is sent by name to the executor; a
// failure is logged ("Error while executing command " and the message) and not
// counted, a success counts towards the next write of the save file. Only a
// failure to write the save file reaches the caller.
class Commands final : public ICommands {
public:
    Commands(ICommandExecutor& executor, StateSaver& stateSaver)
        : _executor(executor), _stateSaver(stateSaver) {}

    void ClearName() override;
    void ChangeName(const std::string& name) override;
    void ChangeNode(const Data::StoryId& story, const std::string& nodeId) override;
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

    // Sends any command by name (what the named operations above do). True when
    // it succeeded.
    bool Send(std::string_view command, CommandArguments args);

private:
    ICommandExecutor& _executor;
    StateSaver& _stateSaver;
};

inline constexpr std::string_view kCommandErrorPrefix = "Error while executing command ";

}  // namespace Stories::Logic
