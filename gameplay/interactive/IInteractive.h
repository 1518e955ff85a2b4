#pragma once

// The contracts of the stage's interactive objects: an object a node activates
// and the model the node's links wait on until the player is done with it.

#include <memory>
#include <string>

#include "gameplay/transitions/Activators.h"
#include "localization/LocaleString.h"

namespace Stories::Startup {
class IViewServices;
}
namespace Stories::Gameplay::Entity {
class IGameScene;
}

namespace Stories::Interactive {

// Passable once the player has done what the object asks.
class IInteractiveModel : public virtual Gameplay::Data::IPassable {
public:
    virtual void Done() = 0;
};

using InteractiveModelPtr = std::shared_ptr<IInteractiveModel>;

// An interactive object on the stage, found by its tag.
class IInteractive {
public:
    virtual ~IInteractive() = default;
    virtual const std::string& InteractiveTag() const = 0;
    virtual bool IsActive() const = 0;
    // The hint the tap-to-continue prompt shows while the object is active; null
    // when it has none.
    virtual std::shared_ptr<const Vesk::Localization::ILocaleString> IdleMessage() const = 0;
    virtual void Bind(InteractiveModelPtr model) = 0;
    virtual void SetEnvironment(Startup::IViewServices& viewServices,
                                Gameplay::Entity::IGameScene& scene) = 0;
    virtual void Activate() = 0;
};

}  // namespace Stories::Interactive
