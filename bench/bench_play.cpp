// Auto-play of a generated story, the whole `stories play --auto --no-draw`
// process with its start-up, as an author runs it over a large story: nodes per
// second, and what one node costs against one bare frame of the same game,
// measured in the same run.
//
//   - BM_AutoPlay/nodes:N: the tool auto-plays a story of N nodes made by
//     `stories generate --bundled-characters` from its first frame to the
//     episode's end. "nodes_per_second" counts the nodes played (the transcript's
//     node lines) over the whole process's wall time; N = 1 is the start-up and
//     the leaving alone.
//   - BM_IdleFrames/frames:F: the same game started and then left waiting F
//     frames with nothing to do (a script of one `wait`): two sizes, so that a
//     bare frame's cost is their difference over the frames between them.
//
// The ratios at the end: a node's cost, (AutoPlay/10000 - AutoPlay/1) / nodes
// played, against a bare frame, and the frames a node takes.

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

#include "scheme/StoryGenerator.h"

namespace {

namespace fs = std::filesystem;

// A tenth of a second of game time a frame: the auto-player may act every fifth
// frame, so what a node needs (a phrase typed a word a frame, the click delay)
// decides how many frames it takes, not the clock.
constexpr const char* kStep = "0.1";

fs::path Work() {
    static const fs::path work = [] {
        fs::path p = fs::path(STORIES_BENCH_WORK) / "bench_play.work";
        fs::remove_all(p);
        fs::create_directories(p);
        return p;
    }();
    return work;
}

fs::path Story(std::int64_t nodes) {
    fs::path file = Work() / ("story_" + std::to_string(nodes) + ".json");
    if (!fs::exists(file)) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = nodes;
        options.seed = 7;
        options.bundledCharacters = true;
        options.indent = false;
        std::ofstream(file, std::ios::binary) << Stories::Scheme::GenerateStoryDocument(options);
    }
    return file;
}

struct Played {
    double seconds = 0;
    int exitCode = -1;
    std::int64_t nodes = 0;
    std::int64_t frames = 0;
    std::string end;
};

// Runs the tool once with a fresh data folder; counts the transcript's lines.
Played Play(const std::string& args) {
    const fs::path data = Work() / "data";
    fs::remove_all(data);
    const fs::path transcript = Work() / "transcript.jsonl";
    const std::string command = std::string(STORIES_TOOL) + " play --data '" + data.string() +
                                "' --no-draw --step " + kStep + " --transcript '" +
                                transcript.string() + "' " + args + " >/dev/null 2>&1";
    Played played;
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    played.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    played.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(transcript);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (line.find("\"event\":\"node\"") != std::string::npos) {
            ++played.nodes;
        }
        last = line;
    }
    if (auto at = last.find("\"frame\":"); at != std::string::npos) {
        played.frames = std::atoll(last.c_str() + at + 8);
    }
    if (auto at = last.find("\"reason\":\""); at != std::string::npos) {
        played.end = last.substr(at + 10, last.find('"', at + 10) - at - 10);
    }
    return played;
}

std::map<std::string, Played> results;

void BM_AutoPlay(benchmark::State& state) {
    const fs::path story = Story(state.range(0));
    Played played;
    for (auto _ : state) {
        played = Play("--auto --scheme '" + story.string() + "' --story generated");
        state.SetIterationTime(played.seconds);
    }
    if (played.exitCode != 0 || played.end != "episode") {
        state.SkipWithError(
            ("the run ended with " + played.end + ", exit code " + std::to_string(played.exitCode))
                .c_str());
        return;
    }
    state.counters["nodes"] = static_cast<double>(played.nodes);
    state.counters["frames"] = static_cast<double>(played.frames);
    state.counters["nodes_per_second"] = static_cast<double>(played.nodes) / played.seconds;
    results["BM_AutoPlay/nodes:" + std::to_string(state.range(0))] = played;
}
BENCHMARK(BM_AutoPlay)
    ->ArgName("nodes")
    ->Arg(1)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_IdleFrames(benchmark::State& state) {
    const fs::path script = Work() / ("wait_" + std::to_string(state.range(0)) + ".txt");
    std::ofstream(script) << "wait " << state.range(0) / 10 << "\n";  // ten frames a second
    Played played;
    for (auto _ : state) {
        played = Play("--script '" + script.string() + "' --scheme '" + Story(10000).string() +
                      "' --story generated");
        state.SetIterationTime(played.seconds);
    }
    if (played.end != "script") {
        state.SkipWithError(("the run ended with " + played.end).c_str());
        return;
    }
    state.counters["frames"] = static_cast<double>(played.frames);
    results["BM_IdleFrames/frames:" + std::to_string(state.range(0))] = played;
}
BENCHMARK(BM_IdleFrames)
    ->ArgName("frames")
    ->Arg(1000)
    ->Arg(21000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto find = [](const char* name) -> const Played* {
        auto it = results.find(name);
        return it == results.end() ? nullptr : &it->second;
    };
    const Played* startup = find("BM_AutoPlay/nodes:1");
    const Played* story = find("BM_AutoPlay/nodes:10000");
    const Played* idleShort = find("BM_IdleFrames/frames:1000");
    const Played* idleLong = find("BM_IdleFrames/frames:21000");
    std::printf("\nAgainst the baselines of this run\n");
    if (story) {
        std::printf(
            "auto-play, whole process with start-up: %lld nodes in %.3f s = %.0f nodes/s "
            "(target >= 30000)\n",
            static_cast<long long>(story->nodes), story->seconds,
            static_cast<double>(story->nodes) / story->seconds);
    }
    if (story && startup && story->nodes > startup->nodes) {
        const double perNode = (story->seconds - startup->seconds) /
                               static_cast<double>(story->nodes - startup->nodes);
        std::printf("start-up and leaving alone: %.3f s; one node: %.2f us, %.2f frames\n",
                    startup->seconds, perNode * 1e6,
                    static_cast<double>(story->frames - startup->frames) /
                        static_cast<double>(story->nodes - startup->nodes));
        if (idleShort && idleLong && idleLong->frames > idleShort->frames) {
            const double perFrame = (idleLong->seconds - idleShort->seconds) /
                                    static_cast<double>(idleLong->frames - idleShort->frames);
            std::printf("one bare frame: %.2f us; one node / one bare frame = %.1fx\n",
                        perFrame * 1e6, perNode / perFrame);
        }
    }
    return 0;
}
