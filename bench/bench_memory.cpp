// Peak resident memory of the headless game as whole processes of the tool, the
// figure that bounds how many of autoplay's runs a machine holds at once:
//
//   - BM_PeakMemory/home: a bare start-up to the story's home window (the
//     terms of use accepted, the story info shown), then leaving: the baseline.
//   - BM_PeakMemory/auto_no_draw: the bundled story auto-played from its entry
//     to its end without drawing, as each of autoplay's runs plays it.
//   - BM_PeakMemory/auto_drawn: the same, drawn at the reference size every
//     frame, as a run with screenshots draws it.
//
// "peak_mb" is the process's peak resident size (from wait4); the ratios
// against the baseline of the same run are printed at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A tenth of a second of game time a frame, as the other play benchmarks.
constexpr const char* kStep = "0.1";

fs::path Work() {
    static const fs::path work =
        Stories::Bench::WorkFolder(STORIES_BENCH_WORK, "bench_memory.work");
    return work;
}

struct Peak {
    double mb = -1;
    int exitCode = -1;
    std::string end;
};

// Runs the tool with `args` (its output dropped) and gives its peak resident size.
Peak Measure(const std::vector<std::string>& args) {
    const fs::path data = Work() / "data";
    const fs::path transcript = Work() / "transcript.jsonl";
    fs::remove_all(data);
    std::vector<std::string> all = {STORIES_TOOL,  "play",         "--data",
                                    data.string(), "--transcript", transcript.string(),
                                    "--step",      kStep};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Peak peak;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return peak;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return peak;
    }
    peak.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    peak.mb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    peak.end = Stories::Bench::ReadTranscript(transcript).end;
    return peak;
}

std::map<std::string, Peak> results;

void Run(benchmark::State& state, const std::string& name, const std::vector<std::string>& args,
         const std::string& end) {
    Peak peak;
    for (auto _ : state) {
        peak = Measure(args);
    }
    if (peak.mb < 0 || peak.exitCode != 0 || peak.end != end) {
        state.SkipWithError(
            ("the run ended with \"" + peak.end + "\", exit code " + std::to_string(peak.exitCode))
                .c_str());
        return;
    }
    state.counters["peak_mb"] = peak.mb;
    results[name] = peak;
}

void BM_PeakMemory_home(benchmark::State& state) {
    const fs::path script = Work() / "home.txt";
    std::ofstream(script) << "until window window=ITermsOfUseScreenModel\n"
                             "tap\n"
                             "until window window=IStoryInfoModel\n"
                             "wait 1\n"
                             "quit\n";
    Run(state, "home", {"--no-draw", "--story", "last_train", "--script", script.string()},
        "script");
}
BENCHMARK(BM_PeakMemory_home)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemory_auto_no_draw(benchmark::State& state) {
    Run(state, "auto_no_draw", {"--no-draw", "--story", "last_train", "--auto"}, "episode");
}
BENCHMARK(BM_PeakMemory_auto_no_draw)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakMemory_auto_drawn(benchmark::State& state) {
    Run(state, "auto_drawn", {"--story", "last_train", "--auto"}, "episode");
}
BENCHMARK(BM_PeakMemory_auto_drawn)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto home = results.find("home");
    std::printf("\nPeak resident memory against the bare start-up of this run\n");
    if (home == results.end()) {
        return 0;
    }
    std::printf("start-up to the home window: %.0f MB\n", home->second.mb);
    for (const char* name : {"auto_no_draw", "auto_drawn"}) {
        auto it = results.find(name);
        if (it != results.end()) {
            std::printf("%s: %.0f MB = %.2fx the start-up\n", name, it->second.mb,
                        it->second.mb / home->second.mb);
        }
    }
    return 0;
}
