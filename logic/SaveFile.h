#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "config/Config.h"
#include "logic/GameState.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Platform.h"

namespace Stories::Logic {

// A save file that cannot be loaded. The message names the file and, where it
// can, the line, column and JSON pointer of the bad value.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The save file's text: one JSON object without indentation, keys "name",
// "resources" (the first entry of the balance), "stories", "looks", "skins"
// (the looks again), "boughtItems", "bounties", "lastscreenson"; none as null.
std::string SerializeState(const StaticGameState& state);

// One look as the save file writes it: the six parts by key, an unset part as null.
void WriteLookJson(Engine::JsonWriter& json, const Settings::LookState& look);

// Reads a save file's text into a new state, key by key in the order of the
// text: unknown keys are skipped, a later key wins, only the first "resources"
// counts, absent keys leave no value. A leading byte-order mark is skipped.
// Throws SaveFileError (naming `source` and the place) for text that is not a
// JSON object or passes the limits, a value of the wrong kind, or no usable
// "resources".
std::unique_ptr<StaticGameState> ParseState(std::string_view text, std::string_view source);

// A save file no honest game writes: larger than this is refused as damaged.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{64} << 20;

// A first start's state: the balance is the first entry of `initResources`, the
// list of bought items is empty, everything else has no value.
std::unique_ptr<StaticGameState> NewState(const Configuration::Config& config);

// The persistent data folder joined with the configuration's StatePath.
std::filesystem::path StateFilePath(const Configuration::Config& config,
                                    const std::filesystem::path& folder);

// Where a loaded state came from.
enum class StateOrigin { File, Backup, Fresh };

struct LoadedState {
    std::unique_ptr<StaticGameState> state;
    StateOrigin origin = StateOrigin::Fresh;
};

// Loads the saved state at start-up. A save file that cannot be loaded does not
// stop the game: it is moved aside as "<name>.broken-<time>" with an error
// naming both files, and the backup kept by the last write is loaded when it is
// sound (it is moved aside too when it is not); otherwise the game starts
// fresh, as on a first start. Leftover temporary files of writes that were
// interrupted are removed.
LoadedState LoadState(const Configuration::Config& config,
                      const std::filesystem::path& folder = Engine::PersistentDataPath());

// `predefinedName`, when not empty, replaces the player's name.
void OverrideState(StaticGameState& state, const Configuration::Config& config);

// Replaces the save file atomically and keeps the file it replaces as
// "<name>.bak". Throws std::runtime_error naming the file when it cannot be
// written (the old file stays as it was).
void WriteStateFile(const StaticGameState& state, const std::filesystem::path& file);
// The same for a state already serialized (`StaticGameState::Serialize`).
void WriteStateText(std::string_view text, const std::filesystem::path& file);

}  // namespace Stories::Logic
