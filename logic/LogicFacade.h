#pragma once

#include <filesystem>
#include <memory>

#include "config/Config.h"
#include "logic/Commands.h"
#include "logic/Logic.h"
#include "logic/Query.h"
#include "logic/StateSaver.h"
#include "platform/core/Platform.h"

namespace Stories::Logic {

// The member functions below are named after the parts they hand out, so the
// types go by these names inside the class.
using CommandFunnelType = Commands;
using QueryType = Query;
using LogicType = Logic;

// The one door to the saved progress for the rest of the game: the command
// funnel, the queries, and the observable state.
class LogicFacade final : public IProvider<GameState> {
public:
    // `folder` is the persistent data folder that holds the save file.
    LogicFacade(std::unique_ptr<LogicType> logic, const Configuration::Config& config,
                std::filesystem::path folder = Engine::PersistentDataPath());
    LogicFacade(const LogicFacade&) = delete;
    LogicFacade& operator=(const LogicFacade&) = delete;

    ICommands& Commands() { return _commands; }
    // The funnel itself, for sending a command by name.
    CommandFunnelType& CommandFunnel() { return _commands; }
    QueryType& Query() { return _query; }
    GameState& Data() override { return _logic->Data(); }
    LogicType& Core() { return *_logic; }
    StateSaver& Saver() { return _stateSaver; }

    // Writes the successful commands not yet on disk. Call when the game goes to
    // the background or quits, so that its last steps are not lost. True when
    // the file was written; throws when it cannot be.
    bool SavePending() { return _stateSaver.SavePending(); }

private:
    std::unique_ptr<LogicType> _logic;
    StateSaver _stateSaver;
    CommandFunnelType _commands;
    QueryType _query;
};

}  // namespace Stories::Logic
