#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>

#include "config/Config.h"
#include "logic/Commands.h"

namespace Stories::Logic {

class GameState;

// Counts successful commands and saves on every `maxBatchCommands`-th of them
// (after every one when it is 1 or less).
//
// A save takes the state's text at once, on the caller's thread, and leaves the
// file to a writer thread: waiting for the disk costs several frames, the text
// a fraction of one. The writer replaces the file atomically, one write at a
// time; a save asked while one is under way replaces the one waiting, so the
// file only ever moves to a later state. `SavePending` (pause, quit) and the
// destructor wait until the file holds the last state saved.
class StateSaver {
public:
    // `folder` is the persistent data folder the save file lives in.
    StateSaver(IProvider<GameState>& provider, const Configuration::Config& config,
               std::filesystem::path folder);
    ~StateSaver();
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Not forced: counts one command and saves when the count reaches
    // `maxBatchCommands`. Forced: saves now. True when a save was started.
    // A write that failed is thrown here, by the next call after the writer
    // reported it; the state it held is saved again by the call after that,
    // whatever the count.
    bool TrySave(bool force);

    // Saves what was counted but not yet saved, if anything (or what a failed
    // write did not), and waits until the file is written: for the moments the
    // game may end without another command (going to the background, quitting).
    // True when a save was started. Throws when that write failed.
    bool SavePending();

    // Waits until every save started so far is written or has failed. A failure
    // is reported by the next `TrySave` or `SavePending`, not here.
    void Wait();

    int PendingCommands() const { return _commandCounter; }
    std::filesystem::path File() const;

private:
    class Writer;

    void Save();
    // Throws the failure the writer reported, if any, and asks for the next save.
    void ThrowFailure();

    IProvider<GameState>& _provider;
    const Configuration::Config& _config;
    std::filesystem::path _folder;
    int _commandCounter = 0;
    bool _writeAgain = false;         // the last write failed: the next command saves
    std::unique_ptr<Writer> _writer;  // started by the first save
};

}  // namespace Stories::Logic
