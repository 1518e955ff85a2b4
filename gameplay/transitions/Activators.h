#pragma once

// The contracts between what a node's action starts (a view model or a model) and
// the transitions of the node's links.

#include <memory>

#include "scheme/GameNodeTransition.h"

namespace Stories::Gameplay::Data {

// What a node action's start returns; the transitions look at what else it is.
class IActivator {
public:
    virtual ~IActivator() = default;
};

// The node's window or model has finished.
class IPassable : public virtual IActivator {
public:
    virtual bool CanBePassed() const = 0;
};

// The given option (of a question, a customization screen, a minigame result) is
// the one taken.
class IChoiceMatcher : public virtual IActivator {
public:
    virtual bool Match(int choiceIndx) const = 0;
};

// Told each time its link's node is entered, with the node's activator (may be null).
class IActivatable {
public:
    virtual ~IActivatable() = default;
    virtual void Activate(const std::shared_ptr<IActivator>& activator) = 0;
};

}  // namespace Stories::Gameplay::Data

namespace Stories::Gameplay::Data::Transitions {

class IActivatableGameNodeTransition : public Logic::Settings::IGameNodeTransition,
                                       public IActivatable {};

}  // namespace Stories::Gameplay::Data::Transitions
