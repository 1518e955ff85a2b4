#pragma once

// The desktop window: SDL2, resizable, high-DPI aware, vsync, mouse and touch.
// It feeds the world's InputState and lifecycle (focus, pause, quit) from SDL's
// events, draws through a Display over its renderer (the same drawing code as the
// headless backend), plays the world's sound on the sound device and runs the
// main loop with the wall clock. The world's local notifications that fall due
// while it runs are shown by the desktop's notification daemon.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Display.h"

namespace Engine {

struct WindowOptions {
    std::string title = "Stories";
    int width = 540;  // in window points; the renderer may have more pixels (high DPI)
    int height = 960;
    bool vsync = true;
    // Plays the world's sound on the sound device (silent, with one warning,
    // on a machine without one).
    bool sound = true;
};

class DesktopWindow {
public:
    // Throws std::runtime_error when SDL cannot open a window.
    DesktopWindow(World& world, WindowOptions options = {});
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Handles the pending SDL events.
    void PumpEvents();
    // Shows what the last frame drew.
    void Present();
    // Frames until the world asks to quit (closing the window, or game code calling
    // Quit) or `maxFrames` ran (negative: no limit). `beforeFrame` runs before the
    // events of each frame are handled, `afterFrame` after it was drawn and before
    // it is shown; both get the frame's number.
    void Run(int maxFrames = -1, const std::function<void(int)>& beforeFrame = {},
             const std::function<void(int)>& afterFrame = {});

    // The renderer's pixels (the last frame drawn) as PNG.
    bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const;

    // Window points (origin top left, as SDL and xdotool give them) to screen pixels
    // (origin bottom left, as InputState takes them).
    Vector2 PointsToScreen(float x, float y) const;
    int PixelWidth() const { return _display->Width(); }
    int PixelHeight() const { return _display->Height(); }
    SDL_Window* Window() const { return _window; }
    Display& GetDisplay() { return *_display; }

private:
    // Follows the game's wish to keep the screen from sleeping.
    void KeepScreenAwake(bool keepAwake);
    void Handle(const SDL_Event& e);
    void UpdateSize();

    World& _world;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Display> _display;
    bool _vsync = true;
    bool _keepingAwake = false;
    // Once a second: the local notifications that fell due go to the desktop.
    Subscription _notificationPoll;
};

}  // namespace Engine
