#pragma once

// Tells its listeners that the player pressed or released the pointer on
// something outside its targets (template kind "OutsideClickDetector"): a tap
// beside a panel closes it. With no targets authored, the detector's own object
// is the target.
//
//   {"type": "OutsideClickDetector", "checkOnlyUI": true, "invokeOnDown": false,
//    "targets": [{"object": {"ref": "Panel"}}]}

#include <functional>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Components {

class OutsideClickDetector final : public Engine::Component {
public:
    [[nodiscard]] Engine::Subscription AddClickedOutside(std::function<void()> handler) {
        return _clickedOutside.Subscribe(std::move(handler));
    }
    // Adds a target; null is ignored.
    void AddTarget(Engine::GameObject* target);
    void SetCheckOnlyUI(bool checkOnlyUI) { _checkOnlyUI = checkOnlyUI; }
    void SetInvokeOnDown(bool invokeOnDown) { _invokeOnDown = invokeOnDown; }
    std::size_t TargetCount() const { return _targets.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override { _clickedOutside.Clear(); }

private:
    bool Inside(const Engine::GameObject& object) const;

    std::vector<Engine::Handle<Engine::GameObject>> _targets;
    bool _checkOnlyUI = false;
    bool _invokeOnDown = false;
    Engine::Event<> _clickedOutside;
};

void RegisterOutsideClickDetector(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Components
