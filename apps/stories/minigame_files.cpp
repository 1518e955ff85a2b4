/*
 * Checks the data files that minigame nodes name. CollectMinigameFiles lists each path with its
 * place in the document, and MinigameFileProblems takes each use through path check, lookup, size
 * limit, parsing and a test for notes, stopping at the first step that fails. Problems tied to the
 * document wait in one list to be located together, while parse errors go out as they are.
 */
#include "minigame_files.h"

#include "minigames/guitar/GuitarMinigameData.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/ui/Resources.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"

namespace StoriesTool {

using namespace Stories::Logic::Settings;

std::vector<MinigameFileUse> CollectMinigameFiles(const GameSettings& settings) {
    std::vector<MinigameFileUse> out;
    for (const auto& [id, story] : settings.StoriesData()) {
        for (const auto& [sceneKey, scene] : story->StoryRecord().Graph().Scenes()) {
            for (const GameNode& node : scene.Nodes()) {
                const GameNodeActionData* action = node.Action();
                const MinigameData* minigame = action ? action->Minigame() : nullptr;
                if (minigame) {
                    out.push_back({minigame->LogicPath(),
                                   node.DocumentPointer() + "/action/minigame/logic_path",
                                   Stories::Scheme::StoryBinder::Where(node)});
                }
            }
        }
    }
    return out;
}

std::vector<std::string> MinigameFileProblems(const std::vector<MinigameFileUse>& uses,
                                              const std::filesystem::path& assets,
                                              const std::function<std::string_view()>& documentText,
                                              const std::string& sourceName) {
    std::vector<Stories::Scheme::SchemeError> placed;
    std::vector<std::string> lines;
    for (const auto& use : uses) {
        // Tested before the path is joined to the data folder, so a path that is refused never
        // reaches the file system.
        if (use.path.empty() || !Engine::Resources::IsSafePath(use.path)) {
            placed.emplace_back(use.where + "the minigame data path \"" + use.path +
                                    "\" is not a path inside the data folder",
                                use.pointer);
            continue;
        }
        auto file = Engine::Resources::Resolve(assets, use.path, {".json", ".txt", ".bytes"});
        if (!file) {
            placed.emplace_back(
                use.where + "the minigame data file \"" + use.path + "\" is not in the data folder",
                use.pointer);
            continue;
        }
        // With an error code, file_size reports failure through ec instead of throwing; text then
        // stays empty and the use is reported as unreadable below.
        std::error_code ec;
        const auto size = std::filesystem::file_size(*file, ec);
        std::optional<std::string> text;
        // The size is compared before reading, so a huge file is never loaded into memory. A file
        // one byte over the limit is still read and handed to the parser.
        if (!ec && size <= Stories::Minigames::Guitar::kMaxGuitarDataBytes + 1) {
            text = Engine::ReadFile(*file);
        }
        if (!text) {
            placed.emplace_back(use.where + "the minigame data file " + file->string() +
                                    " cannot be read (or is larger than 4 MiB)",
                                use.pointer);
            continue;
        }
        try {
            auto data = Stories::Minigames::Guitar::ReadGuitarMinigameData(*text, file->string());
            // The file parsed, so this is a problem of content, and it is placed at the node that
            // names the file.
            if (data.NoteSpawnerData.TimePoints.empty()) {
                placed.emplace_back(use.where + "the minigame data file \"" + use.path +
                                        "\" has no time points: no note would fall, and the "
                                        "game gives the lowest result",
                                    use.pointer);
            }
        } catch (const Engine::JsonError& e) {
            // This message concerns a place in the data file, not in the document, so it skips
            // LocateAll and SetSource. Such lines end up ahead of all the placed ones.
            lines.push_back(e.what());
        }
    }
    if (!placed.empty()) {
        Stories::Scheme::SchemeError::LocateAll(placed, documentText());
    }
    for (auto& error : placed) {
        error.SetSource(sourceName);
        lines.push_back(error.what());
    }
    return lines;
}

}  // namespace StoriesTool
