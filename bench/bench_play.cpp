// Auto-play of a generated story, the whole `stories play --auto --no-draw`
// process with its start-up, as an author runs it over a large story: nodes per
// second, and what one node costs against one bare frame of the same game,
// measured in the same run.
//
//   - BM_AutoPlay/nodes:N: the tool auto-plays a story of N nodes made by
//     `stories generate --bundled-characters` from its first frame to the
//     episode's end, on its own pacing (long frames where nothing needs short
//     ones). "nodes_per_second" counts the nodes played (the transcript's node
//     lines) over the whole process's wall time; N = 1 is the start-up and the
//     leaving alone.
//   - BM_AutoPlayEveryFrame/nodes:N: the same run on frames of 1/60 s
//     throughout, the pacing's baseline.
//   - BM_IdleFrames/frames:F: the same game started and then left waiting F
//     frames with nothing to do (a script of one `wait`): two sizes, so that a
//     bare frame's cost is their difference over the frames between them.
//
// The ratios at the end: a node's cost, (AutoPlay/10000 - AutoPlay/1) / nodes
// played, against a bare frame, the frames a node takes, and the pacing's
// gain over frames of 1/60 s.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "bench/BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using Stories::Bench::Quoted;

// The idle runs' frames: a tenth of a second each, so that the wait spans the
// frames asked for.
constexpr const char* kIdleStep = "0.1";
// Every frame of a play as long as the window's at 60 frames a second.
constexpr const char* kEveryFrame = "0.0166666667";

fs::path Work() {
    static const fs::path work = Stories::Bench::WorkFolder(STORIES_BENCH_WORK, "bench_play.work");
    return work;
}

fs::path Story(std::int64_t nodes) {
    return Stories::Bench::GeneratedStory(Work(), nodes);
}

struct Played {
    double seconds = 0;
    int exitCode = -1;
    std::int64_t nodes = 0;
    std::int64_t frames = 0;
    std::string end;
};

// Runs the tool once with a fresh data folder; counts the transcript's lines.
// `step` "" leaves the frames to the tool.
Played Play(const std::string& step, const std::string& args) {
    const fs::path transcript = Work() / "transcript.jsonl";
    const auto run = Stories::Bench::RunProcess(
        Stories::Bench::HeadlessPlayCommand(STORIES_TOOL, Work() / "data", transcript, step, args));
    const auto lines = Stories::Bench::ReadTranscript(transcript);
    return {run.seconds, run.exitCode, lines.nodes, lines.frames, lines.end};
}

std::map<std::string, Played> results;

void AutoPlay(benchmark::State& state, const std::string& step, const std::string& name) {
    const fs::path story = Story(state.range(0));
    Played played;
    for (auto _ : state) {
        played = Play(step, "--auto --scheme " + Quoted(story) + " --story generated");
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
    results[name + "/nodes:" + std::to_string(state.range(0))] = played;
}

void BM_AutoPlay(benchmark::State& state) {
    AutoPlay(state, "", "BM_AutoPlay");
}
BENCHMARK(BM_AutoPlay)
    ->ArgName("nodes")
    ->Arg(1)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_AutoPlayEveryFrame(benchmark::State& state) {
    AutoPlay(state, kEveryFrame, "BM_AutoPlayEveryFrame");
}
BENCHMARK(BM_AutoPlayEveryFrame)
    ->ArgName("nodes")
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_IdleFrames(benchmark::State& state) {
    const fs::path script = Work() / ("wait_" + std::to_string(state.range(0)) + ".txt");
    std::ofstream(script) << "wait " << state.range(0) / 10 << "\n";  // ten frames a second
    Played played;
    for (auto _ : state) {
        played = Play(kIdleStep, "--script " + Quoted(script) + " --scheme " +
                                     Quoted(Story(10000)) + " --story generated");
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
    const Played* everyFrame = find("BM_AutoPlayEveryFrame/nodes:10000");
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
    if (story && everyFrame && story->nodes == everyFrame->nodes && story->nodes > 0) {
        std::printf(
            "on frames of 1/60 s: %.3f s, %.2f frames a node; the tool's pacing plays the same "
            "nodes %.2fx as fast in %.2fx the frames\n",
            everyFrame->seconds,
            static_cast<double>(everyFrame->frames) / static_cast<double>(everyFrame->nodes),
            everyFrame->seconds / story->seconds,
            static_cast<double>(story->frames) / static_cast<double>(everyFrame->frames));
    }
    return 0;
}
