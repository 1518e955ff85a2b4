#pragma once

// stories autoplay: plays the real game headless along every branch of a story,
// in parallel processes of `stories play --auto --no-draw`, each run steered
// toward links no run took yet, until every link is taken or the runs are spent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/stories/autoplay/Coverage.h"
#include "apps/stories/lint/Findings.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool::Autoplay {

struct AutoplayOptions {
    std::filesystem::path tool;    // the `stories` executable the runs start
    std::filesystem::path assets;  // the game's data folder
    std::filesystem::path scheme;  // the story document ("" for the data folder's)
    std::string story;             // the story played
    std::string lang;              // "" for the system's
    std::size_t runs = 64;         // at most this many runs
    std::uint64_t seed = 0;        // run N plays by seed + N - 1 where nothing steers it
    int jobs = 1;                  // runs at once
    double runSeconds = 3600;      // game seconds a run may take before it counts as stuck
    double step = 1.0 / 60.0;      // the runs' frame length in game seconds
    std::filesystem::path work;    // the runs' data folders and transcripts (made, emptied)
    bool keepRuns = false;         // leave the runs' folders in `work`
};

// One process to start: its arguments (the program first) and where its
// standard error goes; standard input and output are /dev/null.
struct Process {
    std::vector<std::string> argv;
    std::filesystem::path errors;
};

// Starts `processes`, at most `jobs` at a time, with posix_spawn (no shell), and
// waits for all. Returns each one's exit code (128 + the signal for a process a
// signal ended, -1 for one that could not be started, with why in `problems`).
std::vector<int> RunProcesses(const std::vector<Process>& processes, int jobs,
                              std::vector<std::string>* problems = nullptr);

// The arguments of a run's `stories play`: the steering, the seed and the limits.
std::vector<std::string> PlayArguments(const AutoplayOptions& options, const Plan& plan,
                                       std::uint64_t seed, const std::filesystem::path& data,
                                       const std::filesystem::path& transcript);

class Autoplay {
public:
    // `graph` must be bound and outlive the autoplay.
    Autoplay(const Stories::Logic::Settings::Story& graph, AutoplayOptions options);

    // Plays batches of `jobs` runs until every link is taken, the runs are spent
    // or no link is left that a run was not made for. Throws std::runtime_error
    // when the work folder cannot be made or a run's transcript cannot be read.
    void Run(const std::function<void(const RunSummary&)>& onRun = {});

    const StoryLinks& Map() const { return _map; }
    const AutoplayOptions& Options() const { return _o; }
    const Coverage& Result() const { return _coverage; }

    // The report's findings about the document: errors logged, stuck runs, links
    // not taken, nodes not entered, the slowest nodes (to be placed).
    void Findings(Lint::FindingList& findings, std::size_t slowest = 5) const;

private:
    std::size_t NextTarget(std::vector<bool>& tried) const;

    StoryLinks _map;
    Coverage _coverage;
    AutoplayOptions _o;
};

// "R runs, nodes E/N (P%), links T/L (P%)".
std::string CoverageLine(const Autoplay& autoplay);

// The report as one JSON object: the story, the coverage, the findings (as lint
// writes them) and the runs.
std::string ReportJson(const Autoplay& autoplay, const std::vector<Lint::Finding>& findings);

// The report as one self-contained HTML page: the coverage, the graph coloured
// by it (`svg`, drawn by Graphviz, or else the `dot` text), the findings and the
// runs.
std::string ReportHtml(const Autoplay& autoplay, const std::vector<Lint::Finding>& findings,
                       const std::string& documentName, const std::string& svg,
                       const std::string& dot);

// "stories play --auto --seed S --pick N=K ...": how to play a run again.
std::string ReplayCommand(const AutoplayOptions& options, const RunSummary& run);

}  // namespace StoriesTool::Autoplay
