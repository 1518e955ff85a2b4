#pragma once

// A button offered to a headless player as the place a tap is awaited, while the
// window that owns it wants that tap: `stories play`'s `tap` and its auto-player
// then press the button through the pointer, as a finger would. In the shipped
// game nobody asks.
//
//   _playOffer.Offer(*_playButton);   // play listens
//   _playOffer.Withdraw();            // it does no more

#include <optional>

#include "framework/common/PlayHooks.h"
#include "platform/core/Handle.h"
#include "platform/ui/RectTransform.h"

namespace Stories::UI::Components {

// The centre of an element on the screen, in reference coordinates (1080 x 1920,
// origin top left); none when it is not under a canvas or nothing is drawn.
std::optional<Engine::Vector2> ReferencePointOf(const Engine::GameObject& element);

class TapOffer final : public Play::ITapInput {
public:
    TapOffer() = default;
    TapOffer(const TapOffer&) = delete;
    TapOffer& operator=(const TapOffer&) = delete;

    void Offer(Engine::GameObject& element);
    void Withdraw();
    bool Offered() const { return static_cast<bool>(_offer); }

    // The element's centre; none once it is gone.
    std::optional<Engine::Vector2> TapPoint() override;

private:
    Engine::Handle<Engine::GameObject> _element;
    Engine::Subscription _offer;
};

}  // namespace Stories::UI::Components
