/*
 * Draws a world through a painter whenever the Render phase hook fires, and offers an offscreen
 * variant whose pixels can be read or saved as PNG. Display keeps the painter's size and the
 * published Screen size in step. HeadlessDisplay owns a surface, a software renderer on it and a
 * Display over that, built in this order and torn down in reverse because each uses the one
 * before.
 */
#include "platform/ui/Display.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <stdexcept>

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Rendering.h"

namespace Engine {

Display::Display(World& world, SDL_Renderer* renderer, int width, int height)
    : _world(world), _painter(renderer, width, height, Fonts::Of(world)) {
    Screen::Set(world, {static_cast<float>(width), static_cast<float>(height)});
    _hook = world.AddFrameHook(FramePhase::Render, [this] { Render(); });
}

// The world must outlive the display, since it is still used here.
Display::~Display() {
    Screen::Forget(_world);
}

void Display::Resize(int width, int height) {
    _painter.Resize(width, height);
    Screen::Set(_world, {static_cast<float>(width), static_cast<float>(height)});
}

void Display::Render() {
    // Canvases changed by routines after LateUpdate are laid out before drawing.
    for (Canvas* canvas : Canvas::All(_world)) {
        canvas->UpdateLayout();
    }
    _painter.BeginFrame();
    RenderWorld(_world, _painter);
    _painter.EndFrame();
    ++_frames;
}

HeadlessDisplay::HeadlessDisplay(World& world, int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("The headless image needs a positive size");
    }
    // ARGB8888 is the format SDL's software renderer blends fastest.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_surface) {
        throw std::runtime_error(std::string("Cannot create the offscreen image: ") +
                                 SDL_GetError());
    }
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) {
        // The destructor does not run when the constructor throws, so the surface is freed by
        // hand.
        SDL_FreeSurface(_surface);
        throw std::runtime_error(std::string("Cannot create the software renderer: ") +
                                 SDL_GetError());
    }
    _display = std::make_unique<Display>(world, _renderer, width, height);
    _display->GetPainter().SetSoftwareTarget(_surface);
    // The image keeps its pixels between frames: a frame draws again only what changed.
    _display->GetPainter().SetKeepsPicture(true);
}

HeadlessDisplay::~HeadlessDisplay() {
    _display.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_FreeSurface(_surface);
}

int HeadlessDisplay::Width() const {
    return _surface->w;
}
int HeadlessDisplay::Height() const {
    return _surface->h;
}

Color HeadlessDisplay::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _surface->w || y >= _surface->h) {
        return Color::Clear();
    }
    // Rows are pitch bytes apart, which can be more than width * 4. With a pitch of 400, pixel (3,
    // 2) starts at byte 812.
    const auto* row = static_cast<const std::uint8_t*>(_surface->pixels) + y * _surface->pitch;
    std::uint32_t pixel;
    std::memcpy(&pixel, row + x * 4, 4);
    std::uint8_t r, g, b, a;
    SDL_GetRGBA(pixel, _surface->format, &r, &g, &b, &a);
    return Color::FromBytes(r, g, b, a);
}

bool HeadlessDisplay::SavePng(const std::filesystem::path& file, std::string* error) const {
    // IMG_SavePNG returns 0 on success. The caller may pass a null error when it needs no message.
    if (IMG_SavePNG(_surface, file.string().c_str()) != 0) {
        if (error) {
            *error = IMG_GetError();
        }
        return false;
    }
    return true;
}

}  // namespace Engine
