// stories lint: everything validate reports, and what an author would otherwise
// learn only by playing, each finding with its severity and place.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "apps/stories/lint/GameData.h"
#include "apps/stories/lint/StoryLint.h"
#include "commands.h"

namespace {

using namespace StoriesTool::Lint;

// Runs the lint checks over one document and prints the findings as text lines or as one JSON
// object. AddLint binds the options and returns the runner; RunLint picks the document, has
// LintFile fill a FindingList, then formats the list and derives the exit code from it. The data
// folder is used even when --scheme names another document, since the checks compare the document
// with that folder's files.
struct LintOptions {
    std::string assets = STORIES_ASSETS_DIR;
    std::string scheme;
    std::string format = "text";
};

int RunLint(const LintOptions& options) {
    const std::filesystem::path assets = options.assets;
    const std::string file =
        options.scheme.empty() ? DefaultStoryDocument(assets).string() : options.scheme;
    FindingList findings;
    // A false result means the document could not be opened, which is a usage error. Problems
    // inside the document come back as findings instead.
    if (!LintFile(file, LintData::InAssets(assets), findings)) {
        std::cerr << "stories lint: " << StoriesTool::CannotOpen(file) << "\n";
        return StoriesTool::kExitUsage;
    }
    // Counted before the output is chosen, because both formats share the exit code that rests on
    // it.
    const std::size_t errors = findings.Count(Severity::Error);
    // JSON output is the object and nothing else, so that a program can parse all of standard
    // output; the closing count line belongs to the text format.
    if (options.format == "json") {
        std::cout << FormatJson(findings.Findings()) << "\n";
    } else {
        for (const Finding& finding : findings.Findings()) {
            std::cout << FormatText(finding) << "\n";
        }
        // Printed even when there are no findings, so a clean run still says which document was
        // checked.
        std::cout << file << ": "
                  << FormatCounts(errors, findings.Count(Severity::Warning),
                                  findings.Count(Severity::Note))
                  << "\n";
    }
    // Warnings and notes do not fail the run: three warnings and no error give kExitOk, while a
    // single error gives kExitFailed.
    return errors == 0 ? StoriesTool::kExitOk : StoriesTool::kExitFailed;
}

StoriesTool::CommandRunner AddLint(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "lint",
        "Check a story document as validate does, and for what playing would show: unreachable "
        "nodes, dead ends, links that do not fit their node, missing texts, sounds, resources "
        "and minigame data, {name} before a name is asked, unknown fades");
    // Must outlive this function, since the parser writes to the fields later; the runner's copy
    // of the pointer sees to that.
    auto options = std::make_shared<LintOptions>();
    command
        ->add_option("--assets", options->assets,
                     "the game's data folder (default: the bundled data): its locale files, "
                     "resource and audio manifests and minigame data files are checked against")
        ->check(CLI::ExistingDirectory);
    command->add_option("--scheme", options->scheme,
                        "the story document (default: the one the data folder's configuration "
                        "names)");
    command->add_option("--format", options->format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->footer(
        "Each finding is one line on standard output:\n"
        "  FILE:LINE:COLUMN: SEVERITY: story \"S\", scene \"A\", node \"N\": what is wrong (at "
        "/json/pointer)\n"
        "with SEVERITY error, warning or note, and a last line counting them. --format json "
        "writes\none object: {\"findings\": [{\"severity\", \"check\", \"file\", \"line\", "
        "\"column\", \"pointer\",\n\"story\", \"scene\", \"node\", \"message\"}], \"errors\", "
        "\"warnings\", \"notes\"}.\n"
        "Exit codes: 0 no errors (warnings and notes allowed); 1 errors; 2 bad command line or "
        "the\ndocument cannot be opened.");
    return [options] { return RunLint(*options); };
}

const bool registered = StoriesTool::RegisterCommand("lint", &AddLint);

}  // namespace
