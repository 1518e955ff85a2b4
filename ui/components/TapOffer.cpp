/*
 * Gives a headless player the spot to tap for an offered element. TapOffer registers itself with
 * the play hooks, and the point is worked out when asked for, so it follows an element that has
 * moved.
 */
#include "ui/components/TapOffer.h"

#include "platform/ui/Canvas.h"

namespace Stories::UI::Components {

std::optional<Engine::Vector2> ReferencePointOf(const Engine::GameObject& element) {
    auto* rect = element.GetComponent<Engine::RectTransform>();
    const Engine::Canvas* root = nullptr;
    // There is no early exit: the walk goes up to the top so that the outermost canvas wins over
    // nested ones.
    for (const Engine::GameObject* o = &element; o; o = o->Parent()) {
        if (auto* canvas = o->GetComponent<Engine::Canvas>()) {
            root = canvas;
        }
    }
    const Engine::Vector2 screen = Engine::Screen::Size(element.GetWorld());
    if (!rect || !root || screen.x <= 0 || screen.y <= 0) {
        return std::nullopt;
    }
    const Engine::Rect r = rect->RootRect();
    const Engine::Vector2 pixel =
        root->CanvasToScreen().Apply(Engine::Vector2{r.x + r.width / 2, r.y + r.height / 2});
    // Scales to the reference size and flips y to count from the top. On a 540 x 960 screen, pixel
    // (270, 720) becomes (540, 480).
    return Engine::Vector2{pixel.x * Engine::kReferenceResolution.x / screen.x,
                           (screen.y - pixel.y) * Engine::kReferenceResolution.y / screen.y};
}

void TapOffer::Offer(Engine::GameObject& element) {
    _element = element.GetHandle();
    // A repeated offer only changes the element; the existing subscription is kept.
    if (!_offer) {
        _offer = Play::Hooks::Get().OfferTap(*this);
    }
}

void TapOffer::Withdraw() {
    _offer.Reset();
    _element = {};
}

std::optional<Engine::Vector2> TapOffer::TapPoint() {
    if (!_element) {
        return std::nullopt;
    }
    return ReferencePointOf(*_element);
}

}  // namespace Stories::UI::Components
