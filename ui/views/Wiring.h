#pragma once

// The small pieces every window's wiring repeats: a handle to a part its template
// may leave out, a button's click for a button that may be missing, and a button
// that calls the window's view model while the window has one.

#include <memory>
#include <utility>

#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Controls.h"

namespace Stories::UI::Views::Wiring {

// A handle to a part, empty when the template names none.
template <class T>
Engine::Handle<T> Held(T* part) {
    return part != nullptr ? Engine::Object::HandleTo(*part) : Engine::Handle<T>();
}
inline Engine::Handle<Engine::GameObject> Held(Engine::GameObject* part) {
    return part != nullptr ? part->GetHandle() : Engine::Handle<Engine::GameObject>();
}

// The button's click runs `action`; no button, no subscription.
template <class F>
Engine::Subscription OnClick(Engine::Button* button, F&& action) {
    return button != nullptr ? button->OnClick().Subscribe(std::forward<F>(action))
                             : Engine::Subscription();
}
template <class F>
Engine::Subscription OnClick(const Engine::Handle<Engine::Button>& button, F&& action) {
    return OnClick(button.Get(), std::forward<F>(action));
}

// The button's click calls `member` of the window's view model, read at the tap:
// `model` is the window's own view-model member, which outlives the subscription
// the window keeps beside it; a tap while the window has no model does nothing.
template <class TButton, class TModel, class TMember>
Engine::Subscription CallsModel(const TButton& button, const std::shared_ptr<TModel>& model,
                                TMember member) {
    return OnClick(button, [&model, member] {
        if (model) {
            ((*model).*member)();
        }
    });
}

}  // namespace Stories::UI::Views::Wiring
