#pragma once

// The contracts of a stage's minigame: the component on the stage that plays it
// and the model whose result the node's choice links wait on.

#include <memory>
#include <string>

#include "framework/common/Interfaces.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"

namespace Stories::Minigames {

class IMinigameModel : public virtual Gameplay::Data::IActivator {
public:
    // Reads the minigame's data file (its text).
    virtual void Init(const std::string& rawLogic) = 0;
    virtual void Restart() = 0;
    virtual void End() = 0;
};

using MinigameModelPtr = std::shared_ptr<IMinigameModel>;

// The minigame on the stage; it receives the view services as its environment.
class IMinigame : public virtual Vesk::Common::IDataSettable<Startup::IViewServices> {
public:
    virtual void Bind(MinigameModelPtr model) = 0;
    virtual void Activate() = 0;
    virtual void Done() = 0;
};

}  // namespace Stories::Minigames
