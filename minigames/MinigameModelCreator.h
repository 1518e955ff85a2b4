#pragma once

#include <stdexcept>
#include <string>

#include "framework/startup/ServiceViews.h"
#include "minigames/IMinigame.h"

namespace Stories::Minigames {

// Makes the model of a node's minigame by its type name (ignoring case). No kind
// of minigame is part of the game yet: every type raises "Unhandled type <type>".
class MinigameModelCreator {
public:
    explicit MinigameModelCreator(Startup::ILogicServices& services) : _services(&services) {}

    MinigameModelPtr Create(const std::string& typeStr) {
        throw std::invalid_argument("Unhandled type " + typeStr);
    }

private:
    [[maybe_unused]] Startup::ILogicServices* _services;
};

}  // namespace Stories::Minigames
