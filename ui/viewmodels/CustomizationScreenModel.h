#pragma once

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the customization screen on which the heroine's looks are chosen is addressed by.
class ICustomizationScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the customization screen on which the heroine's looks are chosen. Made by game
// code for one showing. The node's links follow the option the player leaves the screen with
// (0: accepted, 1: back). What the window shows comes with the screen itself.
class CustomizationScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                 public virtual ICustomizationScreenModel,
                                 public virtual Gameplay::Data::IChoiceMatcher {
public:
    CustomizationScreenModel() = default;
    // The node's payload is the story graph's and outlives the model.
    explicit CustomizationScreenModel(const Logic::Settings::CustomizeData& data) : _data(&data) {}

    const Logic::Settings::CustomizeData* Payload() const { return _data; }
    void Choose(int index) { _choice = index; }
    bool Match(int choiceIndx) const override { return _choice != -1 && choiceIndx == _choice; }

private:
    const Logic::Settings::CustomizeData* _data = nullptr;
    int _choice = -1;
};

}  // namespace Stories::UI::ViewModels
