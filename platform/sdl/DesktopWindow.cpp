/*
 * Opens an SDL window with a renderer, turns SDL's events into calls on the world, and runs the
 * frame loop. The constructor builds what depends on what in order (video, window, renderer,
 * Display) and then connects sound, links and notifications to the world. Each pass of Run() sends
 * the events through Handle(), runs the world's frame and presents it. Mouse and touch positions
 * both become pixels of the Display with the origin at the bottom left, so UpdateSize() must keep
 * the Display at the renderer's size.
 */
#include "platform/sdl/DesktopWindow.h"

#include <SDL_image.h>

#include <chrono>
#include <memory>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Notifications.h"
#include "platform/core/Platform.h"
#include "platform/core/Screen.h"
#include "platform/core/UrlOpener.h"
#include "platform/sdl/AudioDevice.h"
#include "platform/sdl/DesktopNotifications.h"
#include "platform/sdl/SdlUrlBackend.h"

namespace Engine {

DesktopWindow::DesktopWindow(World& world, WindowOptions options)
    : _world(world), _vsync(options.vsync) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        throw std::runtime_error(std::string("Cannot start SDL video: ") + SDL_GetError());
    }
    // Touches arrive as touch events; SDL's copies of them as mouse events are skipped.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!_window) {
        // Copied before the cleanup, whose SDL calls could replace the text. The destructor does
        // not run when a constructor throws, so each failure undoes by hand what was opened before
        // it.
        std::string error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot open the window: " + error);
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    _renderer = SDL_CreateRenderer(_window, -1, flags);
    if (!_renderer) {
        Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                     "); drawing in software");
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        // This renderer is made without the vsync flag, so Run() has to pace the frames itself.
        _vsync = false;
    }
    if (!_renderer) {
        std::string error = SDL_GetError();
        SDL_DestroyWindow(_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("Cannot create a renderer: " + error);
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(_renderer, &info) == 0) {
        Log::Debug(std::string("Window renderer: ") + info.name);
    }
    int w = 0, h = 0;
    // The size in pixels, not in window points: at a scale of 2 a window of 540 x 960 points gives
    // a Display of 1080 x 1920.
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    _display = std::make_unique<Display>(world, _renderer, w, h);
    // Text input starts switched off; PumpEvents() turns it on while the world wants it.
    SDL_StopTextInput();
    if (options.sound) {
        InstallDeviceAudio(world);
    }
    // Links the player taps open in the system browser, not in the headless list.
    world.Service<UrlOpener>().SetBackend(std::make_unique<SdlUrlBackend>());
    auto& notifications = world.Service<NotificationService>();
    notifications.SetDisplay(std::make_unique<DesktopNotificationDisplay>(
        options.title, AssetsPath() / "Notifications"));
    // The lambda keeps `last` between calls. It starts at the clock's epoch, so the first update
    // normally polls at once. The steady clock paces the polling, so setting the system's time
    // does not upset it; what is due goes by NotificationClock.
    _notificationPoll = world.AddFrameHook(
        FramePhase::Update,
        [&notifications, last = std::chrono::steady_clock::time_point{}]() mutable {
            const auto now = std::chrono::steady_clock::now();
            if (now - last >= std::chrono::seconds(1)) {
                last = now;
                notifications.ShowDue(NotificationClock::now());
            }
        });
}

// Taken down in the reverse order of use: the poll first, then the Display, which draws with the
// renderer, then the renderer and its window, and the SDL subsystems last.
DesktopWindow::~DesktopWindow() {
    _notificationPoll.Reset();
    _display.reset();
    SDL_DestroyRenderer(_renderer);
    SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void DesktopWindow::UpdateSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    // An empty size, as a minimized window may report, leaves the Display as it was. One resize
    // can arrive as two events, so a size that did not change is not passed on again.
    if (w > 0 && h > 0 && (w != _display->Width() || h != _display->Height())) {
        _display->Resize(w, h);
    }
}

Vector2 DesktopWindow::PointsToScreen(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    // Example: a window of 540 x 960 points on a Display of 1080 x 1920 has a scale of 2 both
    // ways, so the point (100, 200) becomes (200, 1920 - 400) = (200, 1520). The lower limit of 1
    // keeps a window without a size from dividing by zero.
    float sx = static_cast<float>(_display->Width()) / static_cast<float>(std::max(1, ww));
    float sy = static_cast<float>(_display->Height()) / static_cast<float>(std::max(1, wh));
    return {x * sx, static_cast<float>(_display->Height()) - y * sy};
}

void DesktopWindow::Handle(const SDL_Event& e) {
    InputState& input = _world.Input();
    switch (e.type) {
        case SDL_QUIT:
            _world.Quit();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    _world.Quit();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    UpdateSize();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    _world.SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _world.SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    _world.SetPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // SDL also sends this when a maximized window goes back to its normal size,
                    // where there is no pause to end.
                    if (_world.Paused()) {
                        _world.SetPaused(false);
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            _world.SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _world.SetPaused(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // The touch itself arrives as a finger event; taking its mouse copy too would count it
            // twice.
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            // Left is 0, right is 1, and the middle and side buttons all become 2.
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                               : 2;
            Vector2 p =
                PointsToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                input.PointerPressed(p, button);
            } else {
                input.PointerReleased(p, button);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                input.PointerMoved(
                    PointsToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            }
            break;
        case SDL_MOUSEWHEEL:
            input.Scrolled(e.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives fingers as fractions of the window from its top left: on 1080 x 1920
            // pixels (0.25, 0.75) becomes (270, 480).
            Vector2 p{e.tfinger.x * static_cast<float>(_display->Width()),
                      (1 - e.tfinger.y) * static_cast<float>(_display->Height())};
            TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
            input.TouchEvent(static_cast<std::int64_t>(e.tfinger.fingerId), phase, p);
            break;
        }
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                // A key that is held down goes back once, not once for each repeat.
                if (!e.key.repeat) {
                    input.BackPressed();
                }
            } else if (!e.key.repeat || e.key.keysym.sym == SDLK_BACKSPACE) {
                // Backspace is the one key whose repeats pass, so holding it goes on deleting.
                input.KeyPressed(static_cast<std::int32_t>(e.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                // The press went in through BackPressed(), so the release names Key::Back and not
                // SDL's code for the key.
                input.KeyReleased(static_cast<std::int32_t>(Key::Back));
            } else {
                input.KeyReleased(static_cast<std::int32_t>(e.key.keysym.sym));
            }
            break;
        case SDL_TEXTINPUT:
            input.TextTyped(e.text.text);
            break;
        default:
            break;
    }
}

void DesktopWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Handle(e);
    }
    // Asked after the events, as handling one may change the answer. SDL is called only when its
    // state differs from what is wanted.
    bool wanted = _world.Input().TextInputWanted();
    if (wanted && !SDL_IsTextInputActive()) {
        SDL_StartTextInput();
    } else if (!wanted && SDL_IsTextInputActive()) {
        SDL_StopTextInput();
    }
}

void DesktopWindow::KeepScreenAwake(bool keepAwake) {
    // Run() passes the wish on every frame; SDL hears of it only when it changes.
    if (keepAwake == _keepingAwake) {
        return;
    }
    _keepingAwake = keepAwake;
    if (keepAwake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void DesktopWindow::Present() {
    SDL_RenderPresent(_renderer);
}

void DesktopWindow::Run(int maxFrames, const std::function<void(int)>& beforeFrame,
                        const std::function<void(int)>& afterFrame) {
    // With `maxFrames` 3 the frames are numbered 0, 1 and 2; with 0 none runs, and
    // NotifyQuitting() is still called.
    for (int frame = 0; !_world.QuitRequested() && (maxFrames < 0 || frame < maxFrames); ++frame) {
        Uint64 start = SDL_GetTicks64();
        if (beforeFrame) {
            beforeFrame(frame);
        }
        PumpEvents();
        // A quit among the events ends the loop before another world frame, so `beforeFrame` may
        // have run once more than `afterFrame`.
        if (_world.QuitRequested()) {
            break;
        }
        KeepScreenAwake(Screen::KeepAwake());
        _world.Frame();
        // Before Present(), because the renderer's pixels are not sure to outlive it: this is the
        // place to call SaveScreenshot().
        if (afterFrame) {
            afterFrame(frame);
        }
        Present();
        if (!_vsync) {
            // Without vsync, keep to about 60 frames a second.
            Uint64 spent = SDL_GetTicks64() - start;
            // A frame that took 10 ms waits 6 more; one that took 16 or more does not wait. Whole
            // milliseconds make this 62.5 frames a second at most.
            if (spent < 16) {
                SDL_Delay(static_cast<Uint32>(16 - spent));
            }
        }
    }
    _world.NotifyQuitting();
}

bool DesktopWindow::SaveScreenshot(const std::filesystem::path& file, std::string* error) const {
    int w = _display->Width(), h = _display->Height();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) {
            *error = SDL_GetError();
        }
        return false;
    }
    // The PNG is written only when the pixels could be read. Both steps leave their reason in
    // SDL_GetError(), which is read before the surface is freed.
    bool ok = SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels,
                                   surface->pitch) == 0 &&
              IMG_SavePNG(surface, file.string().c_str()) == 0;
    if (!ok && error) {
        *error = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace Engine
