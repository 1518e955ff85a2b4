/*
 * Turns a minigame's type name into a new model. The name is first parsed to an enum value,
 * ignoring letter case, and that value then picks the class to build, which is handed the logic
 * services. An unknown name fails while parsing and a known kind with no model fails while
 * building, both as std::invalid_argument.
 */
#include "minigames/MinigameModelCreator.h"

#include <cctype>
#include <stdexcept>

#include "minigames/guitar/GuitarMinigameModel.h"

namespace Stories::Minigames {

namespace {

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // Both strings must end together, so a prefix is no match: "Guit" leaves the loop at i == 4
    // while b[4] is still 'a'.
    return i == a.size() && !b[i];
}

}  // namespace

MinigameType ParseMinigameType(const std::string& name) {
    if (EqualsIgnoringCase(name, "Undefined")) {
        return MinigameType::Undefined;
    }
    if (EqualsIgnoringCase(name, "Guitar")) {
        return MinigameType::Guitar;
    }
    throw std::invalid_argument("Requested value '" + name + "' was not found.");
}

std::string ToString(MinigameType type) {
    switch (type) {
        case MinigameType::Undefined:
            return "Undefined";
        case MinigameType::Guitar:
            return "Guitar";
    }
    // A value cast from a number outside the enum comes out as its digits, so 7 gives "7".
    return std::to_string(static_cast<std::int32_t>(type));
}

MinigameModelPtr MinigameModelCreator::Create(const std::string& typeStr) {
    return CreateByType(ParseMinigameType(typeStr));
}

MinigameModelPtr MinigameModelCreator::CreateByType(MinigameType type) {
    if (type == MinigameType::Guitar) {
        return std::make_shared<Guitar::GuitarMinigameModel>(*_services);
    }
    throw std::invalid_argument("Unhandled type " + ToString(type));
}

}  // namespace Stories::Minigames
