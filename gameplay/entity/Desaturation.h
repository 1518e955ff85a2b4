#pragma once

// Greying out parts of the stage: the stage's controller keeps one place group in
// colour (or none) and greys the others every frame.

#include <functional>
#include <string>
#include <vector>

#include "gameplay/entity/IDesaturatable.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::Gameplay::Entity {

class Character;

// Every stage character under its object, the hidden ones included.
class CharacterDesaturator final : public Engine::Component, public IDesaturatable {
public:
    void Desaturate(const std::string& paramName, float desaturation) override;
    void Redefine() override;

protected:
    void Start() override { Redefine(); }

private:
    std::vector<Engine::Handle<Character>> _characters;
};

// Every renderer (stage sprites and UI graphics) under its object.
class RendererDesaturator final : public Engine::Component, public IDesaturatable {
public:
    void Desaturate(const std::string& paramName, float desaturation) override;
    void Redefine() override {}
};

}  // namespace Stories::Gameplay::Entity

namespace Vireved::Gameplay::Entity {

using Stories::Gameplay::Entity::IDesaturatable;

class DesaturatorController final : public Engine::Component, public IDesaturatable {
public:
    struct DesaturatorContainer {
        std::vector<Engine::GameObject*> _roots;
        std::vector<IDesaturatable*> _desaturatables;
        // The components behind them: one destroyed since is skipped.
        std::vector<Engine::Handle<Engine::Component>> _alive;
    };

    // Only changes how grey the places out of focus are.
    void Desaturate(const std::string& paramName, float desaturation) override;
    // Finds the greyable things under each group's roots again.
    void Redefine() override;

    // The place group kept in colour; -1: none (every group is greyed).
    void SetActivePlace(int place) { _activePlace = place; }
    int ActivePlace() const { return _activePlace; }
    float Desaturation() const { return _desaturation; }
    void SetPlacesGroups(std::vector<DesaturatorContainer> groups) {
        _placesGroups = std::move(groups);
    }
    const std::vector<DesaturatorContainer>& PlacesGroups() const { return _placesGroups; }

    // Applies the frame's values (called every frame).
    void Apply();

    static void RegisterKinds(Engine::ComponentRegistry& registry);

protected:
    void Start() override { Redefine(); }
    void Update() override { Apply(); }
    void OnDestroy() override;

private:
    void ForEachAlive(DesaturatorContainer& group, const std::function<void(IDesaturatable&)>& f);

    std::string _desaturationKey = Stories::Gameplay::Entity::kDesaturationKey;
    std::vector<DesaturatorContainer> _placesGroups;
    int _activePlace = -1;
    float _desaturation = 1;
};

}  // namespace Vireved::Gameplay::Entity
