#pragma once

// The window of the fade of the screen between scenes (template kind
// "FadeScreen"). Each show and each hide takes the model's colour and time as they
// are then, so every fade node and every scene gets its own, although the window
// is made once and kept: showing plays "IN" over the time, hiding plays "OUT", and
// then the model may be passed. A time of 0 fades at once. A colour id the UI
// resources lack is logged there and gives their empty colour.
//
//   {"type": "FadeScreen", "anim": {"ref": "."}, "image": {"ref": "Image"}}

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class FadeScreen final : public BasicWindow<ViewModels::FadeScreenModel> {
public:
    static constexpr const char* kInState = "IN";
    static constexpr const char* kOutState = "OUT";

    void SetParts(Engine::Animator* anim, Engine::Image* image);

    // What the last show or hide took from the model.
    float Time() const { return _time; }
    Engine::Color Color() const { return _color; }

protected:
    Engine::Routine OnShowing() override { return Run(kInState, false); }
    Engine::Routine OnShowingWithoutAnimation() override { return Run(kInState, false); }
    Engine::Routine OnHiding() override { return Run(kOutState, true); }

private:
    // Takes the model's colour and time, plays `state` over the time and passes the
    // model; a hide then deactivates the window.
    Engine::Routine Run(std::string state, bool hiding);
    void TakeFadeData();

    Engine::Handle<Engine::Animator> _anim;
    Engine::Handle<Engine::Image> _image;
    float _time = 0;
    Engine::Color _color = Engine::Color::Black();
    std::uint64_t _runs = 0;  // the fades started, the last one in charge
};

void RegisterFadeScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
