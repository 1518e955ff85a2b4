// stories render TEMPLATE [--frames N] [--size WxH] --out FILE.png
//
// Draws a template of the bundled data headless, after N frames, into a PNG file:
// for template authors, and for tests that look at pictures.

#include <SDL.h>

#include <filesystem>
#include <iostream>
#include <regex>
#include <vector>

#include "commands.h"
#include "gameplay/entity/GameScene.h"
#include "localization/game/InitLocaleTask.h"
#include "localization/game/StaticLocalizer.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Template.h"
#include "ui/views/WindowKinds.h"

namespace StoriesTool {
namespace {

struct RenderOptions {
    std::string templatePath;
    int frames = 1;
    std::string size = "1080x1920";
    std::string out;
    std::string assets;
    std::string lang;
};

// Any JSON object reads as a template of one empty object, so another document
// of the bundled data (the story, the configuration) would draw as a blank
// picture. A template shows something: one of its objects has a component or a
// child.
bool LooksLikeATemplate(const Engine::Template& source) {
    for (const auto& root : source.Roots()) {
        if (!root.components.empty() || !root.children.empty()) {
            return true;
        }
    }
    return false;
}

// Stage pieces stand on the stage, seen by the scene camera, rather than in the
// canvas: a stage scene (several roots) or objects drawn with stage sprites (a
// stage character).
bool IsStagePiece(const Engine::Template& source) {
    if (source.Roots().size() > 1) {
        return true;
    }
    std::vector<const Engine::TemplateNode*> open{&source.Root()};
    while (!open.empty()) {
        const Engine::TemplateNode* node = open.back();
        open.pop_back();
        for (const auto& c : node->components) {
            if (c.type == "SpriteRenderer") {
                return true;
            }
        }
        for (const auto& child : node->children) {
            open.push_back(&child);
        }
    }
    return false;
}

// A template is named by its path below the bundled data folder, without
// ".json"; authors often give its file instead ("data/UI/Gallery.json"), which
// names the same template when the file lies inside that folder. Empty when the
// file lies outside it (its sprites and fonts would not be found).
std::string TemplateName(const std::string& given, const std::filesystem::path& assets) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path name(given);
    if (fs::is_regular_file(name, ec)) {
        const fs::path inside =
            fs::weakly_canonical(name, ec).lexically_relative(fs::weakly_canonical(assets, ec));
        if (ec || inside.empty() || *inside.begin() == "..") {
            return {};
        }
        name = inside;
    }
    if (name.extension() == ".json") {
        name.replace_extension();
    }
    return name.generic_string();
}

int RunRender(const RenderOptions& o) {
    std::smatch m;
    static const std::regex sizePattern(R"((\d{1,5})x(\d{1,5}))");
    if (!std::regex_match(o.size, m, sizePattern)) {
        std::cerr << "render: --size must be WIDTHxHEIGHT, for example 1080x1920\n";
        return kExitUsage;
    }
    int width = std::stoi(m[1]), height = std::stoi(m[2]);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::cerr << "render: --size must be between 1x1 and 8192x8192\n";
        return kExitUsage;
    }
    if (o.frames < 1) {
        std::cerr << "render: --frames must be at least 1\n";
        return kExitUsage;
    }
    if (!o.assets.empty()) {
        Engine::SetAssetsPath(o.assets);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(Engine::AssetsPath(), ec)) {
        std::cerr << "render: the bundled data folder " << Engine::AssetsPath().string()
                  << (std::filesystem::exists(Engine::AssetsPath(), ec) ? " is not a folder\n"
                                                                        : " does not exist\n");
        return kExitUsage;
    }
    const std::string name = TemplateName(o.templatePath, Engine::AssetsPath());
    if (name.empty()) {
        std::cerr << "render: " << o.templatePath << " is outside the bundled data folder "
                  << Engine::AssetsPath().string() << " (choose the folder with --assets)\n";
        return kExitUsage;
    }
    std::shared_ptr<Engine::Template> source;
    try {
        source = Engine::Resources::Read<Engine::Template>(Engine::AssetsPath(), name);
    } catch (const std::exception& e) {
        std::cerr << "render: " << e.what() << "\n";
        return kExitFailed;
    }
    if (!source) {
        std::cerr << "render: the bundled data (" << Engine::AssetsPath().string()
                  << ") has no template \"" << name
                  << "\" (a template is named by its path in that folder without .json, for "
                     "example UI/Gallery)\n";
        return kExitUsage;
    }
    if (!LooksLikeATemplate(*source)) {
        std::cerr << "render: " << source->Origin()
                  << " is not a template: no object of it has components or children\n";
        return kExitFailed;
    }
    int code = kExitOk;
    {
        Engine::World world;
        // Window templates hold the windows' own kinds, stages the stage's.
        Stories::UI::RegisterWindowKinds(world);
        Stories::Gameplay::Entity::RegisterEntityKinds(world);
        Engine::HeadlessDisplay display(world, width, height);
        // Labels a template localizes show the texts of the run's language.
        Stories::Localization::SetLanguageOverride(
            Stories::Localization::ParseLanguageOption(o.lang));
        Stories::Localization::RegisterStaticLocalizers(world);
        try {
            Stories::Localization::LoadLocalization(
                Stories::Localization::BundledTextLoader(world));
        } catch (const std::exception& e) {
            std::cerr << "render: " << e.what() << "\n";
            return kExitFailed;
        }
        auto root = Engine::CreateUIRoot(world);
        // Window templates carry the game's window kinds.
        Stories::UI::RegisterWindowKinds(world);
        try {
            if (IsStagePiece(*source)) {
                Engine::InstantiateAll(world, *source);
            } else {
                Engine::ShowTemplate(world, *source, root);
            }
        } catch (const std::exception& e) {
            std::cerr << "render: " << e.what() << "\n";
            return kExitFailed;
        }
        world.RunFrames(o.frames);
        std::string error;
        if (!display.SavePng(o.out, &error)) {
            std::cerr << "render: cannot write " << o.out << ": " << error << "\n";
            code = kExitUsage;
        }
    }
    if (code == kExitOk) {
        std::cout << "rendered " << name << " (" << width << "x" << height << ", " << o.frames
                  << " frames) to " << o.out << "\n";
    }
    return code;
}

CommandRunner AddRender(CLI::App& tool) {
    auto options = std::make_shared<RenderOptions>();
    auto* cmd = tool.add_subcommand(
        "render", "Draw a template of the bundled data into a PNG file, headless");
    cmd->add_option("TEMPLATE", options->templatePath,
                    "The template's path in the bundled data without extension, e.g. "
                    "UI/Gallery (or its file, e.g. data/UI/Gallery.json)")
        ->required();
    cmd->add_option("--frames", options->frames,
                    "Frames to run before drawing the picture (default 1)");
    cmd->add_option("--size", options->size, "Picture size WIDTHxHEIGHT (default 1080x1920)");
    cmd->add_option("--out", options->out, "The PNG file to write")->required();
    cmd->add_option("--assets", options->assets,
                    "The bundled data folder (default: the build's data/)");
    cmd->add_option("--lang", options->lang,
                    "The language of the texts: en or ru (default: the system's; Russian gives "
                    "ru, any other en)")
        ->envname("STORIES_LANG")
        ->check(CLI::IsMember({"en", "ru"}, CLI::ignore_case));
    cmd->footer(
        "Exit codes: 0 written; 1 the template does not read, is no template or names what "
        "the bundled data lacks; 2 bad command line, a missing folder or template, or FILE "
        "cannot be written.");
    return [options] { return RunRender(*options); };
}

const bool registered = RegisterCommand("render", &AddRender);

}  // namespace
}  // namespace StoriesTool
