#pragma once

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The view model of the fade of the screen between scenes, which is also the id its window is
// addressed by. Made at start by the window table and kept for the whole run. A fade node's
// links follow once the fade has run; the window takes the colour and time at every show.
class FadeScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                        public virtual Gameplay::Data::IPassable {
public:
    // Takes a fade's type, colour and time, and waits for the fade to run again.
    void SetFadeData(const Logic::Settings::FadeScreenData& data) {
        SetFadeData(data.FadeType(), data.Color(), data.Time());
    }
    // The same from its parts: a fade of the game's own (a replay, a return home).
    void SetFadeData(Logic::Settings::FadeType type, Logic::Data::ColorId colorId, float time) {
        _fadeType = type;
        _colorId = std::move(colorId);
        _time = time;
        _done = false;
    }
    // The fade has run.
    void Passthrough() { _done = true; }
    bool CanBePassed() const override { return _done; }

    Logic::Settings::FadeType FadeType() const { return _fadeType; }
    const Logic::Data::ColorId& ColorId() const { return _colorId; }
    float Time() const { return _time; }

private:
    Logic::Settings::FadeType _fadeType = Logic::Settings::FadeType::Open;
    Logic::Data::ColorId _colorId;
    float _time = 0.75f;
    bool _done = false;
};

}  // namespace Stories::UI::ViewModels
