/*
 * Queues input events as they are fed and turns them into a per-frame state. The feeding methods
 * change nothing a reader can see: they append to `_pending`, one queue for all kinds, so the
 * order between a press, a move and a key is kept. `BeginFrame` then clears the one-frame values,
 * ages the touches and replays the queue in that order. The mouse and the first touch drive the
 * same pointer fields, so readers need not tell them apart.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace Engine {

void InputState::PointerPressed(Vector2 position, int button) {
    Pending p;
    p.kind = Pending::Press;
    p.position = position;
    p.code = button;
    _pending.push_back(p);
}
void InputState::PointerReleased(Vector2 position, int button) {
    Pending p;
    p.kind = Pending::Release;
    p.position = position;
    p.code = button;
    _pending.push_back(p);
}
void InputState::PointerMoved(Vector2 position) {
    Pending p;
    p.kind = Pending::Move;
    p.position = position;
    _pending.push_back(p);
}
void InputState::TouchEvent(std::int64_t fingerId, TouchPhase phase, Vector2 position) {
    Pending p;
    p.kind = Pending::TouchChange;
    p.position = position;
    p.finger = fingerId;
    p.phase = phase;
    _pending.push_back(p);
}
void InputState::KeyPressed(std::int32_t key) {
    Pending p;
    p.kind = Pending::KeyDown;
    p.code = key;
    _pending.push_back(p);
}
void InputState::KeyReleased(std::int32_t key) {
    Pending p;
    p.kind = Pending::KeyUp;
    p.code = key;
    _pending.push_back(p);
}
void InputState::Scrolled(float amount) {
    Pending p;
    p.kind = Pending::Scroll;
    p.amount = amount;
    _pending.push_back(p);
}

void InputState::TextTyped(std::string text) {
    Pending p;
    p.kind = Pending::Typed;
    p.text = std::move(text);
    _pending.push_back(std::move(p));
}

// A press of a key that is already held is listed here again, while `_keysHeld` keeps it once.
bool InputState::KeyWentDown(std::int32_t key) const {
    return std::find(_keysDown.begin(), _keysDown.end(), key) != _keysDown.end();
}
bool InputState::KeyHeld(std::int32_t key) const {
    return std::find(_keysHeld.begin(), _keysHeld.end(), key) != _keysHeld.end();
}

void InputState::BeginFrame() {
    // Held keys, the held pointer, its position and `_mousePresent` are left alone: they last
    // across frames until an event changes them.
    _pointerDown = _pointerUp = _anyDown = _backDown = false;
    _scroll = 0;
    _typed.clear();
    _keysDown.clear();
    // Touches that ended last frame are gone; the others stand still until moved.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    // A moved-from vector has an unspecified content, so it is cleared to start the next frame's
    // queue empty.
    auto pending = std::move(_pending);
    _pending.clear();
    for (const auto& e : pending) {
        switch (e.kind) {
            case Pending::Press:
                _mousePresent = true;
                _pointerPosition = e.position;
                _anyDown = true;
                // Other buttons count for `AnyWentDown` and move the pointer, but do not press it.
                if (e.code == 0) {
                    _pointerDown = true;
                    _pointerHeld = true;
                }
                break;
            case Pending::Release:
                _pointerPosition = e.position;
                if (e.code == 0) {
                    // A release counts only after a press. Press and release within one frame
                    // leave down and up both true and held false, so a quick click is still seen.
                    _pointerUp = _pointerHeld;
                    _pointerHeld = false;
                }
                break;
            case Pending::Move:
                _mousePresent = true;
                _pointerPosition = e.position;
                break;
            case Pending::TouchChange: {
                auto it = std::find_if(_touches.begin(), _touches.end(),
                                       [&](const Touch& t) { return t.fingerId == e.finger; });
                // The touch at the front of the list drives the pointer. An ended touch stays in
                // the list until the next frame, so a finger landing in the same frame as the
                // first one lifts does not take the pointer over.
                bool first = _touches.empty() || (it != _touches.end() && it == _touches.begin());
                if (e.phase == TouchPhase::Began) {
                    if (it == _touches.end()) {
                        // Has to be asked before the push, after which the list is never empty.
                        first = _touches.empty();
                        _touches.push_back({e.finger, e.position, {}, TouchPhase::Began});
                    } else {
                        // Lifted and down again since the last frame (ids are reused):
                        // it is down, not ending.
                        *it = Touch{e.finger, e.position, {}, TouchPhase::Began};
                    }
                    _anyDown = true;
                    if (first) {
                        _pointerDown = true;
                        _pointerHeld = true;
                        _pointerPosition = e.position;
                    }
                } else if (it != _touches.end()) {
                    // Taken before the position is overwritten, or the difference would be zero.
                    it->deltaPosition = {e.position.x - it->position.x,
                                         e.position.y - it->position.y};
                    it->position = e.position;
                    it->phase = e.phase;
                    if (first) {
                        _pointerPosition = e.position;
                        // A cancelled touch lifts the pointer as well, so it cannot stay held.
                        if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) {
                            _pointerUp = _pointerHeld;
                            _pointerHeld = false;
                        }
                    }
                }
                break;
            }
            case Pending::KeyDown:
                _anyDown = true;
                if (e.code == static_cast<std::int32_t>(Key::Back)) {
                    _backDown = true;
                }
                _keysDown.push_back(e.code);
                // Listing a key once keeps `_keysHeld` from growing while presses repeat.
                if (!KeyHeld(e.code)) {
                    _keysHeld.push_back(e.code);
                }
                break;
            case Pending::KeyUp:
                std::erase(_keysHeld, e.code);
                break;
            case Pending::Scroll:
                // Several scroll events in a frame add up: 1 and then 0.5 read as 1.5.
                _scroll += e.amount;
                break;
            case Pending::Typed:
                _typed += e.text;
                break;
        }
    }
}

}  // namespace Engine
