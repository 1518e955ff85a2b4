#pragma once

// A display draws a world every frame (its Render phase) through a Painter. The
// headless display owns an offscreen surface with SDL's software renderer; the
// desktop window (platform/sdl) makes a Display over its own renderer. Both run
// the same drawing code.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Painter.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace Engine {

class Display {
public:
    // Draws `world` into `renderer` in every Render phase; the screen size is
    // published for canvases and cameras.
    Display(World& world, SDL_Renderer* renderer, int width, int height);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    void Resize(int width, int height);
    int Width() const { return _painter.Width(); }
    int Height() const { return _painter.Height(); }
    Painter& GetPainter() { return _painter; }
    World& GetWorld() { return _world; }
    // Draws now (the frame driver does it in each frame's Render phase).
    void Render();
    std::uint64_t FramesDrawn() const { return _frames; }

private:
    World& _world;
    Painter _painter;
    Subscription _hook;
    std::uint64_t _frames = 0;
};

// Draws into an offscreen image: no window and no display server needed.
class HeadlessDisplay {
public:
    HeadlessDisplay(World& world, int width, int height);
    ~HeadlessDisplay();
    HeadlessDisplay(const HeadlessDisplay&) = delete;
    HeadlessDisplay& operator=(const HeadlessDisplay&) = delete;

    Display& GetDisplay() { return *_display; }
    SDL_Surface* Surface() const { return _surface; }
    int Width() const;
    int Height() const;
    // The drawn pixel at column x, row y counted from the TOP of the image (as in
    // the PNG file).
    Color PixelAt(int x, int y) const;
    // Writes the image as PNG. Returns false with `error` set when it cannot.
    bool SavePng(const std::filesystem::path& file, std::string* error = nullptr) const;

private:
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<Display> _display;
};

}  // namespace Engine
