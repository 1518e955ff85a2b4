#pragma once

#include <cstdint>
#include <string>

#include "framework/startup/ServiceViews.h"
#include "minigames/IMinigame.h"

namespace Stories::Minigames {

enum class MinigameType : std::int32_t {
    Undefined = 0,
    Guitar = 1,
};

// The type named `name` (letter case ignored): "Undefined" or "Guitar". Any other
// name throws std::invalid_argument naming it.
MinigameType ParseMinigameType(const std::string& name);
std::string ToString(MinigameType type);

// Makes the model of a node's minigame by its type name (ignoring case): the
// guitar rhythm game is the one kind; any other type raises "Unhandled type <type>".
class MinigameModelCreator {
public:
    explicit MinigameModelCreator(Startup::ILogicServices& services) : _services(&services) {}

    MinigameModelPtr Create(const std::string& typeStr);
    MinigameModelPtr CreateByType(MinigameType type);

private:
    Startup::ILogicServices* _services;
};

}  // namespace Stories::Minigames
