#pragma once

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the window in which the player types the heroine's name is addressed by.
class INameWindowModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the window in which the player types the heroine's name. Made by game code for
// one showing. Passable once the player has a name: at once, when the player had one already. What
// the window shows comes with the screen itself.
class NameWindowModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual INameWindowModel,
                        public virtual Gameplay::Data::IPassable {
public:
    // A player who has a name is not asked again. The name is read when asked:
    // binding the model asks nothing of the logic.
    bool CanBePassed() const override { return _done || PlayerHasName(); }

protected:
    bool PlayerHasName() const {
        if (!Environment) {
            return false;
        }
        const auto& name = Environment->Logic().Data().Name.Value();
        return name.has_value() && !name->empty();
    }

    bool _done = false;
};

}  // namespace Stories::UI::ViewModels
