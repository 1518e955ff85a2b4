#pragma once

#include "framework/startup/ServiceViews.h"
#include "scheme/Ids.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the question with its answer bubbles is addressed by.
class IChoiceBubblesContainerModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the question with its answer bubbles. Made by game code for one showing.
// What the window shows comes with the screen itself.
class ChoiceBubblesContainerModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                    public virtual IChoiceBubblesContainerModel {
public:
    ChoiceBubblesContainerModel() = default;
    explicit ChoiceBubblesContainerModel(Logic::Data::CharacterId asker)
        : _characterId(std::move(asker)) {}
    // The character who asks, whose portrait the bubble is bound to.
    const Logic::Data::CharacterId& Character() const { return _characterId; }

private:
    Logic::Data::CharacterId _characterId;
};

}  // namespace Stories::UI::ViewModels
