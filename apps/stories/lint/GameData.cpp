#include "apps/stories/lint/GameData.h"

#include <optional>

#include "config/Config.h"
#include "platform/core/Files.h"
#include "platform/ui/Resources.h"

namespace StoriesTool::Lint {

namespace {

std::optional<Stories::Configuration::Config> ReadConfig(const std::filesystem::path& assets) {
    auto text = Engine::ReadFile(assets / "Config" / "config.json");
    if (!text) {
        return std::nullopt;
    }
    try {
        return Stories::Configuration::Config::FromJson(*text, "config.json");
    } catch (const std::exception&) {
        return std::nullopt;  // the game itself reports a configuration that does not read
    }
}

}  // namespace

std::filesystem::path DefaultStoryDocument(const std::filesystem::path& assets) {
    if (auto config = ReadConfig(assets)) {
        if (const auto* path =
                Stories::Configuration::Find(config->GameSettingsPathes, "Flexible")) {
            if (auto file = Engine::Resources::Resolve(assets, *path, {".json", ".txt"})) {
                return *file;
            }
        }
    }
    return assets / "Stories" / "stories.json";
}

Stories::Logic::Settings::GameNodeFlags SaveFlagsOf(const std::filesystem::path& assets) {
    if (auto config = ReadConfig(assets)) {
        return config->SaveFlags;
    }
    return Stories::Logic::Settings::GameNodeFlags::SavePoint;
}

std::string SaveFileOf(const std::filesystem::path& assets) {
    if (auto config = ReadConfig(assets)) {
        return config->StatePath();
    }
    return Stories::Configuration::Config().StatePath();
}

std::string DefaultStoryOf(const std::filesystem::path& assets) {
    if (auto config = ReadConfig(assets)) {
        return config->DefaultStory;
    }
    return {};
}

}  // namespace StoriesTool::Lint
