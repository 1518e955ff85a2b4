#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace StoriesTool {

// Exit codes shared by every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed =
    1;  // the input was read but is not valid, or an asked id is missing
inline constexpr int kExitUsage = 2;  // bad command line, or a file that cannot be opened

// A command adds its subcommand to the tool and returns the function that runs it
// once the command line has been parsed. The function returns the exit code.
using CommandRunner = std::function<int()>;
using CommandRegistrar = std::function<CommandRunner(CLI::App& tool)>;

// Why FILE, which could not be read, cannot be: "cannot open FILE: it is a
// folder" or "...: there is no such file"; names the file alone otherwise.
inline std::string CannotOpen(const std::string& file) {
    std::error_code ec;
    std::string text = "cannot open " + file;
    if (std::filesystem::is_directory(file, ec)) {
        text += ": it is a folder";
    } else if (!std::filesystem::exists(file, ec) && !ec) {
        text += ": there is no such file";
    }
    return text;
}

// Called from a static object in each command file:
//   static const bool registered = StoriesTool::RegisterCommand("validate", &AddValidate);
bool RegisterCommand(std::string name, CommandRegistrar registrar);

}  // namespace StoriesTool
