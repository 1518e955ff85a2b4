#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace StoriesTool {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the input was read but is not valid, or an asked id is missing
inline constexpr int kExitUsage = 2;   // bad command line, or a file that cannot be opened

// A command adds its subcommand to the tool and returns the function that runs it
// once the command line has been parsed. The function returns the exit code.
using CommandRunner = std::function<int()>;
using CommandRegistrar = std::function<CommandRunner(CLI::App& tool)>;

// Called from a static object in each command file:
//   static const bool registered = StoriesTool::RegisterCommand("validate", &AddValidate);
bool RegisterCommand(std::string name, CommandRegistrar registrar);

}  // namespace StoriesTool
