// stories validate FILE: reads and binds every story of a story document and
// reports each problem with its place.

#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "locale_keys.h"
#include "minigame_files.h"
#include "resource_ids.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryDocumentFile.h"

namespace {

using Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator;

// A document that cannot be opened or read ends the run at once, since the later checks need its
// settings. After that the checks go on past each other's problems, so one run reports them all,
// and the exit code is decided at the end. An empty locales, manifest or assets means that check
// was not asked for.
int RunValidate(const std::string& file, const std::string& locales, const std::string& manifest,
                const std::string& assets) {
    // Read into pages of its own, handed back as the scenes are read: the text of a
    // long document would otherwise stay resident beside its records.
    auto document = Stories::Scheme::StoryDocumentFile::Open(
        file, Stories::Scheme::SchemeReader::kMaxDocumentBytes + 1);
    // Not being able to open the file is a usage error, exit code 2; a file that opens but does
    // not read as a story document gives 1 below.
    if (!document) {
        std::cerr << "stories validate: " << StoriesTool::CannotOpen(file) << "\n";
        return StoriesTool::kExitUsage;
    }

    // Declared outside the try block because every later check works on these settings.
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings;
    try {
        settings = Stories::Scheme::SchemeReader::Read(*document, file);
    } catch (const Stories::Scheme::SchemeError& e) {
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }

    // Transitions are made here only to see that each can be; no game runs.
    const ChoicesGameNodeTransitionCreator transitions;
    auto result = Stories::Scheme::ValidateGameSettings(*settings, *document, file, transitions);
    for (const auto& error : result.errors) {
        std::cerr << error << "\n";
    }
    // Warnings go to the same stream as errors but set none of the flags that the exit code is
    // made from here.
    for (const auto& warning : result.warnings) {
        std::cerr << warning << "\n";
    }
    // The pages handed back while reading are read again only to place what is
    // missing.
    auto placeText = [&]() -> std::string_view {
        // Restore has to come before Text, as pages handed back earlier would otherwise be missing
        // from it. The view returned points into the document and copies nothing, so it must not
        // be used after the document is gone.
        document->Restore();
        auto text = document->Text();
        return {text.data(), text.size()};
    };
    // Starts as true so that a check that was not asked for cannot fail the run; the two flags
    // below work the same way.
    bool localesOk = true;
    if (!locales.empty()) {
        // The keys come from the bound settings, not from the text. The text is reached through
        // placeText, which is passed as a function so that the pages are restored only when it is
        // called.
        auto missing = StoriesTool::MissingLocaleKeys(StoriesTool::CollectLocaleKeys(*settings),
                                                      locales, placeText, file);
        for (const auto& line : missing) {
            std::cerr << line << "\n";
        }
        localesOk = missing.empty();
    }
    bool resourcesOk = true;
    if (!manifest.empty()) {
        auto missing = StoriesTool::MissingResourceIds(StoriesTool::CollectResourceIds(*settings),
                                                       manifest, placeText, file);
        for (const auto& line : missing) {
            std::cerr << line << "\n";
        }
        resourcesOk = missing.empty();
    }
    bool minigamesOk = true;
    if (!assets.empty()) {
        // Takes the same path as the two checks above: names collected from the settings, compared
        // with the files of the folder, and one line printed for each problem.
        auto problems = StoriesTool::MinigameFileProblems(
            StoriesTool::CollectMinigameFiles(*settings), assets, placeText, file);
        for (const auto& line : problems) {
            std::cerr << line << "\n";
        }
        minigamesOk = problems.empty();
    }
    // Summaries go to standard output, apart from the problems on standard error, so either can be
    // redirected alone. They follow result.valid and do not depend on the locale, resource and
    // minigame flags.
    for (const auto& summary : result.valid) {
        std::cout << Stories::Scheme::FormatSummary(summary) << "\n";
    }
    // Without stories there is nothing for the checks to complain about, so an empty document
    // needs its own test to fail.
    if (settings->StoriesData().Empty()) {
        std::cerr << file << ": the document has no stories\n";
        return StoriesTool::kExitFailed;
    }
    return result.Ok() && localesOk && resourcesOk && minigamesOk ? StoriesTool::kExitOk
                                                                  : StoriesTool::kExitFailed;
}

StoriesTool::CommandRunner AddValidate(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "validate",
        "Check a story document: parse it, bind every story, collect the characters of every "
        "scene start and make every link's transition");
    // Each value sits behind a shared pointer because CLI11 writes it during parsing, when this
    // function has already returned.
    auto file = std::make_shared<std::string>();
    // No check for an existing file is attached here, unlike the manifest: RunValidate opens the
    // file itself and says through CannotOpen why that failed.
    command->add_option("FILE", *file, "the story document (JSON)")->required();
    auto locales = std::make_shared<std::string>();
    command
        ->add_option("--locales", *locales,
                     "also check that every locale key of the stories has a text in the locale "
                     "files En.json and Ru.json of this folder (the game's is data/Locales)")
        ->check(CLI::ExistingDirectory);
    auto manifest = std::make_shared<std::string>();
    command
        ->add_option("--manifest", *manifest,
                     "also check that every resource id of the stories (stage scenes, character "
                     "and avatar templates) is in this resource manifest (the game's is "
                     "data/Resources/manifest.json)")
        ->check(CLI::ExistingFile);
    auto assets = std::make_shared<std::string>();
    command
        ->add_option("--assets", *assets,
                     "also check every minigame's data file (a node's logic_path) in this data "
                     "folder (the game's is data): it is there, it reads, and it has time points")
        ->check(CLI::ExistingDirectory);
    command->footer(
        "Each problem is printed on its own line to standard error as\n"
        "  FILE:LINE:COLUMN: what is wrong (at /json/pointer)\n"
        "naming the story, scene and node involved (with --locales, also each locale key that\n"
        "a locale file lacks; with --manifest, each resource id the manifest lacks; with\n"
        "--assets, each minigame data file that is missing, does not read or has no notes).\n"
        "A dialog or question whose speaker is not among the node's characters is printed\n"
        "as a warning (FILE: warning: ... (at /json/pointer)) and leaves it valid.\n"
        "When the document is valid, one line per story is printed to standard output:\n"
        "  story ID: N scenes, N nodes, N links, N characters\n"
        "Exit codes: 0 valid; 1 not valid (or no stories); 2 bad command line or FILE cannot "
        "be opened.");
    // The pointers are copied into the function but read only when it runs. Reading them here
    // would give empty strings, as nothing has been parsed yet.
    return [file, locales, manifest, assets] {
        return RunValidate(*file, *locales, *manifest, *assets);
    };
}

// Registers the command while static objects are initialised; the value itself is not read here.
const bool registered = StoriesTool::RegisterCommand("validate", &AddValidate);

}  // namespace
