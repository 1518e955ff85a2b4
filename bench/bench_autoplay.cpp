// stories autoplay over the bundled story and a generated one of 100,000 nodes,
// whole processes as an author runs them, against `stories play --auto
// --no-draw` of the same story in the same run:
//
//   - BM_PlayAuto/generated:G: one `stories play --auto --no-draw` from its first
//     frame to its end, of the bundled story (G 0) or of the generated one (G 1):
//     the baseline's nodes per second.
//   - BM_Autoplay/generated:G/runs:R/jobs:J: `stories autoplay --runs R --jobs J`
//     of the same story (each run a play process of its own, steered toward
//     links not yet taken): nodes per second over all its runs.
//
// The ratios at the end: autoplay of one run on one process against the bare play
// (what the steering, the transcripts and the report cost), and R runs on J
// processes against the same R runs on one (how the runs scale with the cores).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using Stories::Bench::Quoted;

constexpr std::int64_t kNodes = 100000;
// A tenth of a second of game time a frame, as the play benchmark: what a node
// needs decides how many frames it takes, not the clock.
constexpr const char* kStep = "0.1";
constexpr int kJobs = 4;
// Every run may play the whole story: a run of the generated one takes some 18
// hours of game time (about 0.8 s a node), far past autoplay's default bound.
constexpr const char* kRunSeconds = "1000000";

fs::path Work() {
    static const fs::path work =
        Stories::Bench::WorkFolder(STORIES_BENCH_WORK, "bench_autoplay.work");
    return work;
}

// The bundled story (0) or the generated one of kNodes nodes (1).
fs::path Story(std::int64_t which) {
    if (which == 0) {
        return fs::path(STORIES_ASSETS_DIR) / "Stories" / "stories.json";
    }
    return Stories::Bench::GeneratedStory(Work(), kNodes);
}

const char* StoryId(std::int64_t which) {
    return which == 0 ? "last_train" : "generated";
}

struct Measured {
    double seconds = 0;
    int exitCode = -1;
    double nodes = 0;  // nodes entered, over every run
};

std::map<std::string, Measured> results;

void BM_PlayAuto(benchmark::State& state) {
    const auto which = state.range(0);
    const fs::path data = Work() / "data";
    const fs::path transcript = Work() / "transcript.jsonl";
    Measured m;
    for (auto _ : state) {
        const auto run = Stories::Bench::RunProcess(Stories::Bench::HeadlessPlayCommand(
            STORIES_TOOL, data, transcript, kStep,
            "--auto --scheme " + Quoted(Story(which)) + " --story " + StoryId(which)));
        m.seconds = run.seconds;
        m.exitCode = run.exitCode;
        state.SetIterationTime(m.seconds);
    }
    m.nodes = static_cast<double>(Stories::Bench::ReadTranscript(transcript).nodes);
    if (m.exitCode != 0) {
        state.SkipWithError(("exit code " + std::to_string(m.exitCode)).c_str());
        return;
    }
    state.counters["nodes"] = m.nodes;
    state.counters["nodes_per_second"] = m.nodes / m.seconds;
    results["play/" + std::to_string(which)] = m;
}
BENCHMARK(BM_PlayAuto)
    ->ArgName("generated")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Autoplay(benchmark::State& state) {
    const auto which = state.range(0);
    const auto runs = state.range(1);
    const auto jobs = state.range(2);
    const fs::path progress = Work() / "progress.txt";
    Measured m;
    for (auto _ : state) {
        const auto run = Stories::Bench::RunProcess(
            std::string(STORIES_TOOL) + " autoplay --step " + kStep + " --run-seconds " +
            kRunSeconds + " --runs " + std::to_string(runs) + " --jobs " + std::to_string(jobs) +
            " --work " + Quoted(Work() / "runs") + " --scheme " + Quoted(Story(which)) +
            " --story " + StoryId(which) + " >/dev/null 2> " + Quoted(progress));
        m.seconds = run.seconds;
        m.exitCode = run.exitCode;
        state.SetIterationTime(m.seconds);
    }
    // Each run's line: "run N: END after K nodes, at ...".
    std::ifstream in(progress);
    std::string line;
    int played = 0;
    while (std::getline(in, line)) {
        const auto after = line.find(" after ");
        if (line.rfind("run ", 0) == 0 && after != std::string::npos) {
            m.nodes += std::atof(line.c_str() + after + 7);
            ++played;
        }
    }
    if (played == 0) {
        state.SkipWithError(("no run played, exit code " + std::to_string(m.exitCode)).c_str());
        return;
    }
    state.counters["runs"] = played;
    state.counters["nodes"] = m.nodes;
    state.counters["nodes_per_second"] = m.nodes / m.seconds;
    results["autoplay/" + std::to_string(which) + "/" + std::to_string(runs) + "/" +
            std::to_string(jobs)] = m;
}
BENCHMARK(BM_Autoplay)
    ->ArgNames({"generated", "runs", "jobs"})
    ->Args({0, 1, 1})
    ->Args({0, kJobs, 1})
    ->Args({0, kJobs, kJobs})
    ->Args({1, 1, 1})
    ->Args({1, kJobs, 1})
    ->Args({1, kJobs, kJobs})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto rate = [](const std::string& name) -> double {
        auto it = results.find(name);
        return it == results.end() || it->second.seconds <= 0
                   ? 0.0
                   : it->second.nodes / it->second.seconds;
    };
    for (int which : {0, 1}) {
        const std::string w = std::to_string(which);
        const double play = rate("play/" + w);
        const double one = rate("autoplay/" + w + "/1/1");
        const double serial = rate("autoplay/" + w + "/" + std::to_string(kJobs) + "/1");
        const double parallel =
            rate("autoplay/" + w + "/" + std::to_string(kJobs) + "/" + std::to_string(kJobs));
        std::printf("\nAgainst the baselines of this run, %s\n",
                    which == 0 ? "the bundled story"
                               : (std::to_string(kNodes) + "-node generated story").c_str());
        if (play > 0 && one > 0) {
            std::printf(
                "autoplay, 1 run on 1 process: %.0f nodes/s = %.2fx stories play --auto "
                "--no-draw (%.0f nodes/s)\n",
                one, one / play, play);
        }
        if (serial > 0 && parallel > 0) {
            std::printf(
                "autoplay, %d runs on %d processes: %.0f nodes/s = %.2fx the same runs on "
                "1 process (%.0f nodes/s; %d would be perfect scaling)\n",
                kJobs, kJobs, parallel, parallel / serial, serial, kJobs);
        }
    }
    return 0;
}
