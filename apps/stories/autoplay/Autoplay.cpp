/*
 * Plays a story again and again in child processes and gathers which nodes and links of its graph
 * the runs cover. Run aims each run at a link not yet taken, turns the plan into a command line,
 * starts a batch of processes and adds their transcripts to the coverage, from which the next
 * batch is planned. The peak memory measured in finished runs also decides how many start at once.
 * Findings and CoverageLine only read what was collected, so they have something to tell once Run
 * has been called.
 */
#include "apps/stories/autoplay/Autoplay.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "platform/core/Files.h"

// POSIX leaves this for the program to declare. Start passes it on, so a child gets the same
// environment as this process.
extern char** environ;

namespace StoriesTool::Autoplay {

namespace fs = std::filesystem;

// --- processes --------------------------------------------------------------------------

namespace {

// How a finished child ended, its exit code as a shell would give it.
ProcessEnd EndOf(int status, const rusage& usage) {
    ProcessEnd end;
    if (WIFEXITED(status)) {
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
        // SIGKILL, which is 9, gives 137. A child may also exit with 137 by itself, so the signal
        // is kept beside the code to tell the two apart.
        end.code = 128 + end.signal;
    }
    // Linux gives the peak in kilobytes.
    end.peakBytes = static_cast<std::uint64_t>(std::max(0L, usage.ru_maxrss)) * 1024;
    return end;
}

// Gives the child's pid, or -1 with the reason in `problem`. The arguments must not be empty,
// which the caller checks. The first one is used as a path as it stands: posix_spawn, unlike
// posix_spawnp, does not search PATH.
pid_t Start(const Process& process, std::string& problem) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Standard error is the one stream that can be kept; Run reads it back when a child refuses to
    // start playing.
    const std::string errors = process.errors.empty() ? "/dev/null" : process.errors.string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : process.argv) {
        // The interface wants pointers to non-const characters. They point into the strings of
        // `process`, which therefore must stay unchanged until the spawn call returns.
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, process.argv[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so strerror gets the result and not errno.
    if (spawned != 0) {
        problem = "cannot start " + process.argv[0] + ": " + std::strerror(spawned);
        return -1;
    }
    return pid;
}

// The stream's default of six significant digits applies: 600 prints as "600", and a sixtieth as
// "0.0166667".
std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Rounded down to a tenth, so that 100% appears only when nothing is left out: 1999 of 2000 gives
// 99.9%, where rounding to nearest would claim 100%. An empty whole counts as covered and avoids a
// division by zero.
std::string Percent(std::size_t part, std::size_t whole) {
    if (whole == 0) {
        return "100%";
    }
    const double p =
        std::floor(1000.0 * static_cast<double>(part) / static_cast<double>(whole)) / 10;
    return Number(p) + "%";
}

}  // namespace

// Keeps up to `jobs` children going and starts the next as soon as one ends. The results stand in
// the order of `processes`, whatever order the children finish in. One that could not start leaves
// its entry as constructed and adds a line to `problems`, when the caller gave a list.
std::vector<ProcessEnd> RunProcessesMeasured(const std::vector<Process>& processes, int jobs,
                                             std::vector<std::string>* problems) {
    std::vector<ProcessEnd> ends(processes.size());
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    const std::size_t most = static_cast<std::size_t>(std::max(1, jobs));
    while (next < processes.size() || !running.empty()) {
        while (next < processes.size() && running.size() < most) {
            std::string problem;
            const pid_t pid = processes[next].argv.empty() ? -1 : Start(processes[next], problem);
            if (pid < 0) {
                if (problems) {
                    problems->push_back(problem.empty() ? "a process without arguments" : problem);
                }
            } else {
                running.emplace(pid, next);
            }
            ++next;
        }
        // Nothing is running only when the remaining starts all failed. By then `next` has reached
        // the end, so the outer condition stops the loop; waiting here would find no child.
        if (running.empty()) {
            continue;
        }
        int status = 0;
        rusage usage{};
        // Waits for whichever child of this process ends first. wait4 rather than waitpid, because
        // it also gives that one child's resource usage.
        const pid_t done = ::wait4(-1, &status, 0, &usage);
        if (done < 0) {
            // A signal interrupted the wait and no child was collected, so the wait is simply
            // repeated.
            if (errno == EINTR) {
                continue;
            }
            break;  // no child left to wait for
        }
        auto it = running.find(done);
        // A pid that was not started here is passed over and changes no result.
        if (it != running.end()) {
            ends[it->second] = EndOf(status, usage);
            running.erase(it);
        }
    }
    return ends;
}

std::vector<int> RunProcesses(const std::vector<Process>& processes, int jobs,
                              std::vector<std::string>* problems) {
    std::vector<int> codes;
    for (const auto& end : RunProcessesMeasured(processes, jobs, problems)) {
        codes.push_back(end.code);
    }
    return codes;
}

// Counts each run at one and a half times the largest peak seen, as room for a bigger one. With 8
// GiB available and a peak of 1 GiB, 5 runs fit: asked for 8 jobs it gives 5, asked for 4 it gives
// 4. With less than one run's share it still gives 1, so that the work goes on. A peak of 0 means
// nothing was measured, and the number asked for stands.
int JobsWithinMemory(int jobs, std::uint64_t available, std::uint64_t runPeak) {
    jobs = std::max(1, jobs);
    if (runPeak == 0) {
        return jobs;
    }
    const std::uint64_t each = runPeak + runPeak / 2;
    const std::uint64_t fit = available / each;
    return static_cast<int>(std::clamp<std::uint64_t>(fit, 1, static_cast<std::uint64_t>(jobs)));
}

std::optional<std::uint64_t> MemoryAvailableIn(std::string_view meminfo) {
    // "MemAvailable:   12345678 kB"
    constexpr std::string_view key = "MemAvailable:";
    std::size_t at = 0;
    while (at < meminfo.size()) {
        // The last line may have no newline; find then gives npos, which min brings down to the
        // end of the text.
        const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key) {
            continue;
        }
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        std::uint64_t kilobytes = 0;
        std::size_t digits = 0;
        // At most 15 digits are read, which keeps both the sum and the multiplication by 1024
        // below the limit of 64 bits: 10^15 times 1024 is about 10^18, and the limit is about 1.8
        // times 10^19.
        for (; digits < line.size() && digits < 15 &&
               std::isdigit(static_cast<unsigned char>(line[digits]));
             ++digits) {
            kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(line[digits] - '0');
        }
        // The key without a number after it counts as unknown, not as zero memory, which would cut
        // the jobs to one.
        if (digits == 0) {
            return std::nullopt;
        }
        return kilobytes * 1024;
    }
    return std::nullopt;
}

// Where the file cannot be read there is no answer, and Run then keeps the number of jobs it had.
std::optional<std::uint64_t> MemoryAvailable() {
    const auto text = Engine::ReadFile("/proc/meminfo");
    if (!text || text->size() > (1u << 20)) {
        return std::nullopt;
    }
    return MemoryAvailableIn(*text);
}

std::string EndedWithout(const RunSummary& run) {
    // The signal is looked at first because a killed child also has an exit code, the one EndOf
    // derived from it.
    if (run.signal != 0) {
        std::string text = "killed by signal " + std::to_string(run.signal);
        // The kernel's out-of-memory killer sends SIGKILL.
        if (run.signal == SIGKILL) {
            text += " (out of memory?)";
        }
        return text;
    }
    return "exit code " + std::to_string(run.exitCode);
}

// Builds the command line both for the real runs and for the one shown in a finding, so the two
// cannot drift apart. Options left empty are not passed on. The frame limit is the game time
// divided by the step, rounded up: 100 s at a step of 0.3 s gives 334 frames.
std::vector<std::string> PlayArguments(const AutoplayOptions& o, const Plan& plan,
                                       std::uint64_t seed, const fs::path& data,
                                       const fs::path& transcript) {
    std::vector<std::string> args = {o.tool.string(), "play", "--auto", "--no-draw"};
    auto add = [&](std::string key, std::string value) {
        args.push_back(std::move(key));
        args.push_back(std::move(value));
    };
    if (!o.assets.empty()) {
        add("--assets", o.assets.string());
    }
    if (!o.scheme.empty()) {
        add("--scheme", o.scheme.string());
    }
    if (!o.story.empty()) {
        add("--story", o.story);
    }
    if (!o.lang.empty()) {
        add("--lang", o.lang);
    }
    add("--seed", std::to_string(seed));
    // The default step is left out because Number would shorten it to 0.0166667, and the run would
    // then play on a slightly different clock.
    const bool defaultStep = std::abs(o.step - 1.0 / 60.0) < 1e-12;
    if (!defaultStep) {
        add("--step", Number(o.step));
    }
    // The run's game-time bound, in frames.
    add("--max-frames",
        std::to_string(static_cast<std::int64_t>(std::ceil(o.runSeconds / o.step))));
    if (!data.empty()) {
        add("--data", data.string());
    }
    if (!transcript.empty()) {
        add("--transcript", transcript.string());
    }
    for (const auto& [node, answer] : plan.picks) {
        add("--pick", node + "=" + std::to_string(answer));
    }
    for (const auto& node : plan.holds) {
        add("--hold", node);
    }
    return args;
}

// The command a person can paste into a shell to see a run again, with its seed, picks and holds.
// The paths of the data folder and the transcript are left empty, so neither option appears.
std::string ReplayCommand(const AutoplayOptions& o, const RunSummary& run) {
    AutoplayOptions shown = o;
    shown.tool = "stories";
    auto args = PlayArguments(shown, run.plan, run.seed, {}, {});
    std::string text;
    for (const auto& a : args) {
        // An empty argument needs quotes as well, or the shell would drop it.
        bool plain = !a.empty();
        for (char c : a) {
            if (!(std::isalnum(static_cast<unsigned char>(c)) ||
                  std::strchr("-_=./:,+", c) != nullptr)) {
                plain = false;
            }
        }
        std::string quoted = a;
        if (!plain) {
            quoted = "'";
            for (char c : a) {
                // A single quote cannot stand inside single quotes, so it closes them, adds an
                // escaped one and opens them again: it's becomes 'it'\''s'.
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            }
            quoted += "'";
        }
        text += (text.empty() ? "" : " ") + quoted;
    }
    return text;
}

// --- the runs ---------------------------------------------------------------------------

Autoplay::Autoplay(const Stories::Logic::Settings::Story& graph, AutoplayOptions options)
    : _map(graph), _coverage(_map), _o(std::move(options)) {}

// Gives the first link, in the map's order, that no run has taken or been aimed at, that leads to
// an existing node and whose own node can be reached; kNone when none is left. Marking it here,
// before the outcome is known, means that no link is aimed at twice, so a link that never fires
// cannot keep Run going.
std::size_t Autoplay::NextTarget(std::vector<bool>& tried) const {
    const auto& taken = _coverage.Taken();
    for (std::size_t l = 0; l < _map.Links().size(); ++l) {
        const auto& link = _map.Links()[l];
        if (!taken[l] && !tried[l] && link.to != kNone && _map.Reached(link.from)) {
            tried[l] = true;
            return l;
        }
    }
    return kNone;
}

// Calls `onRun` once for each run, in the order of their numbers. Throws std::runtime_error when
// the work folder cannot be made, a process cannot be started or a run refuses its command line or
// files.
void Autoplay::Run(const std::function<void(const RunSummary&)>& onRun) {
    std::error_code ec;
    fs::create_directories(_o.work, ec);
    // The folder itself is tested rather than the error code, so one that already exists will do.
    if (!fs::is_directory(_o.work, ec)) {
        throw std::runtime_error("cannot make the folder of the runs " + _o.work.string());
    }
    std::vector<bool> tried(_map.Links().size(), false);
    std::size_t done = 0;
    bool first = true;
    _jobsUsed = std::max(1, _o.jobs);
    while (done < _o.runs) {
        // Before the first run there is no peak to reckon with. Afterwards the memory is asked for
        // again ahead of each batch, since other programs may have taken or freed some. With no
        // answer the last number of jobs stays.
        if (!first && _o.jobsWithinMemory) {
            const auto available = _o.memoryAvailable ? _o.memoryAvailable() : MemoryAvailable();
            if (available) {
                _jobsUsed = JobsWithinMemory(_o.jobs, *available, _runPeak);
            }
        }
        // A batch: each run made for another link not yet taken.
        std::vector<Plan> plans;
        // The first run alone: steered toward every link at once, it mostly
        // leaves few for the runs of the batches after it to aim at.
        const std::size_t batch =
            first ? 1 : std::min<std::size_t>(static_cast<std::size_t>(_jobsUsed), _o.runs - done);
        for (std::size_t i = 0; i < batch; ++i) {
            const std::size_t target = NextTarget(tried);
            // The very first run goes ahead even without a target, so a story with no link to aim
            // at is still played once.
            if (target == kNone && !(first && i == 0)) {
                break;  // every link is taken or was aimed at
            }
            // The plans of one batch see the same coverage, as none of its runs has been played
            // yet; they differ by the target and by `i`.
            plans.push_back(MakePlan(_map, target, _coverage.Taken(), i));
        }
        first = false;
        if (plans.empty()) {
            break;
        }
        std::vector<Process> processes;
        std::vector<fs::path> transcripts;
        std::vector<fs::path> folders;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            // Runs are numbered from 1 across all batches, and the seed follows the number: with a
            // base seed of 7, run 3 plays with 9.
            const std::size_t number = done + i + 1;
            const fs::path folder = _o.work / ("run_" + std::to_string(number));
            // Cleared first, so that saved data or a transcript left in a folder of the same name
            // is not taken for this run's.
            fs::remove_all(folder, ec);
            fs::create_directories(folder / "data", ec);
            folders.push_back(folder);
            transcripts.push_back(folder / "transcript.jsonl");
            processes.push_back({PlayArguments(_o, plans[i], _o.seed + number - 1, folder / "data",
                                               transcripts.back()),
                                 folder / "stderr.txt"});
        }
        std::vector<std::string> problems;
        const auto ends = RunProcessesMeasured(processes, _jobsUsed, &problems);
        // Checked after the whole batch has ended. A single process that could not start ends
        // everything, and the batch's other runs are not added.
        if (!problems.empty()) {
            throw std::runtime_error(problems.front());
        }
        for (std::size_t i = 0; i < plans.size(); ++i) {
            RunSummary summary;
            summary.number = done + i + 1;
            summary.seed = _o.seed + summary.number - 1;
            summary.plan = plans[i];
            summary.exitCode = ends[i].code;
            summary.signal = ends[i].signal;
            summary.peakBytes = ends[i].peakBytes;
            // Only ever grows: the estimate for later batches follows the hungriest run so far,
            // not the average.
            _runPeak = std::max(_runPeak, ends[i].peakBytes);
            std::ifstream in(transcripts[i], std::ios::binary);
            RunRecord record;
            if (in) {
                // Without a transcript the record stays empty, and so does its end. The run still
                // counts, with its exit code or signal to explain it.
                record = ReadTranscript(in, transcripts[i].string());
            }
            // All three conditions are needed. A run killed by a signal, or one that ended with
            // another code, is a result to report and is added to the coverage below.
            if (record.end.empty() && ends[i].signal == 0 && ends[i].code == 2) {
                // The run refused its command line or its files: nothing was played.
                std::ifstream errors(folders[i] / "stderr.txt");
                std::stringstream text;
                text << errors.rdbuf();
                throw std::runtime_error("a run could not start: " + text.str());
            }
            _coverage.Add(summary, record);
            if (onRun) {
                // Passes the coverage's own entry rather than `summary`, in which the end and the
                // last node are not filled in here.
                onRun(_coverage.Runs().back());
            }
            // Done after the callback, which can therefore still read the run's files.
            if (!_o.keepRuns) {
                fs::remove_all(folders[i], ec);
            }
        }
        done += plans.size();
        // Stops before the runs are used up when no link is left to take. Otherwise the loop ends
        // when NextTarget has nothing more to aim at and the batch stays empty.
        if (_coverage.TakenCount() == _map.Links().size()) {
            break;
        }
    }
}

// --- the report -------------------------------------------------------------------------

void Autoplay::Findings(Lint::FindingList& findings, std::size_t slowest) const {
    using Lint::Severity;
    const std::string story = _o.story;
    // Needs a real index into the map. Where Find may give kNone, the callers below test for it
    // first and name only the story.
    auto at = [&](std::size_t node) {
        return "story \"" + story + "\", scene \"" + _map.SceneId(node) + "\", node \"" +
               _map.NodeId(node) + "\": ";
    };
    for (const auto& error : _coverage.Errors()) {
        const std::size_t n = _map.Find(error.node);
        std::string message = (n == kNone ? "story \"" + story + "\": " : at(n)) +
                              "an error was logged: " + error.message + " (run " +
                              std::to_string(error.firstRun);
        if (error.count > 1) {
            message += ", " + std::to_string(error.count) + " times in all";
        }
        message += ")";
        findings.Add(Severity::Error, "autoplay-error", message,
                     n == kNone ? "/stories/" + story : _map.Pointer(n));
    }
    // Stuck runs, one finding for each node and way of getting stuck.
    struct Stuck {
        std::vector<const RunSummary*> runs;
        bool held = false;
    };
    std::map<std::pair<std::string, std::string>, Stuck> stuck;
    // Keeps the keys as they were first met, so that the findings follow the runs and not the
    // alphabetical order of the map.
    std::vector<std::pair<std::string, std::string>> order;
    for (const auto& run : _coverage.Runs()) {
        if (!Coverage::Failed(run)) {
            continue;
        }
        const std::size_t n = _map.Find(run.lastNode);
        // Held still for a link that waits, where a tap or the node's window
        // would have gone on: that link never fires, but a player goes on.
        bool held = false;
        // Needs a run that ended as stuck, at a node its plan held still, with at least one link
        // there that no steering can take.
        if (n != kNone && run.end == "stuck" && run.plan.holds.count(run.lastNode) > 0) {
            for (std::size_t l : _map.LinksOf(n)) {
                held = held || _map.Links()[l].steer == Steer::None;
            }
        }
        // The suffix keeps held runs apart from others stuck at the same node, because the two are
        // reported with different severities.
        auto key = std::make_pair(run.lastNode, run.end + (held ? "/held" : ""));
        auto [it, added] = stuck.try_emplace(key);
        if (added) {
            order.push_back(key);
        }
        // These pointers lead into the coverage's list of runs, which does not change while this
        // method works.
        it->second.runs.push_back(&run);
        it->second.held = held;
    }
    for (const auto& key : order) {
        const Stuck& group = stuck.at(key);
        // The first run speaks for the group: its end is part of the key, so the others ended the
        // same way, and its command is the one given for replay.
        const RunSummary& run = *group.runs.front();
        const std::size_t n = _map.Find(run.lastNode);
        std::string why;
        // The minute is kStuckSeconds of the headless player written out in words, so the two have
        // to change together.
        if (run.end == "stuck") {
            why = "nothing changed for a minute of game time";
        } else if (run.end == "frames") {
            why = "the run took more than its " + Number(_o.runSeconds) + " s of game time";
        } else if (run.end == "startup") {
            why = "the game's start-up failed";
        } else {
            why = "the run ended without an end line: " + EndedWithout(run);
        }
        // Lists every run of the group, as in "runs 2, 5, 9", so that repeated failures make one
        // finding.
        std::string runs = group.runs.size() == 1 ? "run " : "runs ";
        for (std::size_t i = 0; i < group.runs.size(); ++i) {
            runs += (i ? ", " : "") + std::to_string(group.runs[i]->number);
        }
        std::string message = (n == kNone ? "story \"" + story + "\": " : at(n)) + runs + " got " +
                              "stuck here: " + why;
        if (group.held) {
            message += ", while tapping nothing to take a link that waits: that link never fires";
        }
        message +=
            "; to play run " + std::to_string(run.number) + " again: " + ReplayCommand(_o, run);
        // A held run is only a warning, since a player who taps would go on from there. Other
        // failures are errors.
        findings.Add(group.held ? Severity::Warning : Severity::Error, "autoplay-stuck", message,
                     n == kNone ? "/stories/" + story : _map.Pointer(n));
    }
    const auto& taken = _coverage.Taken();
    for (std::size_t l = 0; l < _map.Links().size(); ++l) {
        if (taken[l]) {
            continue;
        }
        const auto& link = _map.Links()[l];
        std::string to =
            link.to == kNone ? std::string("a missing node") : "\"" + _map.NodeId(link.to) + "\"";
        std::string why;
        // The reasons go from the broadest to the narrowest: the graph has no path to the node,
        // the runs never came to it, or they came and left by other links. The first that holds is
        // given.
        if (!_map.Reached(link.from)) {
            why = "no path from the entry reaches its node";
        } else if (!_coverage.Entered()[link.from]) {
            why = "no run reached its node";
        } else {
            why = "no run took it";
        }
        findings.Add(Severity::Warning, "link-not-taken",
                     at(link.from) + "link " + std::to_string(link.number) + " (" + link.label +
                         ") to " + to + " was never taken: " + why,
                     _map.Pointer(link.from) + "/links/" + std::to_string(link.number));
    }
    for (std::size_t n = 0; n < _map.NodeCount(); ++n) {
        // An unreached node is reported even when its links were listed above, because a node
        // without links would otherwise go unmentioned.
        if (_coverage.Entered()[n]) {
            continue;
        }
        findings.Add(Severity::Warning, "node-not-entered",
                     at(n) + "no run entered this node" +
                         (_map.Reached(n) ? "" : ": no path from the entry reaches it"),
                     _map.Pointer(n));
    }
    for (const auto& slow : _coverage.Slowest(slowest)) {
        // The time is rounded to hundredths, so 12.3456 s is shown as 12.35.
        findings.Add(Severity::Note, "slow-node",
                     at(slow.node) + "one of the longest stays: " +
                         Number(std::round(slow.seconds * 100) / 100) + " s of game time (run " +
                         std::to_string(slow.run) + ")",
                     _map.Pointer(slow.node));
    }
}

// One line for the end of a session, such as "12 runs, nodes 45/50 (90%), links 80/96 (83.3%)".
// The totals are those of the whole map, including nodes and links no path reaches, so a story
// that has some may never show 100%.
std::string CoverageLine(const Autoplay& autoplay) {
    const auto& c = autoplay.Result();
    return std::to_string(c.Runs().size()) + " runs, nodes " + std::to_string(c.EnteredCount()) +
           "/" + std::to_string(autoplay.Map().NodeCount()) + " (" +
           Percent(c.EnteredCount(), autoplay.Map().NodeCount()) + "), links " +
           std::to_string(c.TakenCount()) + "/" + std::to_string(autoplay.Map().Links().size()) +
           " (" + Percent(c.TakenCount(), autoplay.Map().Links().size()) + ")";
}

}  // namespace StoriesTool::Autoplay
