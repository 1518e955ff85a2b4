#pragma once

#include <filesystem>

#include "config/Config.h"
#include "logic/Commands.h"

namespace Stories::Logic {

class GameState;

// Counts successful commands and writes the save file on every
// `maxBatchCommands`-th of them (after every one when it is 1 or less).
class StateSaver {
public:
    // `folder` is the persistent data folder the save file lives in.
    StateSaver(IProvider<GameState>& provider, const Configuration::Config& config,
               std::filesystem::path folder);

    // Not forced: counts one command and writes when the count reaches
    // `maxBatchCommands`. Forced: writes now. True when the file was written.
    // A failed write throws and leaves the count as it was, so the next command
    // tries again.
    bool TrySave(bool force);

    // Writes what was counted but not yet written, if anything: for the moments
    // the game may end without another command (going to the background,
    // quitting). True when the file was written.
    bool SavePending();

    int PendingCommands() const { return _commandCounter; }
    std::filesystem::path File() const;

private:
    void Save();

    IProvider<GameState>& _provider;
    const Configuration::Config& _config;
    std::filesystem::path _folder;
    int _commandCounter = 0;
};

}  // namespace Stories::Logic
