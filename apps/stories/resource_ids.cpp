/*
 * Compares the resource ids of a document's scenes and characters with the names in the resource
 * manifest. CollectResourceIds pairs each id with its pointer, FindMissingResourceIds reports the
 * ids the manifest lacks, and MissingResourceIds adds the document's places and turns the errors
 * into lines.
 */
#include "resource_ids.h"

#include <set>

#include "framework/resources/ResourceInfo.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "scheme/SchemeError.h"

namespace StoriesTool {

using namespace Stories::Logic::Settings;
using Engine::EscapePointerSegment;

std::vector<ResourceIdUse> CollectResourceIds(const GameSettings& settings) {
    std::vector<ResourceIdUse> out;
    for (const auto& [id, story] : settings.StoriesData()) {
        const std::string base = "/stories/" + EscapePointerSegment(id.Value());
        const std::string where = "story \"" + id.Value() + "\": ";
        for (const auto& [sceneId, scene] : story->ScenesRecord().Scenes()) {
            out.push_back(
                {scene->Resource(),
                 base + "/scenes/scenes/" + EscapePointerSegment(sceneId.Value()) + "/resource",
                 where});
        }
        for (const auto& [characterId, character] : story->CharactersRecord().Characters()) {
            const std::string at =
                base + "/characters/characters/" + EscapePointerSegment(characterId.Value());
            // The resource is recorded even when it is empty, and the lookup skips it later; the
            // avatar is optional and gives a use only when it is set.
            out.push_back({character.Resource(), at + "/resource", where});
            if (character.Avatar()) {
                out.push_back({*character.Avatar(), at + "/avatar", where});
            }
        }
    }
    return out;
}

// A manifest that cannot be read or parsed ends the check with one file problem and no missing
// ids; otherwise every id in use would be reported as absent.
ResourceIdMisses FindMissingResourceIds(const std::vector<ResourceIdUse>& uses,
                                        const std::filesystem::path& manifestFile) {
    ResourceIdMisses result;
    auto text = Engine::ReadFile(manifestFile);
    if (!text) {
        result.fileProblems.push_back(manifestFile.string() +
                                      ": the resource manifest cannot be read");
        return result;
    }
    // A set, because many uses are looked up against one manifest, and a name listed twice there
    // does no harm.
    std::set<std::string, std::less<>> names;
    try {
        for (const auto& entry : Vesk::ResourceSystem::ReadManifest(*text, manifestFile.string())) {
            names.insert(entry.ResourceName);
        }
    } catch (const Engine::JsonError& e) {
        result.fileProblems.push_back(e.what());
        return result;
    }
    for (const auto& use : uses) {
        if (use.id.empty()) {
            continue;  // no resource asked for
        }
        // The match is exact, including case: "Room" does not find "room".
        if (!names.count(use.id)) {
            result.missing.emplace_back(use.where + "the resource \"" + use.id + "\" is not in " +
                                            manifestFile.filename().string(),
                                        use.pointer);
        }
    }
    return result;
}

std::vector<std::string> MissingResourceIds(const std::vector<ResourceIdUse>& uses,
                                            const std::filesystem::path& manifestFile,
                                            const std::function<std::string_view()>& documentText,
                                            const std::string& sourceName) {
    auto found = FindMissingResourceIds(uses, manifestFile);
    // Moving fileProblems leaves found.missing untouched. The two are not filled together here,
    // since a manifest failure returns before any id is compared.
    std::vector<std::string> lines = std::move(found.fileProblems);
    auto& errors = found.missing;
    // With nothing missing, documentText is never called.
    if (!errors.empty()) {
        Stories::Scheme::SchemeError::LocateAll(errors, documentText());
    }
    for (auto& error : errors) {
        error.SetSource(sourceName);
        lines.push_back(error.what());
    }
    return lines;
}

}  // namespace StoriesTool
