#pragma once

namespace Stories::Logic::Input {

// What the system back button does. Held by the service container; its operation
// comes with the input modules.
class IBackButtonHandler {
public:
    virtual ~IBackButtonHandler() = default;
};

}  // namespace Stories::Logic::Input
