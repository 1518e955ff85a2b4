// stories autoplay over a generated story of 100,000 nodes, whole processes as an
// author runs them, against `stories play --auto --no-draw` of the same story in
// the same run:
//
//   - BM_PlayAuto: one `stories play --auto --no-draw` from its first frame to the
//     episode's end: the baseline's nodes per second.
//   - BM_Autoplay/runs:R/jobs:J: `stories autoplay --runs R --jobs J` (each run a
//     play process of its own, steered toward links not yet taken): nodes per
//     second over all its runs.
//
// The ratios at the end: autoplay of one run on one process against the bare play
// (what the steering, the transcripts and the report cost), and R runs on J
// processes against the same R runs on one (how the runs scale with the cores).

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/core/JsonValue.h"
#include "scheme/StoryGenerator.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNodes = 100000;
// A tenth of a second of game time a frame, as the play benchmark: what a node
// needs decides how many frames it takes, not the clock.
constexpr const char* kStep = "0.1";
constexpr int kJobs = 4;

fs::path Work() {
    static const fs::path work = [] {
        fs::path p = fs::path(STORIES_BENCH_WORK) / "bench_autoplay.work";
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return work;
}

fs::path Story() {
    fs::path file = Work() / "story.json";
    if (!fs::exists(file)) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = kNodes;
        options.seed = 7;
        options.bundledCharacters = true;
        options.indent = false;
        std::ofstream(file, std::ios::binary) << Stories::Scheme::GenerateStoryDocument(options);
    }
    return file;
}

std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Measured {
    double seconds = 0;
    int exitCode = -1;
    double nodes = 0;  // nodes entered, over every run
};

double Run(const std::string& command, int& exitCode) {
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::map<std::string, Measured> results;

void BM_PlayAuto(benchmark::State& state) {
    const fs::path data = Work() / "data";
    const fs::path transcript = Work() / "transcript.jsonl";
    Measured m;
    for (auto _ : state) {
        fs::remove_all(data);
        m.seconds =
            Run(std::string(STORIES_TOOL) + " play --auto --no-draw --step " + kStep + " --data '" +
                    data.string() + "' --transcript '" + transcript.string() + "' --scheme '" +
                    Story().string() + "' --story generated >/dev/null 2>&1",
                m.exitCode);
        state.SetIterationTime(m.seconds);
    }
    std::ifstream in(transcript);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("\"event\":\"node\"") != std::string::npos) {
            ++m.nodes;
        }
    }
    if (m.exitCode != 0) {
        state.SkipWithError(("exit code " + std::to_string(m.exitCode)).c_str());
        return;
    }
    state.counters["nodes"] = m.nodes;
    state.counters["nodes_per_second"] = m.nodes / m.seconds;
    results["play"] = m;
}
BENCHMARK(BM_PlayAuto)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Autoplay(benchmark::State& state) {
    const auto runs = state.range(0);
    const auto jobs = state.range(1);
    const fs::path report = Work() / "report.json";
    Measured m;
    for (auto _ : state) {
        m.seconds =
            Run(std::string(STORIES_TOOL) + " autoplay --format json --step " + kStep + " --runs " +
                    std::to_string(runs) + " --jobs " + std::to_string(jobs) + " --work '" +
                    (Work() / "runs").string() + "' --scheme '" + Story().string() +
                    "' --story generated > '" + report.string() + "' 2>/dev/null",
                m.exitCode);
        state.SetIterationTime(m.seconds);
    }
    try {
        const auto json = Engine::JsonValue::Parse(Slurp(report), "report");
        for (const auto& run : json.Find("run_list")->AsArray()) {
            m.nodes += run.Find("nodes_entered")->AsNumber();
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.counters["nodes"] = m.nodes;
    state.counters["nodes_per_second"] = m.nodes / m.seconds;
    results["autoplay/" + std::to_string(runs) + "/" + std::to_string(jobs)] = m;
}
BENCHMARK(BM_Autoplay)
    ->ArgNames({"runs", "jobs"})
    ->Args({1, 1})
    ->Args({kJobs, 1})
    ->Args({kJobs, kJobs})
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
    const double play = rate("play");
    const double one = rate("autoplay/1/1");
    const double serial = rate("autoplay/" + std::to_string(kJobs) + "/1");
    const double parallel = rate("autoplay/" + std::to_string(kJobs) + "/" + std::to_string(kJobs));
    std::printf("\nAgainst the baselines of this run (%lld-node story)\n",
                static_cast<long long>(kNodes));
    if (play > 0 && one > 0) {
        std::printf(
            "autoplay, 1 run on 1 process: %.0f nodes/s = %.2fx stories play --auto "
            "--no-draw (%.0f nodes/s)\n",
            one, one / play, play);
    }
    if (serial > 0 && parallel > 0) {
        std::printf(
            "autoplay, %d runs on %d processes: %.0f nodes/s = %.2fx the same runs on 1 "
            "process (%.0f nodes/s; %d would be perfect scaling)\n",
            kJobs, kJobs, parallel, parallel / serial, serial, kJobs);
    }
    return 0;
}
