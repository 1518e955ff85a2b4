#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Keys the game reads by name; other keys arrive with their SDL key code.
enum class Key : std::int32_t {
    Unknown = 0,
    Back = -1,  // Escape on the desktop, the back key on a phone
    Return = 13,
    Space = 32,
};

struct Vector2 {
    float x = 0;
    float y = 0;
    bool operator==(const Vector2&) const = default;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    std::int64_t fingerId = 0;
    Vector2 position;  // screen pixels, origin bottom left
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// The input state of the current frame. Backends (the window, tests) feed events
// at any time; the frame driver applies them at the start of the next frame, so
// "went down this frame" holds for exactly one frame.
class InputState {
public:
    // Feeding.
    void PointerPressed(Vector2 position, int button = 0);
    void PointerReleased(Vector2 position, int button = 0);
    void PointerMoved(Vector2 position);
    void TouchEvent(std::int64_t fingerId, TouchPhase phase, Vector2 position);
    void KeyPressed(std::int32_t key);
    void KeyReleased(std::int32_t key);
    void BackPressed() { KeyPressed(static_cast<std::int32_t>(Key::Back)); }
    void Scrolled(float amount);
    // Text typed through the platform's text input (UTF-8, any script).
    void TextTyped(std::string text);

    // Reading, during a frame.
    bool PointerWentDown() const { return _pointerDown; }  // primary button or first touch
    bool PointerWentUp() const { return _pointerUp; }
    bool PointerHeld() const { return _pointerHeld; }
    Vector2 PointerPosition() const { return _pointerPosition; }
    bool AnyWentDown() const { return _anyDown; }  // any key, button or tap
    bool BackWentDown() const { return _backDown; }
    bool KeyWentDown(std::int32_t key) const;
    bool KeyHeld(std::int32_t key) const;
    float ScrollDelta() const { return _scroll; }
    const std::vector<Touch>& Touches() const { return _touches; }
    bool MousePresent() const { return _mousePresent; }
    // The text typed since the previous frame.
    const std::string& TypedText() const { return _typed; }

    // Set by a focused text field; the backend starts or stops its text input
    // (and the phone's on-screen keyboard) to match.
    void SetTextInputWanted(bool wanted) { _textInputWanted = wanted; }
    bool TextInputWanted() const { return _textInputWanted; }

    // Frame driver: applies what was fed since the previous frame.
    void BeginFrame();

private:
    struct Pending {
        enum Kind { Press, Release, Move, TouchChange, KeyDown, KeyUp, Scroll, Typed } kind = Press;
        Vector2 position{};
        std::int32_t code = 0;
        std::int64_t finger = 0;
        TouchPhase phase = TouchPhase::Began;
        float amount = 0;
        std::string text;
    };
    std::vector<Pending> _pending;

    bool _pointerDown = false;
    bool _pointerUp = false;
    bool _pointerHeld = false;
    bool _anyDown = false;
    bool _backDown = false;
    bool _mousePresent = false;
    float _scroll = 0;
    std::string _typed;
    bool _textInputWanted = false;
    Vector2 _pointerPosition;
    std::vector<std::int32_t> _keysDown;  // went down this frame
    std::vector<std::int32_t> _keysHeld;
    std::vector<Touch> _touches;
};

}  // namespace Engine
