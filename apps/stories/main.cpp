#include "commands.h"

#include <iostream>
#include <map>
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

int main(int argc, char** argv) {
    CLI::App tool{"stories: tools for the authors and testers of Stories"};
    tool.require_subcommand(1);

    std::map<CLI::App*, StoriesTool::CommandRunner> runners;
    for (auto& [name, registrar] : StoriesTool::Registry()) {
        auto count = tool.get_subcommands({}).size();
        auto runner = registrar(tool);
        auto subcommands = tool.get_subcommands({});
        if (subcommands.size() == count + 1) {
            runners.emplace(subcommands.back(), std::move(runner));
        }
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
