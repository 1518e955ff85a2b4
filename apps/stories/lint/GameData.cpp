/*
 * Finds an author command's defaults in the configuration under the assets folder, and opens one
 * story for commands that work on a single one. Each default getter reads config.json afresh and
 * uses its own fallback when the file is absent or does not parse. OpenStory works in stages:
 * open, read, choose an id, look it up, bind. It fills `out` as it goes, so after a failure `out`
 * holds whatever the earlier stages left there.
 */
#include "apps/stories/lint/GameData.h"

#include <optional>

#include "apps/stories/commands.h"
#include "config/Config.h"
#include "platform/core/Files.h"
#include "platform/ui/Resources.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeReader.h"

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

// Three cases end at Stories/stories.json: no readable configuration, no "Flexible" entry, and an
// entry for which Resolve finds no file. That last path is returned without a look at whether it
// exists.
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
    // A default-constructed Config supplies the path, so the fallback is not spelled out a second
    // time here.
    return Stories::Configuration::Config().StatePath();
}

std::string DefaultStoryOf(const std::filesystem::path& assets) {
    if (auto config = ReadConfig(assets)) {
        return config->DefaultStory;
    }
    return {};
}

int OpenStory(const std::string& file, const std::string& storyId, const std::string& fallback,
              OpenedStory& out, std::ostream& errors) {
    using Stories::Logic::Data::StoryId;
    out.document = Stories::Scheme::StoryDocumentFile::Open(
        file, Stories::Scheme::SchemeReader::kMaxDocumentBytes + 1);
    if (!out.document) {
        errors << StoriesTool::CannotOpen(file) << "\n";
        return StoriesTool::kExitUsage;
    }
    try {
        out.settings = Stories::Scheme::SchemeReader::Read(*out.document, file);
    } catch (const Stories::Scheme::SchemeError& e) {
        errors << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
    out.id = storyId;
    // Only an empty `storyId` is replaced; a named story that does not exist goes on to the error
    // below. In a document without stories the id stays `fallback`, and the error lists "none".
    if (out.id.empty()) {
        out.id = fallback;
        if (!out.settings->FindStory(StoryId(out.id)) && !out.settings->StoriesData().Empty()) {
            out.id = out.settings->StoriesData().begin()->first.Value();
        }
    }
    out.story = out.settings->FindStory(StoryId(out.id));
    if (out.story == nullptr) {
        std::string names;
        for (const auto& [id, s] : out.settings->StoriesData()) {
            names += (names.empty() ? "" : ", ") + id.Value();
        }
        errors << file << ": there is no story \"" << out.id << "\" (the stories are "
               << (names.empty() ? "none" : names) << ")\n";
        return StoriesTool::kExitFailed;
    }
    try {
        // Called for the binding it does, which throws when the story does not bind; the entry
        // itself is not needed here.
        out.story->StoryRecord().Graph().GetEntry();
    } catch (Stories::Scheme::SchemeError& e) {
        // The text has to be whole again before Locate can search it for the error's line and
        // column.
        out.document->Restore();
        auto text = out.document->Text();
        e.Locate({text.data(), text.size()});
        e.SetSource(file);
        errors << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
    out.document->Restore();
    return StoriesTool::kExitOk;
}

}  // namespace StoriesTool::Lint
