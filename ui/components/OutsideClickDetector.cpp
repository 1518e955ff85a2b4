/*
 * Polls the pointer and notifies subscribers when a press or release lands on an object outside
 * the targets. Template settings supply the targets and flags, Awake fills in a default target,
 * and Update passes the input module's raycast hit to Inside before it notifies.
 */
#include "ui/components/OutsideClickDetector.h"

#include "platform/ui/Events.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Stories::UI::Components {

void OutsideClickDetector::AddTarget(Engine::GameObject* target) {
    if (target) {
        _targets.push_back(target->GetHandle());
    }
}

void OutsideClickDetector::Awake() {
    // Runs only when no target exists yet; one added later joins this object instead of replacing
    // it.
    if (_targets.empty()) {
        AddTarget(&GetGameObject());
    }
}

bool OutsideClickDetector::Inside(const Engine::GameObject& object) const {
    for (const auto& target : _targets) {
        // Climbs the parents, so a hit on a target's descendant counts as inside.
        for (const Engine::GameObject* o = &object; o; o = o->Parent()) {
            if (o == target.Get()) {
                return true;
            }
        }
    }
    return false;
}

void OutsideClickDetector::Update() {
    if (_clickedOutside.Empty()) {
        return;
    }
    auto* events = Engine::EventSystem::Current(GetWorld());
    if (!events) {
        return;
    }
    const bool up = GetWorld().Input().PointerWentUp();
    const bool down = GetWorld().Input().PointerWentDown();
    if (!up && !down) {
        return;
    }
    auto* module = events->CurrentInputModule();
    Engine::GameObject* hit = module ? module->GetRaycasted() : nullptr;
    // A pointer over nothing is not reported as an outside click.
    if (!hit) {
        return;
    }
    if (_checkOnlyUI && !hit->GetComponent<Engine::RectTransform>()) {
        return;
    }
    if (Inside(*hit)) {
        return;
    }
    // With _invokeOnDown, a press and a release in separate frames notify once each.
    if (up || _invokeOnDown) {
        _clickedOutside.Invoke();
    }
}

void RegisterOutsideClickDetector(Engine::ComponentRegistry& registry) {
    registry.Register<OutsideClickDetector>(
        "OutsideClickDetector", [](OutsideClickDetector& c, const Engine::TemplateSettings& s) {
            c.SetCheckOnlyUI(s.Bool("checkOnlyUI"));
            c.SetInvokeOnDown(s.Bool("invokeOnDown"));
            for (const auto& target : s.List("targets")) {
                c.AddTarget(target.Object("object"));
            }
        });
}

}  // namespace Stories::UI::Components
