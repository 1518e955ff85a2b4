/*
 * Checks and stores the name the player types, and gives the limits and the proposed name to go
 * with it. Whatever needs the game's logic goes through one lookup that may give null, so before
 * the logic exists a name is refused and the limits read 0. The proposed name needs only the
 * configuration or the translation.
 */
#include "ui/viewmodels/NameWindowModel.h"

#include <string_view>

#include "framework/common/PlayHooks.h"
#include "framework/startup/Services.h"
#include "localization/LocaleString.h"

namespace Stories::UI::ViewModels {

namespace {

std::string Trimmed(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\r\n";
    const auto first = text.find_first_not_of(kSpaces);
    // Blank text has to leave here: `substr` throws when given `npos` as its start.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kSpaces);
    // For " Ann " `first` is 1 and `last` is 3, so 3 characters are kept.
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

Logic::LogicFacade* NameWindowModel::LogicOrNull() const {
    if (!Environment) {
        return nullptr;
    }
    // The game's container says whether it has the logic yet; asking it for a
    // service it lacks would raise.
    if (auto* services = dynamic_cast<Startup::Services*>(Environment);
        services && !services->HasLogic()) {
        return nullptr;
    }
    return &Environment->Logic();
}

bool NameWindowModel::PlayerHasName() const {
    auto* logic = LogicOrNull();
    if (!logic) {
        return false;
    }
    const auto& name = logic->Data().Name.Value();
    // A stored but empty name counts as no name.
    return name.has_value() && !name->empty();
}

NameValidationType NameWindowModel::TrySetName(const std::string& name) {
    auto* logic = LogicOrNull();
    if (!logic) {
        return NameValidationType::ShortName;
    }
    const std::string taken = Trimmed(name);
    if (!logic->Query().IsNameValid(taken)) {
        return NameValidationType::ShortName;
    }
    // Set before the name changes, so code that runs during the change already finds the model
    // passable.
    _done = true;
    logic->Commands().ChangeName(taken);
    Play::Hooks::Get().NameEntered(taken);
    return NameValidationType::ValideName;
}

int NameWindowModel::GetMaxNameLength() {
    auto* logic = LogicOrNull();
    return logic ? logic->Query().GetPlayerNameMaxValideLength() : 0;
}

int NameWindowModel::GetMinNameLength() {
    auto* logic = LogicOrNull();
    return logic ? logic->Query().GetPlayerNameMinValideLength() : 0;
}

std::string NameWindowModel::PredefinedName() {
    if (Environment && !Environment->Config().PredefinedName.empty()) {
        return Environment->Config().PredefinedName;
    }
    return Vesk::Localization::LocaleString("name_window_default").Translation();
}

}  // namespace Stories::UI::ViewModels
