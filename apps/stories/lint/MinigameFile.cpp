#include "apps/stories/lint/MinigameFile.h"

#include <cmath>

#include "platform/core/JsonReader.h"

namespace StoriesTool::Lint {

GuitarDataSummary ReadGuitarData(std::string_view text, std::string_view source) {
    Engine::JsonLimits limits;
    limits.maxBytes = kMaxMinigameFileBytes;
    limits.maxDepth = 16;
    const auto document = Engine::JsonDocument::Parse(text, std::string(source), limits);
    const Engine::JsonCursor root(document.root, document.Source());
    GuitarDataSummary summary;
    bool hasPoints = false;
    root.ForEachMember(
        [&](const Engine::JsonCursor& member) {
            const std::string_view key = member.Key();
            if (key == "MusicTrack" || key == "SoundTrack" || key == "ApplauseHeightTrack" ||
                key == "ApplauseLowTrack") {
                summary.tracks.push_back(member.String());
            } else if (key == "NoteSpawnerData") {
                member.ForEachMember(
                    [&](const Engine::JsonCursor& spawner) {
                        if (spawner.Key() != "TimePoints") {
                            return;
                        }
                        hasPoints = true;
                        if (spawner.Array().size() > kMaxTimePoints) {
                            spawner.Fail("more than " + std::to_string(kMaxTimePoints) +
                                         " time points");
                        }
                        if (spawner.Array().empty()) {
                            spawner.Fail("the minigame has no time points: no note would fall");
                        }
                        spawner.ForEachItem([&](const Engine::JsonCursor& point) {
                            const double seconds = point.Number();
                            if (!std::isfinite(seconds) || seconds < 0) {
                                point.Fail(
                                    "a time point is seconds after the music starts, 0 "
                                    "or more");
                            }
                            ++summary.timePoints;
                        });
                    },
                    {"TimePoints"});
            }
        },
        {"NoteSpawnerData"});
    if (!hasPoints) {
        root.Fail("the minigame has no time points");
    }
    return summary;
}

}  // namespace StoriesTool::Lint
