// stories console --data DIR --scheme FILE --config FILE [--story ID]: drives the
// game's logic over the progress saved in DIR, one command or query per line of
// standard input, one answer per line on standard output. For testers and QA.
//
// The lines are those of TextConsole (logic/TextConsole.h). The logic is built
// as at start-up: the configuration document amended by "AppendConfig.json" in
// DIR, the story scheme with the configured save flags, the saved state (a
// first start's state when there is none) with "predefinedName" applied, and
// the current story from --story, else the preference "currentStory", else
// "defaultStory" (the preferences are those of the console's world, in DIR); all
// of it goes into a service container, as the game's start-up fills it. The end
// of input ends the console as quitting ends the game: the commands counted but
// not yet written are written first, and the preferences are saved.

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "commands.h"
#include "config/Config.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"
#include "framework/startup/Services.h"
#include "logic/LogicFacade.h"
#include "logic/SaveFile.h"
#include "logic/TextConsole.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Preferences.h"
#include "platform/core/World.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace {

namespace fs = std::filesystem;
using namespace Stories::Logic;
namespace Data = Stories::Logic::Data;

struct ConsoleOptions {
    std::string data;
    std::string scheme;
    std::string config;
    std::string story;
};

int RunConsole(const ConsoleOptions& options) {
    const fs::path folder = options.data;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        std::cerr << "stories console: cannot use the data folder " << options.data << "\n";
        return StoriesTool::kExitUsage;
    }
    Engine::SetPersistentDataPath(folder);

    // A folder reads as an empty text, which would be reported as bad JSON.
    auto configText =
        fs::is_regular_file(options.config, ec) ? Engine::ReadFile(options.config) : std::nullopt;
    if (!configText) {
        std::cerr << "stories console: " << StoriesTool::CannotOpen(options.config) << "\n";
        return StoriesTool::kExitUsage;
    }
    if (!fs::is_regular_file(options.scheme, ec)) {
        std::cerr << "stories console: " << StoriesTool::CannotOpen(options.scheme) << "\n";
        return StoriesTool::kExitUsage;
    }

    int exitCode = StoriesTool::kExitOk;
    try {
        // As at start-up: the configuration and its append file, the scheme, the
        // saved state and its override, then the logic for the current story.
        auto config = Stories::Configuration::LoadConfig(*configText, options.config, folder);
        auto settings = Settings::LoadGameSettings(options.scheme);
        auto loaded = LoadState(config, folder);
        OverrideState(*loaded.state, config);

        // The container outlives the world it serves: made first, dropped last.
        Stories::Startup::Services services;
        services.SetConfig(config);
        Engine::World world;
        world.SetPreferencesFile(folder / "prefs.json");
        auto& hub =
            world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
        services.SetCommon(hub);
        Engine::Preferences& preferences = world.PlayerPrefs();
        const bool asked = !options.story.empty();
        std::string story =
            asked ? options.story
                  : preferences.GetString("currentStory", services.Config().DefaultStory);
        if (!settings->FindStory(Settings::StoryId(story))) {
            std::cerr << options.scheme << ": there is no story \"" << story << "\" (the "
                      << (asked ? "--story" : "current story of the preferences or configuration")
                      << ")\n";
            return StoriesTool::kExitFailed;
        }
        services.SetLogic(
            std::make_unique<Logic>(*loaded.state, *settings, Data::StoryId(story), preferences),
            folder);
        services.SetExecutor(
            Vesk::Execution::ExecuteCreator::Create<Stories::Startup::Services>(hub, services));
        LogicFacade& logic = services.Logic();
        TextConsole console(logic);

        std::string line;
        bool first = true;
        while (std::getline(std::cin, line)) {
            // Editors may begin a saved script with a byte-order mark.
            if (std::exchange(first, false) && line.starts_with("\xEF\xBB\xBF")) {
                line.erase(0, 3);
            }
            auto reply = console.Answer(line);
            if (!reply) {
                continue;
            }
            std::cout << reply->text << std::endl;
            if (!reply->understood) {
                exitCode = StoriesTool::kExitFailed;
            }
        }
        // The end of input is the game quitting.
        logic.SavePending();
        world.NotifyQuitting();  // saves the preferences
    } catch (const Stories::Scheme::SchemeError& e) {
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    } catch (const std::exception& e) {
        std::cerr << "stories console: " << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
    return exitCode;
}

StoriesTool::CommandRunner AddConsole(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "console",
        "Drive the game's logic over a data folder: one command or query per line of standard "
        "input, one answer per line");
    auto options = std::make_shared<ConsoleOptions>();
    command->add_option("--data", options->data, "the persistent data folder (created if needed)")
        ->required();
    command->add_option("--scheme", options->scheme, "the story document (JSON)")->required();
    command->add_option("--config", options->config, "the game's configuration document (JSON)")
        ->required();
    command->add_option("--story", options->story,
                        "the current story (default: the saved preference, else defaultStory)");
    command->footer(
        "A line is a command or query and its arguments, separated by spaces. An argument "
        "with spaces is written in double quotes, with \\\" for a quote and \\\\ for a "
        "backslash inside: ChangeName \"Anna Maria\". Blank lines and lines starting with # "
        "are skipped.\n"
        "Commands: ClearName, ChangeName NAME, ChangeNode STORY NODE, SpendFunds RESOURCE AMOUNT, "
        "AddFunds RESOURCE AMOUNT, SetBodyColor|SetHair|SetHairColor|SetEyesColor|"
        "SetEmotionCircle|SetFrame CHARACTER ID, ClearCharactersLocks, SetBountyTaken true|false, "
        "SetLastScreen true|false, SetCurrentStory STORY.\n"
        "Queries (answered as JSON): GetResources, IsFundsEnough RESOURCE AMOUNT, IsNameValid "
        "NAME, GetCurrentStory, GetSavedNode STORY, GetNode STORY NODE, GetStartNode STORY, "
        "GetLook CHARACTER, GetLookState CHARACTER, GetBoughtItems, IsBountyTaken, "
        "IsItLastScreen, IsStoryFinished STORY, GetCharacterData CHARACTER, GetSceneData SCENE, "
        "GetAllStories, GetAllBodyColors, GetAllHairs BODY_COLOR, GetAllHairColors HAIR, "
        "GetAllEyeColors, GetAllEmotionCircles, GetAllFrames, GetDefaultBodyHair BODY_COLOR, "
        "GetPlayerNameMinValideLength, GetPlayerNameMaxValideLength.\n"
        "Exit: 0 when every line was understood, 1 when a line was not (or a query failed), 2 "
        "for a bad command line or a file that cannot be opened.");
    return [options] { return RunConsole(*options); };
}

const bool registered = StoriesTool::RegisterCommand("console", &AddConsole);

}  // namespace
