#pragma once

#include <string>

namespace Stories::Gameplay::Entity {

// Something on the stage that can be greyed out: a stage character, a group of
// renderers, the stage's desaturation controller.
class IDesaturatable {
public:
    virtual ~IDesaturatable() = default;
    // Sets the material parameter `paramName` (0 colour .. 1 grey).
    virtual void Desaturate(const std::string& paramName, float desaturation) = 0;
    // Finds again what it greys out (the stage's objects changed).
    virtual void Redefine() = 0;
};

// The material parameter every graphic reads as its desaturation.
inline constexpr const char* kDesaturationKey = "_Desaturation";

}  // namespace Stories::Gameplay::Entity
