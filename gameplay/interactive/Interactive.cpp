/*
 * Turns the player's taps on a stage object into the finish of its model. Activate() switches the
 * object on and offers a tap; a part's click then travels through Click() and the part's event to
 * OnClicked(), which marks the part and hides its hint. Once no part is left unmarked, the offer
 * is withdrawn and Done() tells the model. The parts and the model have to be set before
 * Activate(), since without a model Done() only puts the object to rest.
 */
#include "gameplay/interactive/Interactive.h"

#include "localization/game/TranslationsDictionary.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Template.h"

namespace Stories::Interactive {

namespace {

constexpr float kReferenceWidth = 1080;
constexpr float kReferenceHeight = 1920;
constexpr const char* kHint = "Hint";

}  // namespace

// --- any interactive object -----------------------------------------------------------

void Interactive::Activate() {
    _isActive = true;
    _idleMessage = Localization::TranslationsDictionary::UI::Get().TapToContinue;
}

void Interactive::Done() {
    _isActive = false;
    if (_model) {
        _model->Done();
    }
}

// --- one part ---------------------------------------------------------------------------

void ClickableObject::Click() {
    // The click action may destroy this very part. The handle, taken beforehand, is then empty,
    // and the event, a member of the dead object, is left untouched.
    auto self = GetHandle();
    OnClickAction();
    if (self) {
        _clicked.Invoke(*this);
    }
}

// Goes from the collider's local centre to root space, to camera pixels, to reference units, and
// turns y over because pixels count from the bottom. On a 540 x 960 screen, pixel (270, 720)
// becomes 270 * 1080 / 540 = 540 across and (960 - 720) * 1920 / 960 = 480 down.
std::optional<Engine::Vector2> ClickableObject::ReferencePoint() const {
    auto* collider = GetGameObject().GetComponent<Engine::Collider2D>();
    auto* rect = Engine::RectTransform::Find(GetGameObject());
    if (!collider || !rect) {
        return std::nullopt;
    }
    const Engine::Vector2 centre =
        rect->LocalToRoot().Apply(rect->PivotPosition() + collider->Offset());
    const Engine::Vector2 screen = Engine::Screen::Size(GetWorld());
    // Both sizes are divisors below.
    if (screen.x <= 0 || screen.y <= 0) {
        return std::nullopt;
    }
    // The camera in front that sees the part, as the pointer's raycast takes them.
    auto cameras = Engine::Camera::All(GetWorld());
    for (auto it = cameras.rbegin(); it != cameras.rend(); ++it) {
        if (!(*it)->IsActiveAndEnabled() || !(*it)->Sees(GetGameObject().Layer())) {
            continue;
        }
        const Engine::Vector2 pixel = (*it)->WorldToScreen().Apply(centre);
        return Engine::Vector2{pixel.x * kReferenceWidth / screen.x,
                               (screen.y - pixel.y) * kReferenceHeight / screen.y};
    }
    return std::nullopt;
}

// --- an object of clickable parts -------------------------------------------------------

void ClickInteractive::SetClickingObjects(const std::vector<ClickableObject*>& parts) {
    _clickingObjects.clear();
    for (auto* part : parts) {
        if (!part) {
            continue;
        }
        // A part listed twice gets two entries and two subscriptions; the first call of
        // OnClicked() marks both, so the second finds nothing new.
        Part entry;
        entry.object = Engine::Object::HandleTo(*part);
        entry.subscription =
            part->Clicked().Subscribe([this](ClickableObject& clicked) { OnClicked(clicked); });
        _clickingObjects.push_back(std::move(entry));
        ShowHint(_clickingObjects.back(), false);
    }
}

void ClickInteractive::Activate() {
    // A second visit asks for every part again.
    for (auto& part : _clickingObjects) {
        part.clicked = false;
        ShowHint(part, true);
    }
    Interactive::Activate();
    _tapOffer = Play::Hooks::Get().OfferTap(*this);
    // With no parts OnClicked() would never run, and the node would wait for a tap that cannot
    // come.
    if (_clickingObjects.empty()) {
        Engine::Log::Error("The interactive object \"" + _interactiveTag +
                           "\" has no part to tap and is done at once");
        _tapOffer = {};
        Done();
    }
}

bool ClickInteractive::IsClicked(const ClickableObject& part) const {
    for (const auto& p : _clickingObjects) {
        if (p.object.Get() == &part) {
            return p.clicked;
        }
    }
    return false;
}

void ClickInteractive::OnClicked(ClickableObject& clicked) {
    // The loop runs on past the match, as the verdict needs every mark. With a suitcase and a
    // ticket, tapping the ticket first leaves the suitcase's false in `all`; tapping the suitcase
    // then finds both true.
    bool all = true;
    for (auto& part : _clickingObjects) {
        if (part.object.Get() == &clicked && !part.clicked) {
            part.clicked = true;
            ShowHint(part, false);
        }
        all = all && part.clicked;
    }
    // Taps while the object rests still mark parts but cannot finish it, and Activate() wipes such
    // marks. The check also keeps a repeated tap after the end from calling Done() twice.
    if (all && _isActive) {
        _tapOffer = {};
        Done();
    }
}

// Follows list order; a part that has no point on screen yields to the next one.
std::optional<Engine::Vector2> ClickInteractive::TapPoint() {
    for (const auto& part : _clickingObjects) {
        if (!part.clicked && part.object) {
            if (auto point = part.object->ReferencePoint()) {
                return point;
            }
        }
    }
    return std::nullopt;
}

void ClickInteractive::ShowHint(const Part& part, bool shown) {
    if (!part.object) {
        return;
    }
    if (auto* hint = part.object->GetGameObject().Find(kHint)) {
        hint->SetActive(shown);
    }
}

// The parts' subscriptions call back into this object, so they must end with it even when the
// parts live on.
void ClickInteractive::OnDestroy() {
    _tapOffer = {};
    _clickingObjects.clear();
}

// --- template kinds ----------------------------------------------------------------------

void RegisterInteractiveKinds(Engine::ComponentRegistry& registry) {
    registry.Register<Interactive>("Interactive",
                                   [](Interactive& interactive, const Engine::TemplateSettings& s) {
                                       interactive.SetInteractiveTag(s.String("interactiveTag"));
                                   });
    registry.Register<ClickableObject>("ClickableObject");
    registry.Register<ClickInteractive>(
        "ClickInteractive", [](ClickInteractive& interactive, const Engine::TemplateSettings& s) {
            interactive.SetInteractiveTag(s.String("interactiveTag"));
            std::vector<ClickableObject*> parts;
            for (const auto& entry : s.List("clickingObjects")) {
                parts.push_back(entry.Component<ClickableObject>("object"));
                if (!parts.back()) {
                    entry.Fail("object", "names no part to tap");
                }
            }
            interactive.SetClickingObjects(parts);
        });
}

}  // namespace Stories::Interactive
