/*
 * Turns typed calls into a command name and a list of variant arguments, and passes both through
 * Send. Ids are flattened to text with Value(), so the executor has to rebuild them. Names,
 * argument order and argument kinds must match the command table in logic/Logic.cpp, which checks
 * them only at run time. The named operations drop Send's answer, so a caller who needs the
 * outcome calls Send itself.
 */
#include "logic/Commands.h"

#include "logic/StateSaver.h"
#include "platform/core/Log.h"

namespace Stories::Logic {

bool Commands::Send(std::string_view command, CommandArguments args) {
    CommandResult result = _executor.Execute(command, args);
    if (result.Result) {
        // Comes after the change is made: if writing the file throws, the caller gets the
        // exception with the progress already changed.
        _stateSaver.TrySave(false);
        return true;
    }
    Engine::Log::Error(std::string(kCommandErrorPrefix) + result.Error);
    return false;
}

void Commands::ClearName() {
    Send("ClearName", {});
}
void Commands::ChangeName(const std::string& name) {
    Send("ChangeName", {name});
}
void Commands::ChangeNode(const Data::StoryId& story, const std::string& nodeId) {
    Send("ChangeNode", {story.Value(), nodeId});
}
// A balance that is too small still counts as a success: Logic::SpendFunds then does nothing and
// raises no error, so TrySave is called and nothing is logged.
void Commands::SpendFunds(const CostData& costData) {
    Send("SpendFunds", {costData});
}
void Commands::AddFunds(const CostData& fundData, int amount) {
    Send("AddFunds", {fundData, amount});
}
void Commands::SetBodyColor(const Data::CharacterId& id, const Data::BodyColorId& bodyColorId) {
    Send("SetBodyColor", {id.Value(), bodyColorId.Value()});
}
void Commands::SetHair(const Data::CharacterId& id, const Data::HairId& hairId) {
    Send("SetHair", {id.Value(), hairId.Value()});
}
void Commands::SetHairColor(const Data::CharacterId& id, const Data::HairColorId& hairColorId) {
    Send("SetHairColor", {id.Value(), hairColorId.Value()});
}
void Commands::SetEyesColor(const Data::CharacterId& id, const Data::EyesColorId& eyeColorId) {
    Send("SetEyesColor", {id.Value(), eyeColorId.Value()});
}
void Commands::SetEmotionCircle(const Data::CharacterId& id,
                                const Data::EmotionCircleId& emotionCircleId) {
    Send("SetEmotionCircle", {id.Value(), emotionCircleId.Value()});
}
void Commands::SetFrame(const Data::CharacterId& id, const Data::FrameId& frameId) {
    Send("SetFrame", {id.Value(), frameId.Value()});
}
void Commands::ClearCharactersLocks() {
    Send("ClearCharactersLocks", {});
}
void Commands::SetBountyTaken(bool state) {
    // The value must enter the variant as a bool, because the executor refuses an int in its
    // place.
    Send("SetBountyTaken", {state});
}
void Commands::SetLastScreen(bool state) {
    Send("SetLastScreen", {state});
}
void Commands::SetCurrentStory(const Data::StoryId& story) {
    Send("SetCurrentStory", {story.Value()});
}

}  // namespace Stories::Logic
