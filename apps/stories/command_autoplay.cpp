// stories autoplay: plays the real game headless along every branch of a story,
// in parallel runs, until every link is taken or the runs are spent; reports the
// coverage, every error logged, every run stuck and the slowest nodes.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "apps/stories/autoplay/Autoplay.h"
#include "apps/stories/lint/GameData.h"
#include "apps/stories/lint/StoryGraph.h"
#include "commands.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"

namespace {

namespace fs = std::filesystem;
using namespace StoriesTool::Autoplay;
using namespace StoriesTool::Lint;

// The values given here are the defaults that stand when an option is absent from the command
// line. An empty string means "not given", and RunAutoplay chooses the fallback.
struct AutoplayCommandOptions {
    std::string assets;  // "" for the bundled data
    std::string scheme;
    std::string story;
    std::string lang;
    std::size_t runs = 64;
    std::uint64_t seed = 0;
    // 0 means "not given" and cannot be typed, as --jobs accepts 1 to 256. It selects the number
    // of cores and lets memory lower it.
    int jobs = 0;
    double runSeconds = 3600;
    // With the default limit of 3600 game seconds this allows a run 3600 * 60 = 216000 frames; a
    // step of 0.1 makes that 36000.
    double step = 1.0 / 60.0;
    double minCoverage = 0;
    std::string format = "text";
    std::string html;
    std::string work;
    bool keep = false;
};

// Prints the message and hands back the exit code, so that a caller can report and leave in one
// statement. Failures while running and while writing the page go through it too.
int Usage(const std::string& text) {
    std::cerr << "stories autoplay: " << text << "\n";
    return StoriesTool::kExitUsage;
}

// Opens the story, plays the runs, turns what they saw into findings, then writes the HTML page if
// asked and the report on standard output. Progress goes to standard error throughout, which keeps
// the JSON output parseable.
int RunAutoplay(const AutoplayCommandOptions& o) {
    // The fallback applies to this local path only; the runs are given the option as typed, even
    // when it is empty.
    const fs::path assets = o.assets.empty() ? fs::path(STORIES_ASSETS_DIR) : fs::path(o.assets);
    const std::string file = o.scheme.empty() ? DefaultStoryDocument(assets).string() : o.scheme;
    // The story a new player plays when none is asked for: the configuration's,
    // or the document's first.
    OpenedStory opened;
    // A code other than 0 ends the command; OpenStory was given std::cerr for its messages. The
    // references taken below point into opened, so it has to outlive the autoplay and the report.
    if (int code = OpenStory(file, o.story, DefaultStoryOf(assets), opened, std::cerr)) {
        return code;
    }
    auto& document = opened.document;
    auto& settings = opened.settings;
    auto* story = opened.story;
    const std::string& storyId = opened.id;
    auto& graph = story->StoryRecord().Graph();

    AutoplayOptions options;
    std::error_code ec;
    // On Linux this link names the running program, which is started again for the runs. Passing
    // ec makes a failure return here instead of throwing.
    options.tool = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return Usage("cannot find the tool's own program to start the runs: " + ec.message());
    }
    // The runs start in this folder: the paths as the author gave them, which
    // also play a run again as the report says.
    options.assets = o.assets;
    options.scheme = o.scheme;
    // The resolved id is used rather than the option, so the runs and the replay commands name the
    // story even when the default was taken.
    options.story = storyId;
    options.lang = o.lang;
    options.runs = o.runs;
    options.seed = o.seed;
    // hardware_concurrency may return 0 when the number of cores is unknown; max turns that into
    // one run at a time.
    options.jobs =
        o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Runs a machine cannot hold at once would be ended by its out-of-memory
    // killer; the runs the author asked for are theirs to size.
    options.jobsWithinMemory = o.jobs <= 0;
    options.runSeconds = o.runSeconds;
    options.step = o.step;
    options.keepRuns = o.keep;
    // Only a folder chosen here is deleted later; one given with --work stays. The process id in
    // the name keeps two autoplays running at the same time apart.
    const bool ownWork = o.work.empty();
    options.work =
        ownWork ? fs::temp_directory_path(ec) / ("stories_autoplay_" + std::to_string(::getpid()))
                : fs::path(o.work);

    Autoplay autoplay(graph, options);
    try {
        int jobsShown = options.jobs;
        // The callback receives a run's summary while Run is still going on, and reads the peak
        // memory from the same autoplay object.
        autoplay.Run([&](const RunSummary& run) {
            const std::string end = run.end == "none" ? EndedWithout(run) : run.end;
            std::cerr << "run " << run.number << ": " << end << " after " << run.nodesEntered
                      << " nodes, at \"" << run.lastNode << "\""
                      << (run.errors ? ", with errors" : "") << "\n";
            // The first run's peak is the measure for the others, so the notice can only come with
            // run 1, and only when --jobs was not given. By the help text of --jobs, 6144 MB
            // available and a peak of 1024 MB allow 6144 / 1536 = 4 runs. This block only tells
            // the user; it sets no limit itself.
            if (run.number == 1 && options.jobsWithinMemory) {
                // When the available memory cannot be read, the largest value stands in for it, so
                // that memory does not lower the number.
                const int jobs = JobsWithinMemory(
                    options.jobs, MemoryAvailable().value_or(UINT64_MAX), autoplay.RunPeak());
                if (jobs < jobsShown) {
                    jobsShown = jobs;
                    std::cerr << "autoplay: " << jobs << " runs at once, not " << options.jobs
                              << ": a run reached " << autoplay.RunPeak() / (1024 * 1024)
                              << " MB and the memory available holds no more\n";
                }
            }
        });
    } catch (const std::runtime_error& e) {
        // The return below skips the normal clean-up, so the folder is removed here as well. A
        // failed removal lands in ec and does not replace the error being reported.
        if (ownWork && !o.keep) {
            fs::remove_all(options.work, ec);
        }
        return Usage(e.what());
    }
    // By default the transcripts are gone after this, so everything further down must work from
    // what autoplay holds in memory.
    if (ownWork && !o.keep) {
        fs::remove_all(options.work, ec);
    }

    FindingList findings;
    autoplay.Findings(findings);
    // Gives the findings their positions in the document, so it must come before anything prints
    // them. The text is handed over as a function that restores the document before reading it;
    // the view it returns must refer to memory the document keeps, not to the local variable.
    findings.Place(
        settings.get(),
        [&]() -> std::string_view {
            document->Restore();
            auto text = document->Text();
            return {text.data(), text.size()};
        },
        file);
    const std::size_t errors = findings.Count(Severity::Error);
    const auto& result = autoplay.Result();
    // A story without links counts as fully covered, which also avoids dividing by zero. 45 links
    // taken of 60 give 75.
    const double linkShare = autoplay.Map().Links().empty()
                                 ? 100.0
                                 : 100.0 * static_cast<double>(result.TakenCount()) /
                                       static_cast<double>(autoplay.Map().Links().size());
    // The small margin keeps a rounding error from failing a share that equals the minimum. With
    // --min-coverage 75, 45 of 60 links pass and 44 of 60, about 73.3, fall short.
    const bool coverageShort = linkShare + 1e-9 < o.minCoverage;

    // The page is written before the report is printed, so a page that cannot be written ends the
    // command with nothing on standard output.
    if (!o.html.empty()) {
        GraphOptions graphOptions;
        graphOptions.saveFlags = SaveFlagsOf(assets);
        // Any language but "ru", including none given, labels the graph from the English file.
        const auto localeFile = assets / "Locales" / (o.lang == "ru" ? "Ru.json" : "En.json");
        if (auto text = Engine::ReadFile(localeFile)) {
            try {
                graphOptions.texts =
                    Stories::Localization::ReadLocaleFile(*text, localeFile.string());
            } catch (const Engine::JsonError&) {
                // Answers are labelled by their keys; lint names the file's fault.
            }
        }
        // graphOptions keeps pointers to these two, so they must be named variables that live
        // until StoryDot has returned.
        const auto entered = result.Entered();
        const auto taken = result.TakenByNode();
        graphOptions.enteredNodes = &entered;
        graphOptions.takenLinks = &taken;
        const std::string dot = StoryDot(*story, graphOptions);
        // Stays empty when dot is not found or draws nothing, which makes ReportHtml fall back to
        // the dot text.
        std::string svg;
        if (FindOnPath("dot")) {
            const fs::path picture =
                fs::temp_directory_path(ec) /
                ("stories_autoplay_" + std::to_string(::getpid()) + "_graph.svg");
            // An empty result is taken as success here; only then is the file read.
            if (DrawWithGraphviz(dot, "svg", picture).empty()) {
                svg = Engine::ReadFile(picture).value_or(std::string());
            }
            // The picture is already copied into svg, so the temporary file goes whether or not
            // the drawing worked.
            fs::remove(picture, ec);
        }
        try {
            Engine::WriteFileAtomically(o.html,
                                        ReportHtml(autoplay, findings.Findings(), file, svg, dot));
        } catch (const std::exception& e) {
            return Usage(e.what());
        }
    }

    // In this format a coverage shortfall gets no message of its own and shows in the exit code.
    if (o.format == "json") {
        std::cout << ReportJson(autoplay, findings.Findings()) << "\n";
    } else {
        for (const Finding& finding : findings.Findings()) {
            std::cout << FormatText(finding) << "\n";
        }
        std::cout << file << ": story \"" << storyId << "\": " << CoverageLine(autoplay) << "; "
                  << FormatCounts(errors, findings.Count(Severity::Warning),
                                  findings.Count(Severity::Note))
                  << "\n";
        if (coverageShort) {
            std::cout << file << ": links taken fall short of --min-coverage " << o.minCoverage
                      << "%\n";
        }
    }
    // Warnings and notes do not fail the command. A link that was not taken therefore matters to
    // the exit code only through --min-coverage, unless an error was found as well.
    return errors == 0 && !coverageShort ? StoriesTool::kExitOk : StoriesTool::kExitFailed;
}

// CLI11 keeps references to the option fields and fills them when it parses, after this function
// has returned. The options therefore live in a shared pointer, not on the stack.
StoriesTool::CommandRunner AddAutoplay(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "autoplay",
        "Play a story headless along every branch, in parallel runs, until every link is taken: "
        "node and link coverage, errors logged, stuck runs, the slowest nodes");
    auto o = std::make_shared<AutoplayCommandOptions>();
    command->add_option("--assets", o->assets, "the game's data folder (default: the bundled data)")
        ->check(CLI::ExistingDirectory);
    command->add_option("--scheme", o->scheme,
                        "the story document (default: the one the data folder's configuration "
                        "names)");
    command->add_option("--story", o->story,
                        "the story to play (default: the configuration's default story)");
    command
        ->add_option("--lang", o->lang,
                     "the language of the runs: en or ru (default: the system's)")
        ->check(CLI::IsMember({"en", "ru"}));
    command->add_option("--runs", o->runs, "at most this many runs (default 64)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
    // With --seed 10, run 3 plays by 10 + 3 - 1 = 12.
    command->add_option("--seed", o->seed,
                        "the seed of the first run's own picks; run N plays by seed + N - 1 "
                        "(default 0)");
    command
        ->add_option("--jobs", o->jobs,
                     "runs at once (default: the number of cores, and no more than the "
                     "memory available holds: MemAvailable over the first run's peak and "
                     "half as much again)")
        ->check(CLI::Range(1, 256));
    command
        ->add_option("--run-seconds", o->runSeconds,
                     "game seconds a run may take before it counts as stuck (default 3600)")
        ->check(CLI::Range(1.0, 1e7));
    command
        ->add_option("--step", o->step,
                     "the runs' frame length in game seconds (default 1/60; 0.1 plays a long "
                     "story faster)")
        ->check(CLI::Range(0.001, 1.0));
    command
        ->add_option("--min-coverage", o->minCoverage,
                     "fail (exit 1) when fewer than this percentage of the links are taken "
                     "(default 0)")
        ->check(CLI::Range(0.0, 100.0));
    command->add_option("--format", o->format, "text (default) or json")
        ->check(CLI::IsMember({"text", "json"}));
    command->add_option("--html", o->html,
                        "also write the report as one HTML page, with the graph coloured by "
                        "coverage (drawn by Graphviz when it is installed)");
    command->add_option("--work", o->work,
                        "the folder of the runs' data and transcripts (default: a new one in "
                        "the system's temporary folder, removed at the end)");
    command->add_flag("--keep-runs", o->keep, "leave each run's data folder and transcript");
    command->footer(
        "Each run is `stories play --auto --no-draw` with a fresh data folder, steered by --pick "
        "and --hold\ntoward links no run took yet. Findings are lines as lint writes them: "
        "autoplay-error (an error\nlogged), autoplay-stuck (a run stopped: nothing changed for a "
        "minute of game time, or it ran out\nof --run-seconds, or a signal killed it), "
        "link-not-taken, node-not-entered "
        "(warnings), slow-node (notes); then one line\nwith the coverage and the counts. "
        "--format json writes one object.\n"
        "Exit codes: 0 no error; 1 an error logged, a run stuck, the document does not bind, or "
        "the\ncoverage under --min-coverage; 2 bad command line, or a file that cannot be opened "
        "or written.");
    // Capturing the pointer by value keeps the options alive until the command runs, when the
    // parsed values are in place.
    return [o] { return RunAutoplay(*o); };
}

// The initializer registers the command as a side effect before the tool looks it up; the variable
// is there to make it run. The object file must be linked in whole, as nothing refers to it by
// name.
const bool registered = StoriesTool::RegisterCommand("autoplay", &AddAutoplay);

}  // namespace
