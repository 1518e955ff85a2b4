// stories-game: the desktop game. Opens the window and starts the game as the
// phone does: the loading screen while start-up runs, then the story. With
// --template (or --gallery) it shows a template of the bundled data instead (the
// gallery of the visual layer). Closing the window ends it, with the progress
// saved.
//
// Options for automated runs: --frames N ends after N frames; --headless draws
// into an offscreen image instead of a window; --click X,Y sends a left click at
// window point (X, Y) (origin top left) through SDL's event queue at --click-frame;
// --screenshot FILE writes the last frame drawn as PNG; --audio-out FILE.wav (with
// --headless) writes the sound of the run as the window would have played it.

#include <SDL.h>
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>

#include "framework/startup/Services.h"
#include "framework/startup/boot/Reloader.h"
#include "platform/audio/AudioCapture.h"
#include "platform/core/EventSink.h"
#include "platform/core/Http.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/RemoteConfig.h"
#include "platform/core/World.h"
#include "platform/sdl/DesktopWindow.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"
#include "ui/framework/IUIService.h"

namespace {

struct Options {
    std::string assets;
    std::string data;
    std::string templatePath;  // "" for the game
    bool gallery = false;
    int frames = -1;
    bool headless = false;
    std::string size = "540x960";
    std::string click;
    int clickFrame = 10;
    std::string screenshot;
    std::string lang;
    std::string remoteConfig;
    std::string audioOut;
    std::optional<std::int32_t> notification;
};

bool ParsePair(const std::string& text, char sep, int& a, int& b) {
    std::smatch m;
    std::regex pattern(std::string(R"((\d{1,5}))") + sep + R"((\d{1,5}))");
    if (!std::regex_match(text, m, pattern)) {
        return false;
    }
    a = std::stoi(m[1]);
    b = std::stoi(m[2]);
    return true;
}

void PushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void PushRelease(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Any JSON object reads as a template of one empty object, so another document
// of the bundled data (the story, the configuration) would show a blank screen.
// A template shows something: one of its objects has a component or a child.
bool LooksLikeATemplate(const Engine::Template& source) {
    for (const auto& root : source.Roots()) {
        if (!root.components.empty() || !root.children.empty()) {
            return true;
        }
    }
    return false;
}

int Run(const Options& o) {
    int width = 0, height = 0;
    if (!ParsePair(o.size, 'x', width, height) || width <= 0 || height <= 0) {
        std::cerr << "stories-game: --size must be WIDTHxHEIGHT\n";
        return 2;
    }
    // As for `stories render`: past this an image is gigabytes and the failure
    // would come late, from the drawing backend, as if the data were at fault.
    if (width > 8192 || height > 8192) {
        std::cerr << "stories-game: --size must be between 1x1 and 8192x8192\n";
        return 2;
    }
    int clickX = -1, clickY = -1;
    if (!o.click.empty() && !ParsePair(o.click, ',', clickX, clickY)) {
        std::cerr << "stories-game: --click must be X,Y\n";
        return 2;
    }
    if (!o.audioOut.empty() && !o.headless) {
        std::cerr << "stories-game: --audio-out records a headless run; add --headless\n";
        return 2;
    }
    if (!o.assets.empty()) {
        Engine::SetAssetsPath(o.assets);
    }
    std::error_code missing;
    if (!std::filesystem::is_directory(Engine::AssetsPath(), missing)) {
        std::cerr << "stories-game: the bundled data folder " << Engine::AssetsPath().string()
                  << (std::filesystem::exists(Engine::AssetsPath(), missing) ? " is not a folder\n"
                                                                             : " does not exist\n");
        return 2;
    }
    if (!o.data.empty()) {
        Engine::SetPersistentDataPath(o.data);
    }
    std::error_code ec;
    std::filesystem::create_directories(Engine::PersistentDataPath(), ec);
    Engine::Log::OpenFile(Engine::PersistentDataPath() / "stories.log");
    Engine::Log::Debug("stories-game starts; bundled data " + Engine::AssetsPath().string());

    std::shared_ptr<Engine::Template> source;
    if (!o.templatePath.empty()) {
        source = Engine::Resources::Read<Engine::Template>(Engine::AssetsPath(), o.templatePath);
    }
    if (!o.templatePath.empty() && !source) {
        Engine::Log::Error("The bundled data (" + Engine::AssetsPath().string() +
                           ") has no template \"" + o.templatePath +
                           "\" (a template is named by its path in that folder without .json, "
                           "for example UI/Gallery)");
        return 1;
    }
    if (source && !LooksLikeATemplate(*source)) {
        Engine::Log::Error(source->Origin() +
                           " is not a template: no object of it has components or children");
        return 1;
    }

    // The start-up's container outlives the world it serves: released last.
    struct ReleaseReloader {
        ~ReleaseReloader() { Stories::Startup::Reloader::Release(); }
    } release;
    Stories::Startup::BootOptions boot;
    boot.lang = o.lang;
    boot.remoteConfig = o.remoteConfig;
    boot.notification = o.notification;
    // The log tells which windows the player was shown: what a tester of the
    // window (or its test under a virtual display) follows the game by.
    Engine::Subscription windowsShown;
    boot.onUIReady = [&windowsShown](Stories::Startup::Services& services) {
        windowsShown = services.UI().AddViewShown(
            [](const Vesk::UI::UIDisplayableData& data, Vesk::UI::UIViewType) {
                Engine::Log::Debug("Window shown: " + data.ViewModelId.Name());
            });
    };

    if (o.headless) {
        Engine::World world;
        Engine::WavFileOutput* recording = nullptr;
        if (!o.audioOut.empty()) {
            try {
                recording = &Engine::RecordToWav(world, o.audioOut);
            } catch (const std::exception& e) {
                Engine::Log::Error(e.what());
                return 2;
            }
        }
        Engine::HeadlessDisplay display(world, width, height);
        auto root = Engine::CreateUIRoot(world);
        Engine::CreateEventSystem(world);
        if (source) {
            Engine::ShowTemplate(world, *source, root);
        } else {
            Stories::Startup::Entry::Place(world, boot);
        }
        int frames = o.frames < 0 ? 60 : o.frames;
        for (int f = 0; f < frames && !world.QuitRequested(); ++f) {
            if (f == o.clickFrame && clickX >= 0) {
                Engine::Vector2 p{static_cast<float>(clickX), static_cast<float>(height - clickY)};
                world.Input().PointerMoved(p);
                world.Input().PointerPressed(p);
            }
            if (f == o.clickFrame + 2 && clickX >= 0) {
                world.Input().PointerReleased(
                    {static_cast<float>(clickX), static_cast<float>(height - clickY)});
            }
            world.Frame();
        }
        world.SetPaused(true);
        world.NotifyQuitting();
        if (recording) {
            try {
                recording->Finish();
                Engine::Log::Debug("The sound of the run (" + std::to_string(recording->Seconds()) +
                                   " s) is in " + o.audioOut);
            } catch (const std::exception& e) {
                Engine::Log::Error(e.what());
                return 2;
            }
        }
        std::string error;
        if (!o.screenshot.empty() && !display.SavePng(o.screenshot, &error)) {
            Engine::Log::Error("Cannot write the screenshot " + o.screenshot + ": " + error);
            return 2;
        }
        return 0;
    }

    Engine::World world(std::make_unique<Engine::RealClock>());
    std::unique_ptr<Engine::DesktopWindow> window;
    try {
        window = std::make_unique<Engine::DesktopWindow>(
            world, Engine::WindowOptions{"Stories", width, height});
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return 1;
    }
    auto root = Engine::CreateUIRoot(world);
    Engine::CreateEventSystem(world);
    if (source) {
        Engine::ShowTemplate(world, *source, root);
    } else {
        Stories::Startup::Entry::Place(world, boot);
    }
    // Back on the gallery (there is no screen below it) quits, as on the phone;
    // in the game the back button's handler steps back through the windows.
    const bool gallery = source != nullptr;
    auto quitOnBack = world.AddFrameHook(Engine::FramePhase::BeforeUpdate, [&world, gallery] {
        if (gallery && world.Input().BackWentDown()) {
            Engine::Log::Debug("Application quit!");
            world.Quit();
        }
    });
    int lastFrame = o.frames - 1;
    bool shot = false;
    bool shotFailed = false;
    window->Run(
        o.frames,
        [&](int frame) {
            if (frame == o.clickFrame && clickX >= 0) {
                PushClick(clickX, clickY);
            }
            if (frame == o.clickFrame + 2 && clickX >= 0) {
                PushRelease(clickX, clickY);
            }
        },
        [&](int frame) {
            if (!o.screenshot.empty() && frame == lastFrame) {
                std::string error;
                if (!window->SaveScreenshot(o.screenshot, &error)) {
                    Engine::Log::Error("Cannot write the screenshot " + o.screenshot + ": " +
                                       error);
                    shotFailed = true;
                }
                shot = true;
            }
        });
    if (!o.screenshot.empty() && !shot) {
        Engine::Log::Warning("No screenshot: the game ended before its last frame");
    }
    Engine::Log::Debug("stories-game ends");
    return shotFailed ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Stories: an interactive-story game"};
    app.set_version_flag("--version", std::string("stories-game ") + STORIES_VERSION);
    Options o;
    app.add_option("--assets", o.assets, "The bundled data folder (default: the build's data/)");
    app.add_option("--data", o.data, "The persistent data folder (progress, preferences, log)");
    app.add_option("--template", o.templatePath,
                   "Show this template of the bundled data instead of the game (UI/Gallery)");
    app.add_flag(
        "--gallery", o.gallery,
        "Show the gallery of the visual layer (the template UI/Gallery) instead of the game");
    app.add_option("--frames", o.frames, "End after this many frames (default: run until closed)")
        ->check(CLI::Range(1, 1000000000));
    app.add_flag("--headless", o.headless, "Draw into an offscreen image, no window");
    app.add_option("--size", o.size,
                   "Window size in points, or image size headless (default 540x960)");
    app.add_option("--click", o.click, "Send a left click at window point X,Y (origin top left)");
    app.add_option("--click-frame", o.clickFrame, "The frame of --click (default 10)");
    app.add_option("--screenshot", o.screenshot, "Write the last frame drawn as PNG");
    app.add_option("--lang", o.lang,
                   "The language of the texts: en or ru (default: the system's; Russian gives ru, "
                   "any other en)")
        ->envname("STORIES_LANG")
        ->check(CLI::IsMember({"en", "ru"}, CLI::ignore_case));
    app.add_option("--remote-config", o.remoteConfig,
                   "An http or https address answering a JSON object of remote configuration "
                   "values (default: none)")
        ->envname("STORIES_REMOTE_CONFIG")
        ->check([](const std::string& url) {
            return Engine::IsRemoteConfigAddress(url)
                       ? std::string()
                       : "the remote configuration address must be http:// or https://";
        });
    app.add_option_function<std::string>(
           "--collector", [](const std::string& url) { Engine::SetCollectorAddress(url); },
           "An http or https address the analytics events are also posted to (default: none; "
           "they are kept in the data folder's Analytics files either way)")
        ->envname("STORIES_COLLECTOR")
        ->check([](const std::string& url) {
            return Engine::Http::IsWebAddress(url)
                       ? std::string()
                       : "the collector address must be http:// or https://";
        });
    app.add_option("--audio-out", o.audioOut,
                   "With --headless: write the sound of the run as a WAV file");
    app.add_option("--notification", o.notification,
                   "Start as if opened from the local notification of this id (0: come back "
                   "soon, 10 and on: come back after days)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (o.gallery && o.templatePath.empty()) {
        o.templatePath = "UI/Gallery";
    }
    // What the game cannot go on from (a template that does not read, a sprite it
    // names that is missing) ends it with the message and its place, not an abort.
    int code = 1;
    try {
        code = Run(o);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
    } catch (...) {
        Engine::Log::Error("stories-game: an unknown error");
    }
    SDL_Quit();
    return code;
}
