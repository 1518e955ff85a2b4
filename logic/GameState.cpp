/*
 * Holds the parts of the saved state that need more than a getter: both Serialize calls end in
 * SerializeState on the flat view, and the balance is cut to its first entry on the way out and on
 * the way in.
 */
#include "logic/GameState.h"

#include <stdexcept>

#include "logic/SaveFile.h"

namespace Stories::Logic {

std::string GameState::Serialize() const {
    return _state.Serialize();
}

ResourceMap StaticGameState::FirstResource() const {
    ResourceMap first;
    if (const auto& resources = Resources(); resources && !resources->Empty()) {
        first.Append(resources->First().first, resources->First().second);
    }
    return first;
}

void StaticGameState::SetFirstResource(const ResourceMap& given) {
    // Tested before the empty check, so an empty map throws only while there is no balance.
    if (Resources()) {
        return;
    }
    if (given.Empty()) {
        throw std::invalid_argument("the balance map is empty");
    }
    auto balance = std::make_shared<ResourceMap>();
    balance->Append(given.First().first, given.First().second);
    SetResources(std::move(balance));
}

std::string StaticGameState::Serialize() const {
    return SerializeState(*this);
}

}  // namespace Stories::Logic
