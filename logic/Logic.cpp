/*
 * Runs commands by name: Execute searches a static table, wraps the argument list in Arguments,
 * and the row found calls a member of Logic, which hands the work to one of the modules. Besides
 * its member in Logic, a new command needs a row in the table, or Execute does not know it. Errors
 * travel as exceptions up to Execute, which turns them into a CommandResult; code that calls the
 * members directly gets the exceptions themselves.
 */
#include "logic/Logic.h"

#include <stdexcept>

namespace Stories::Logic {

// Player is built first, and its constructor throws std::out_of_range for an unknown story. Funds
// takes no story id, which is why SetCurrentStory leaves it out.
Modules::Modules(StaticGameState& state, Settings::IGameSettings& settings,
                 const Data::StoryId& storyId)
    : Player(state, settings, storyId),
      Stories(state, settings, storyId),
      Characters(settings, storyId),
      Funds(state, settings) {}

void Modules::SetCurrentStory(const Data::StoryId& storyId) {
    // For an unknown story this throws before anything is switched, so the player, stories and
    // characters modules all stay on the old one.
    Player.RefreshStory(storyId);
    Stories.RefreshStory(storyId);
    Characters.RefreshStory(storyId);
}

Logic::Logic(StaticGameState& state, Settings::IGameSettings& settings,
             const Data::StoryId& storyId, Engine::Preferences& preferences)
    : _state(state),
      _settings(settings),
      _modules(state, settings, storyId),
      _preferences(preferences) {}

void Logic::ClearName() {
    _modules.Player.ClearName();
}
void Logic::ChangeName(const std::string& name) {
    _modules.Player.ChangeName(name);
}
void Logic::ChangeNode(const Data::StoryId& story, const std::string& nodeId) {
    _modules.Stories.ChangeNode(story, nodeId);
}
void Logic::SpendFunds(const CostData& costData) {
    if (_modules.Funds.IsFundsEnough(costData)) {
        _modules.Funds.SpendFund(costData);
    }
}
void Logic::AddFunds(const CostData& fundData, int amount) {
    _modules.Funds.AddFund(fundData, amount);
}
void Logic::SetBodyColor(const Data::CharacterId& id, const Data::BodyColorId& bodyColorId) {
    _modules.Player.SetBodyColor(id, bodyColorId);
}
void Logic::SetHair(const Data::CharacterId& id, const Data::HairId& hairId) {
    _modules.Player.SetHair(id, hairId);
}
void Logic::SetHairColor(const Data::CharacterId& id, const Data::HairColorId& hairColorId) {
    _modules.Player.SetHairColor(id, hairColorId);
}
void Logic::SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId) {
    _modules.Player.SetEyesColor(id, eyeColorId);
}
void Logic::SetEmotionCircle(const Data::CharacterId& id,
                             const Data::EmotionCircleId& emotionCircleId) {
    _modules.Player.SetEmotionCircle(id, emotionCircleId);
}
void Logic::SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId) {
    _modules.Player.SetFrame(id, frameId);
}
void Logic::ClearCharactersLocks() {
    _modules.Player.ClearCharactersLocks();
}
void Logic::SetBountyTaken(bool state) {
    _modules.Stories.SetBountyTaken(state);
}
void Logic::SetLastScreen(bool state) {
    _modules.Stories.SetLastScreeOn(state);
}
void Logic::SetCurrentStory(const Data::StoryId& story) {
    // Goes before the preference is set: an unknown story throws here, and "currentStory" keeps
    // its old value.
    _modules.SetCurrentStory(story);
    _preferences.SetString("currentStory", story.Value());
    // Written at once: the switch must survive the game being killed.
    _preferences.Save();
}

namespace {

// Reading the argument list: the kinds and the count must match the command.
class Arguments {
public:
    // The exact count is settled here, before the runner starts, so Get can index the list without
    // a range check. One argument for SetHair gives "Command SetHair takes 2 argument(s), got 1".
    Arguments(std::string_view command, const CommandArguments& args, std::size_t count)
        : _command(command), _args(args) {
        if (args.size() != count) {
            throw std::invalid_argument("Command " + std::string(command) + " takes " +
                                        std::to_string(count) + " argument(s), got " +
                                        std::to_string(args.size()));
        }
    }

    template <class T>
    const T& Get(std::size_t index) const {
        // Nothing is converted: get_if answers null unless the variant holds exactly T, so an int
        // does not pass for a bool. The message counts from one, so index 0 is reported as
        // argument 1.
        const T* value = std::get_if<T>(&_args[index]);
        if (!value) {
            throw std::invalid_argument("Command " + std::string(_command) + ": argument " +
                                        std::to_string(index + 1) + " is of the wrong kind");
        }
        return *value;
    }
    const std::string& Text(std::size_t index) const { return Get<std::string>(index); }
    // Reverses the Value() by which Commands turned the id into text. Only the kind of the
    // argument is checked here, not whether the story or character exists.
    template <class Id>
    Id IdAt(std::size_t index) const {
        return Id(Text(index));
    }

private:
    // Both members only refer to what Execute was given, so an Arguments object must not be kept
    // beyond that call.
    std::string_view _command;
    const CommandArguments& _args;
};

using Runner = std::function<void(Logic&, const Arguments&)>;
// One row of the table. `run` may read only indexes below `count`, as Arguments compares the list
// with `count` and nothing later checks the index.
struct CommandEntry {
    std::string_view name;
    std::size_t count;
    Runner run;
};

// Makes the row of an operation that takes a character id and one look id. The member is a
// template argument, so the lambda captures nothing, and `Id` has to agree with the member's
// signature or the row does not compile.
template <class Id, void (Logic::*Set)(const Data::CharacterId&, const Id&)>
CommandEntry LookCommand(std::string_view name) {
    return {name, 2, [](Logic& l, const Arguments& a) {
                (l.*Set)(a.IdAt<Data::CharacterId>(0), a.IdAt<Id>(1));
            }};
}

// Built at the first call and kept. Execute takes the first row with a matching name, so a second
// row of the same name would never run. The names view string literals and stay valid for the
// whole run.
const std::vector<CommandEntry>& Table() {
    static const std::vector<CommandEntry> table = {
        {"ClearName", 0, [](Logic& l, const Arguments&) { l.ClearName(); }},
        {"ChangeName", 1, [](Logic& l, const Arguments& a) { l.ChangeName(a.Text(0)); }},
        {"ChangeNode", 2,
         [](Logic& l, const Arguments& a) { l.ChangeNode(a.IdAt<Data::StoryId>(0), a.Text(1)); }},
        {"SpendFunds", 1, [](Logic& l, const Arguments& a) { l.SpendFunds(a.Get<CostData>(0)); }},
        {"AddFunds", 2,
         [](Logic& l, const Arguments& a) { l.AddFunds(a.Get<CostData>(0), a.Get<int>(1)); }},
        LookCommand<Data::BodyColorId, &Logic::SetBodyColor>("SetBodyColor"),
        LookCommand<Data::HairId, &Logic::SetHair>("SetHair"),
        LookCommand<Data::HairColorId, &Logic::SetHairColor>("SetHairColor"),
        LookCommand<Data::EyesColorId, &Logic::SetEyesColor>("SetEyesColor"),
        LookCommand<Data::EmotionCircleId, &Logic::SetEmotionCircle>("SetEmotionCircle"),
        LookCommand<Data::FrameId, &Logic::SetFrame>("SetFrame"),
        {"ClearCharactersLocks", 0, [](Logic& l, const Arguments&) { l.ClearCharactersLocks(); }},
        {"SetBountyTaken", 1,
         [](Logic& l, const Arguments& a) { l.SetBountyTaken(a.Get<bool>(0)); }},
        {"SetLastScreen", 1, [](Logic& l, const Arguments& a) { l.SetLastScreen(a.Get<bool>(0)); }},
        {"SetCurrentStory", 1,
         [](Logic& l, const Arguments& a) { l.SetCurrentStory(a.IdAt<Data::StoryId>(0)); }},
    };
    return table;
}

}  // namespace

const std::vector<std::string_view>& Logic::CommandNames() {
    // Derived from the table, so the list of names cannot drift from what Execute accepts.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const auto& entry : Table()) {
            out.push_back(entry.name);
        }
        return out;
    }();
    return names;
}

CommandResult Logic::Execute(std::string_view command, const CommandArguments& args) {
    try {
        for (const auto& entry : Table()) {
            if (entry.name == command) {
                // A wrong count or kind throws before the operation is called, so those failures
                // change nothing.
                entry.run(*this, Arguments(command, args, entry.count));
                return {true, {}};
            }
        }
        throw std::invalid_argument("Unknown command " + std::string(command));
    } catch (const std::exception& e) {
        // Unknown names arrive here too. Only exceptions derived from std::exception become a
        // result; others pass through to the caller.
        return {false, e.what()};
    }
}

}  // namespace Stories::Logic
