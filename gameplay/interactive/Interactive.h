#pragma once

// The stage's interactive objects. A node activates the one whose tag it names;
// while it is active the tap-to-continue prompt shows its hint. A clickable one
// is done once the player has tapped every one of its parts; its parts show a
// pulsing hint (their child "Hint", when they have one) until they are tapped.
//
//   {"type": "Interactive", "interactiveTag": "window"}
//   {"type": "ClickInteractive", "interactiveTag": "lost_ticket",
//    "clickingObjects": [{"object": {"ref": "Suitcase"}}, {"object": {"ref": "Ticket"}}]}
//   {"type": "ClickableObject"}          (beside a Collider2D, on each part)

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "gameplay/interactive/IInteractive.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "platform/ui/Events.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::Interactive {

class Interactive : public Engine::Component, public IInteractive {
public:
    const std::string& InteractiveTag() const override { return _interactiveTag; }
    void SetInteractiveTag(std::string tag) { _interactiveTag = std::move(tag); }
    bool IsActive() const override { return _isActive; }
    std::shared_ptr<const Vesk::Localization::ILocaleString> IdleMessage() const override {
        return _idleMessage;
    }
    const InteractiveModelPtr& Model() const { return _model; }

    void Bind(InteractiveModelPtr model) override { _model = std::move(model); }
    // Nothing by default: an object that needs the windows or the stage takes them.
    void SetEnvironment(Startup::IViewServices&, Gameplay::Entity::IGameScene&) override {}
    // The object waits for the player, and the prompt shows the tap hint.
    void Activate() override;
    // The player is done: the object rests and the node's model may be passed.
    void Done();

protected:
    std::string _interactiveTag;
    bool _isActive = false;
    InteractiveModelPtr _model;
    std::shared_ptr<const Vesk::Localization::ILocaleString> _idleMessage;
};

// A part of an interactive object that the player taps (its collider takes the
// pointer). Raises Clicked with itself after its own click action.
class ClickableObject : public Engine::Component, public Engine::IPointerClickHandler {
public:
    Engine::Event<ClickableObject&>& Clicked() { return _clicked; }
    void OnPointerClick(Engine::PointerEventData&) override { Click(); }
    // A click as the pointer gives it.
    void Click();
    // Where a tap hits the part: its collider's centre in reference coordinates
    // (1080 x 1920, origin top left) as the stage's camera shows it; none when no
    // camera shows it.
    std::optional<Engine::Vector2> ReferencePoint() const;

protected:
    // Nothing by default.
    virtual void OnClickAction() {}

private:
    Engine::Event<ClickableObject&> _clicked;
};

class ClickInteractive : public Interactive, public Play::ITapInput {
public:
    // The parts, none of them clicked yet.
    void SetClickingObjects(const std::vector<ClickableObject*>& parts);
    // Clears the marks of an earlier visit: every part must be tapped again.
    void Activate() override;

    bool IsClicked(const ClickableObject& part) const;
    std::size_t PartCount() const { return _clickingObjects.size(); }

    // The first part not yet clicked, for a player who taps where a tap is awaited.
    std::optional<Engine::Vector2> TapPoint() override;

protected:
    void OnDestroy() override;

private:
    struct Part {
        Engine::Handle<ClickableObject> object;
        bool clicked = false;
        Engine::Subscription subscription;
    };
    void OnClicked(ClickableObject& part);
    static void ShowHint(const Part& part, bool shown);

    std::vector<Part> _clickingObjects;
    Engine::Subscription _tapOffer;
};

void RegisterInteractiveKinds(Engine::ComponentRegistry& registry);

}  // namespace Stories::Interactive
