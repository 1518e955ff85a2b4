#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/session/PlayScript.h"

namespace Stories::Session {

// How a headless run ends, and its exit code: 0 the script or the episode ended;
// 1 an error was logged, the run got stuck or ran out of frames, or start-up
// failed.
enum class EndReason { Script, Episode, Stuck, Frames, Startup };
const char* ToString(EndReason reason);

inline constexpr int kExitPlayed = 0;
inline constexpr int kExitFailed = 1;

// Nothing changed (no transcript line, no input) for this long: the run is stuck.
inline constexpr double kStuckSeconds = 60.0;

struct PlayOptions {
    std::string lang;              // "en", "ru" or "" for the system's
    std::filesystem::path scheme;  // another story document, or "" for the bundled one
    std::string story;             // "" for the current story
    std::optional<std::vector<ScriptStep>> script;  // none: play by itself (--auto)
    std::uint64_t seed = 0;
    double step = 1.0 / 60.0;    // the frame's length in game seconds
    std::int64_t maxFrames = 0;  // 0: no limit
    bool draw = true;
    std::filesystem::path screenshots;  // "" for none
    std::filesystem::path audioOut;     // "" for none
    int width = 540;                    // the drawn picture (reference 1080 x 1920)
    int height = 960;
    std::optional<std::int32_t> notification;  // opened from this local notification

    // The auto-player's steering, for runs that are to take given links: the
    // answer (from 1) it gives at the first visit of a node, and the nodes at
    // whose first visit it taps nothing, so that a link that waits (Wait,
    // AnimEnd) is followed rather than a tap's. Later visits play by the seed.
    std::map<std::string, int> picks;
    std::set<std::string> holds;
    // Start the story at this node, as resuming there would ("" for the saved
    // node). The run's data folder takes it as the story's saved node.
    std::string startNode;
    // A picture of what the player sees at a node: no input but the terms of a
    // first start and play on the home window, the picture `shotSeconds` after
    // the node is entered (or, when the node moves on earlier, its last frame),
    // and the run ends.
    struct NodeShot {
        std::string node;
        std::filesystem::path file;
        double seconds = 2.0;
    };
    std::optional<NodeShot> nodeShot;
    // Frames of this length (game seconds) where nothing that plays needs finer
    // ones, for a run that plays by itself and draws nothing; 0 keeps every
    // frame at `step`. The game runs sound on frames as long as the window's
    // clock ever gives (Engine::RealClock caps a frame at a third of a second),
    // and what it reports does not depend on how its time is cut: only what
    // follows a finger or a beat frame by frame does, so the rhythm game, the
    // customization screen's carousel and a run that records its sound keep
    // `step`.
    double coarseStep = 0;
};

struct PlayResult {
    EndReason reason = EndReason::Script;
    int errors = 0;
    bool shotTaken = false;  // the node shot was written
    int exitCode = kExitPlayed;
};

// Runs the game headless on a fixed-step clock from its first frame: the service
// container, the start-up steps, then what the game plays. Writes the transcript
// (JSON Lines) to `transcript`. The bundled data and the data folders are the
// platform's (set them before). Throws std::runtime_error for an output file that
// cannot be made (the sound's).
PlayResult Play(const PlayOptions& options, std::ostream& transcript);

}  // namespace Stories::Session
