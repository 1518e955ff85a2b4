#include "ui/viewmodels/ChoiceBubblesContainerModel.h"

#include "localization/game/SubstitutionLocale.h"
#include "platform/core/Log.h"

namespace Stories::UI::ViewModels {

void ChoiceBubblesContainerModel::OnIniting() {
    if (!_data) {
        return;  // a bubble without answers has nothing to wait for
    }
    _inputAvailabilityDelay = Environment->Config().ChoiceBubbleClickDelay;
    if (const auto* character = Environment->Logic().Query().GetCharacterData(_characterId)) {
        auto name = std::make_shared<Localization::SubstitutionLocale>(
            character->CharacterName()->Translation());
        name->Replace(*Environment);
        _name = std::move(name);
        _sex = character->Sex();
    }
}

bool ChoiceBubblesContainerModel::CanPay(int choice) const {
    if (!_data || !Environment || choice < 0 ||
        static_cast<std::size_t>(choice) >= _data->ChoiceData().size()) {
        return false;
    }
    try {
        return Environment->Logic().Query().IsFundsEnough(
            _data->ChoiceData()[static_cast<std::size_t>(choice)].CostData());
    } catch (const std::exception&) {
        return false;  // Select says why when it is asked for
    }
}

bool ChoiceBubblesContainerModel::Select(int choice) {
    if (!_data || !Environment) {
        return false;
    }
    if (_currentChoiceIndx != -1) {
        // One answer per visit: the node follows one link, so a second tap before
        // it moves on must neither take another answer nor pay again.
        return false;
    }
    const auto& answers = _data->ChoiceData();
    if (choice < 0 || static_cast<std::size_t>(choice) >= answers.size()) {
        Engine::Log::Warning("The question in scene " + _sceneId.ToString() + " has no answer " +
                             std::to_string(choice));
        return false;
    }
    const auto& item = answers[static_cast<std::size_t>(choice)];
    auto& logic = Environment->Logic();
    bool affordable = false;
    try {
        affordable = logic.Query().IsFundsEnough(item.CostData());
    } catch (const std::exception& e) {
        // A cost in a resource the balance does not hold: the answer cannot be
        // paid, and the story goes on with another.
        Engine::Log::Error("The answer " + std::to_string(choice) + " in scene " +
                           _sceneId.ToString() + " cannot be paid: " + e.what());
    }
    if (!affordable) {
        return false;  // the answers stay open for one the player can pay for
    }
    _currentChoiceIndx = choice;
    logic.Commands().SpendFunds(item.CostData());
    const std::string locale(item.PhraseKey());
    if (item.Cost() < 1) {
        Environment->Statistics().Choosen(_storyId, _sceneId, _currentChoiceIndx, locale);
    } else {
        Environment->Statistics().PremiumChoosen(_storyId, _sceneId, _currentChoiceIndx, locale);
    }
    Engine::Log::Debug("На сцене " + _sceneId.ToString() +
                       " cделан выбор: " + std::to_string(_currentChoiceIndx));
    return true;
}

}  // namespace Stories::UI::ViewModels
