#pragma once

// stories autoplay: plays the real game headless along every branch of a story,
// in parallel processes of `stories play --auto --no-draw`, each run steered
// toward links no run took yet, until every link is taken or the runs are spent.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // Also bound the runs at once by the memory free now and then, against the
    // largest peak a run reached so far (the first run plays alone, so its peak
    // is known before the batches start).
    bool jobsWithinMemory = false;
    // The memory free for new processes in bytes; std::nullopt when unknown.
    std::function<std::optional<std::uint64_t>()> memoryAvailable;
    double runSeconds = 3600;    // game seconds a run may take before it counts as stuck
    double step = 1.0 / 60.0;    // the runs' frame length in game seconds
    std::filesystem::path work;  // the runs' data folders and transcripts (made, emptied)
    bool keepRuns = false;       // leave the runs' folders in `work`
};

// One process to start: its arguments (the program first) and where its
// standard error goes; standard input and output are /dev/null.
struct Process {
    std::vector<std::string> argv;
    std::filesystem::path errors;
};

// How a process ended.
struct ProcessEnd {
    int code = -1;                // as a shell gives it: 128 + the signal for a signal
    int signal = 0;               // the signal that ended it, 0 for an exit
    std::uint64_t peakBytes = 0;  // its peak resident memory
};

// Starts `processes`, at most `jobs` at a time, with posix_spawn (no shell), and
// waits for all. Returns how each one ended (code -1 for one that could not be
// started, with why in `problems`).
std::vector<ProcessEnd> RunProcessesMeasured(const std::vector<Process>& processes, int jobs,
                                             std::vector<std::string>* problems = nullptr);
// The same, only the exit codes.
std::vector<int> RunProcesses(const std::vector<Process>& processes, int jobs,
                              std::vector<std::string>* problems = nullptr);

// The runs at once that fit in `available` bytes when each may reach
// `runPeak` and half as much again: at least 1, at most `jobs`. Unbounded
// (`jobs`) while the peak is unknown (0).
int JobsWithinMemory(int jobs, std::uint64_t available, std::uint64_t runPeak);

// MemAvailable of a /proc/meminfo text, in bytes; std::nullopt when missing.
std::optional<std::uint64_t> MemoryAvailableIn(std::string_view meminfo);
// This machine's, read from /proc/meminfo.
std::optional<std::uint64_t> MemoryAvailable();

// Why a run that wrote no end line stopped, for the report: "killed by signal 9
// (out of memory?)" or "exit code 3".
std::string EndedWithout(const RunSummary& run);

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
    // The runs at once of the last batch, after the memory bound.
    int JobsUsed() const { return _jobsUsed; }
    // The largest peak resident memory of a run so far, in bytes.
    std::uint64_t RunPeak() const { return _runPeak; }

    // The report's findings about the document: errors logged, stuck runs, links
    // not taken, nodes not entered, the slowest nodes (to be placed).
    void Findings(Lint::FindingList& findings, std::size_t slowest = 5) const;

private:
    std::size_t NextTarget(std::vector<bool>& tried) const;

    StoryLinks _map;
    Coverage _coverage;
    AutoplayOptions _o;
    int _jobsUsed = 1;
    std::uint64_t _runPeak = 0;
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
