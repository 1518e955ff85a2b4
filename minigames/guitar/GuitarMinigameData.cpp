/*
 * Turns the JSON text of a guitar minigame into a GuitarMinigameData, checking each value it keeps
 * as it is read. ReadGuitarMinigameData parses the text under size and depth limits, then walks
 * the root's members and passes each known key to a small helper that checks and converts it. A
 * failed check is raised through the cursor holding the value, so the error can name its place.
 * TrackAudioId stands apart from the reading and keeps no state either.
 */
#include "minigames/guitar/GuitarMinigameData.h"

#include <cmath>

#include "platform/core/JsonReader.h"

namespace Stories::Minigames::Guitar {

namespace {

// Both checks run on the double, before it is narrowed to float. NaN and infinity go out first, so
// the upper bound compares ordinary numbers: 600 passes, 600.5 fails.
float Seconds(const Engine::JsonCursor& value, const char* what) {
    const double seconds = value.Number();
    if (!std::isfinite(seconds) || seconds < 0) {
        value.Fail(std::string(what) + " is seconds, 0 or more");
    }
    if (seconds > kMaxSeconds) {
        value.Fail(std::string(what) + " is at most " +
                   std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    }
    return static_cast<float>(seconds);
}

// Id comes through here as well as the tracks, so it shares their limit; a length of exactly 1024
// passes, and so does an empty string.
std::string Track(const Engine::JsonCursor& value) {
    const std::string& path = value.String();
    if (path.size() > kMaxTrackPathLength) {
        value.Fail("a track's path is longer than " + std::to_string(kMaxTrackPathLength) +
                   " characters");
    }
    return path;
}

// The range check comes before the cast, so narrowing to 32 bits loses nothing.
std::int32_t Percent(const Engine::JsonCursor& value) {
    return static_cast<std::int32_t>(value.IntegerIn(0, 100));
}

}  // namespace

GuitarMinigameData ReadGuitarMinigameData(std::string_view text, std::string_view source,
                                          GuitarDataRules rules) {
    Engine::JsonLimits limits;
    limits.maxBytes = kMaxGuitarDataBytes;
    limits.maxDepth = kMaxGuitarDataDepth;
    const auto document = Engine::JsonDocument::Parse(text, std::string(source), limits);
    const Engine::JsonCursor root(document.root, document.Source());
    GuitarMinigameData data;
    root.ForEachMember([&](const Engine::JsonCursor& member) {
        const std::string_view key = member.Key();
        if (key == "Id") {
            data.Id = Track(member);
        } else if (key == "MusicTrack") {
            data.MusicTrack = Track(member);
        } else if (key == "SoundTrack") {
            data.SoundTrack = Track(member);
        } else if (key == "ApplauseHeightTrack") {
            data.ApplauseHeightTrack = Track(member);
        } else if (key == "ApplauseLowTrack") {
            data.ApplauseLowTrack = Track(member);
        } else if (key == "StartDelay") {
            data.StartDelay = Seconds(member, "the start delay");
        } else if (key == "EndDelay") {
            data.EndDelay = Seconds(member, "the end delay");
        } else if (key == "MinigameRezultData") {
            member.ForEachMember([&](const Engine::JsonCursor& threshold) {
                if (threshold.Key() == "GoodPercent") {
                    data.MinigameRezultData.GoodPercent = Percent(threshold);
                } else if (threshold.Key() == "NormalPercent") {
                    data.MinigameRezultData.NormalPercent = Percent(threshold);
                }
            });
        } else if (key == "NoteSpawnerData") {
            member.ForEachMember([&](const Engine::JsonCursor& spawner) {
                if (spawner.Key() == "NoteFallingTime") {
                    data.NoteSpawnerData.NoteFallingTime = Seconds(spawner, "a note's fall");
                    // Seconds lets 0 through, which suits a delay but not a fall. Testing the
                    // stored float also catches a positive number so small that it became 0 when
                    // narrowed. An absent key never gets here and leaves the default 0.
                    if (data.NoteSpawnerData.NoteFallingTime <= 0) {
                        spawner.Fail("a note's fall takes more than 0 seconds");
                    }
                } else if (spawner.Key() == "TimePoints") {
                    // The count is checked before the reserve below, so an oversized list is
                    // refused before memory is set aside for it. The order of the points is not
                    // checked.
                    if (spawner.Array().size() > kMaxTimePoints) {
                        spawner.Fail("more than " + std::to_string(kMaxTimePoints) +
                                     " time points");
                    }
                    if (rules.requireNotes && spawner.Array().empty()) {
                        spawner.Fail("the minigame has no time points: no note would fall");
                    }
                    auto& points = data.NoteSpawnerData.TimePoints;
                    points.clear();
                    points.reserve(spawner.Array().size());
                    spawner.ForEachItem([&](const Engine::JsonCursor& point) {
                        points.push_back(
                            Seconds(point, "a time point (seconds after the music starts)"));
                    });
                }
            });
            // An empty list was refused above; this catches a section without the key, and the
            // check after the walk catches a file without the section.
            if (rules.requireNotes) {
                member.RequireKeys({"TimePoints"});
            }
        }
    });
    if (rules.requireNotes) {
        root.RequireKeys({"NoteSpawnerData"});
    }
    return data;
}

// "Audio/Minigames/guitar_station_music" gives "guitar_station_music". A path without a slash
// comes back whole, and one ending in a slash gives an empty string.
std::string TrackAudioId(std::string_view resourcePath) {
    const auto slash = resourcePath.rfind('/');
    return std::string(slash == std::string_view::npos ? resourcePath
                                                       : resourcePath.substr(slash + 1));
}

}  // namespace Stories::Minigames::Guitar
