#include "commands.h"

#include <exception>
#include <iostream>
#include <map>
#include <string>
#include <utility>

namespace StoriesTool {
namespace {

std::map<std::string, CommandRegistrar>& Registry() {
    static std::map<std::string, CommandRegistrar> registry;
    return registry;
}

}  // namespace

bool RegisterCommand(std::string name, CommandRegistrar registrar) {
    Registry().emplace(std::move(name), std::move(registrar));
    return true;
}

}  // namespace StoriesTool

namespace {

int Run(int argc, char** argv) {
    CLI::App tool{"stories: tools for the authors and testers of Stories"};
    tool.require_subcommand(1);
    tool.set_version_flag("--version", std::string("stories ") + STORIES_VERSION);

    std::map<CLI::App*, StoriesTool::CommandRunner> runners;
    for (auto& [name, registrar] : StoriesTool::Registry()) {
        auto count = tool.get_subcommands({}).size();
        auto runner = registrar(tool);
        auto subcommands = tool.get_subcommands({});
        if (subcommands.size() == count + 1) {
            runners.emplace(subcommands.back(), std::move(runner));
        }
    }

    // The command comes first; a word there that names none is reported by
    // name (the parser would only say that a command is required).
    if (argc > 1 && argv[1][0] != '-' && StoriesTool::Registry().count(argv[1]) == 0) {
        std::string names;
        for (const auto& [name, registrar] : StoriesTool::Registry()) {
            names += (names.empty() ? "" : ", ") + name;
        }
        std::cerr << "stories: unknown command \"" << argv[1] << "\" (the commands are " << names
                  << ")\nRun with --help for more information.\n";
        return StoriesTool::kExitUsage;
    }

    try {
        tool.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = tool.exit(e);
        return code == 0 ? StoriesTool::kExitOk : StoriesTool::kExitUsage;
    }

    for (auto& [command, runner] : runners) {
        if (command->parsed()) {
            return runner();
        }
    }
    return StoriesTool::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Commands report what they expect to go wrong themselves; anything else
    // still ends with a message and an exit code rather than an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "stories: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "stories: an unknown error\n";
    }
    return StoriesTool::kExitFailed;
}
