#pragma once

#include <cstdint>
#include <string>

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

enum class NameValidationType : std::int32_t { ValideName = 0, ShortName = 1 };

// The interface the window in which the player types the heroine's name is
// addressed by.
class INameWindowModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // Takes the name (spaces around it dropped) when its length is within the
    // player's name limits: the player is named, and the node may be passed.
    virtual NameValidationType TrySetName(const std::string& name) = 0;
    virtual int GetMaxNameLength() = 0;
    virtual int GetMinNameLength() = 0;
    // The name proposed to a player who types none of their own: the
    // configuration's "predefinedName", or the game's default heroine name.
    virtual std::string PredefinedName() = 0;
};

// The view model of the name window. Made by game code for one showing. Passable
// once the player has a name: at once, when the player had one already.
class NameWindowModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual INameWindowModel,
                        public virtual Gameplay::Data::IPassable {
public:
    NameValidationType TrySetName(const std::string& name) override;
    int GetMaxNameLength() override;
    int GetMinNameLength() override;
    std::string PredefinedName() override;

    // A player who has a name is not asked again. The name is read when asked:
    // binding the model asks nothing of the logic.
    bool CanBePassed() const override { return _done || PlayerHasName(); }

protected:
    bool PlayerHasName() const;
    // None while the container has no logic (a window shown before start-up made it).
    Logic::LogicFacade* LogicOrNull() const;

    bool _done = false;
};

}  // namespace Stories::UI::ViewModels
