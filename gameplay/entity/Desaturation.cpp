/*
 * Spreads a grey value from one controller down to the materials. DesaturatorController keeps
 * groups of roots; Redefine collects the IDesaturatable components under them, and Apply, run from
 * Update, sends a value to those still alive. CharacterDesaturator passes it on to the Characters
 * it has listed, while RendererDesaturator writes to the materials itself. The lists are
 * snapshots, so Redefine has to run again after figures are added or moved, as GameScene does on a
 * character update.
 */
#include "gameplay/entity/Desaturation.h"

#include <algorithm>

#include "gameplay/entity/Character.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Template.h"

namespace Stories::Gameplay::Entity {

void CharacterDesaturator::Desaturate(const std::string& paramName, float desaturation) {
    for (auto& character : _characters) {
        if (character) {
            character->Desaturate(paramName, desaturation);
        }
    }
}

// Cleared first, so a repeated call does not list a character twice. Handles are kept because a
// character may be destroyed before the next Redefine.
void CharacterDesaturator::Redefine() {
    _characters.clear();
    for (auto* character : GetGameObject().GetComponentsInChildren<Character>(true)) {
        _characters.push_back(Engine::Object::HandleTo(*character));
    }
}

void RendererDesaturator::Desaturate(const std::string& paramName, float desaturation) {
    auto set = [&](auto* graphic) {
        for (auto* material : graphic->SharedMaterials()) {
            if (material->GetFloat(paramName) != desaturation) {
                material->SetFloat(paramName, desaturation);
            }
        }
    };
    // The renderers are searched for on each call, so there is no list to go stale and Redefine
    // has nothing to do.
    for (auto* renderer : GetGameObject().GetComponentsInChildren<Engine::SpriteRenderer>(true)) {
        set(renderer);
    }
    for (auto* image : GetGameObject().GetComponentsInChildren<Engine::Image>(true)) {
        set(image);
    }
}

}  // namespace Stories::Gameplay::Entity

namespace Vireved::Gameplay::Entity {

void DesaturatorController::Desaturate(const std::string& /*paramName*/, float desaturation) {
    // Only stored here and sent out by the next Apply. The parameter name is ignored because the
    // controller uses its own `_desaturationKey`.
    _desaturation = std::clamp(desaturation, 0.0f, 1.0f);
}

void DesaturatorController::Redefine() {
    for (auto& group : _placesGroups) {
        group._desaturatables.clear();
        group._alive.clear();
        for (auto* root : group._roots) {
            if (!root) {
                continue;
            }
            for (auto* d : root->GetComponentsInChildren<IDesaturatable>(true)) {
                // Lifetime is tracked through the engine's component handle, which IDesaturatable
                // alone does not give.
                auto* component = dynamic_cast<Engine::Component*>(d);
                // A root may hold the controller's own object. Listing itself would make Redefine
                // call itself without end.
                if (d != this && component) {
                    // Both lists grow together, so that index i in `_alive` speaks for index i in
                    // `_desaturatables`.
                    group._desaturatables.push_back(d);
                    group._alive.push_back(component->GetHandle());
                }
            }
        }
        // Passed on so that a nested CharacterDesaturator refreshes its own list as well.
        ForEachAlive(group, [](IDesaturatable& d) { d.Redefine(); });
    }
}

void DesaturatorController::ForEachAlive(DesaturatorContainer& group,
                                         const std::function<void(IDesaturatable&)>& f) {
    for (std::size_t i = 0; i < group._desaturatables.size(); ++i) {
        // The liveness test comes before the pointer is used, since a destroyed component leaves
        // it dangling. An entry with no handle, possible in groups given through SetPlacesGroups,
        // counts as alive.
        if (i >= group._alive.size() || group._alive[i]) {
            f(*group._desaturatables[i]);
        }
    }
}

void DesaturatorController::Apply() {
    for (std::size_t i = 0; i < _placesGroups.size(); ++i) {
        const float value = static_cast<int>(i) == _activePlace ? _desaturation : 1.0f;
        ForEachAlive(_placesGroups[i],
                     [&](IDesaturatable& d) { d.Desaturate(_desaturationKey, value); });
    }
}

void DesaturatorController::OnDestroy() {
    for (auto& group : _placesGroups) {
        // Puts back 0, the value Character uses as its default, so that what outlives the
        // controller does not stay grey.
        ForEachAlive(group, [&](IDesaturatable& d) { d.Desaturate(_desaturationKey, 0); });
    }
}

void DesaturatorController::RegisterKinds(Engine::ComponentRegistry& registry) {
    registry.Register<DesaturatorController>(
        "DesaturatorController", [](DesaturatorController& c, const Engine::TemplateSettings& s) {
            // Without an authored place, -1 matches no group index.
            c._activePlace = s.Int("activePlace", -1);
            c._desaturation = std::clamp(s.Float("desaturation", 1), 0.0f, 1.0f);
            for (const auto& group : s.List("placesGroups")) {
                DesaturatorContainer container;
                for (auto& [name, object] : group.ObjectMap("roots")) {
                    (void)name;
                    // Only the roots come from the template; the component lists stay empty until
                    // Start calls Redefine.
                    container._roots.push_back(object);
                }
                c._placesGroups.push_back(std::move(container));
            }
        });
    registry.Register<Stories::Gameplay::Entity::CharacterDesaturator>("CharacterDesaturator");
    registry.Register<Stories::Gameplay::Entity::RendererDesaturator>("RendererDesaturator");
}

}  // namespace Vireved::Gameplay::Entity
