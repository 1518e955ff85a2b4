// What the benchmarks of a headless game share, so that each sets up its game
// the same way and measures only what it is about:
//   - a work folder of its own in the build folder, and the generated stories
//     it plays, written there once;
//   - a whole process of the tool, timed on the wall clock, and what its
//     transcript says (nodes played, the last frame, how the run ended);
//   - in process: the game's world on the fixed clock with a headless display
//     of the reference size, the bundled data as its assets, and the UI root;
//     its frames measured one an iteration with the share of the picture each
//     drew again.
// Header only: a benchmark pays (and links) only for what it uses.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "scheme/StoryGenerator.h"

namespace Stories::Bench {

namespace fs = std::filesystem;

// The folder `name` under `root` (the build folder), emptied when first asked
// for in this process, so that no run reads what an earlier one left.
inline fs::path WorkFolder(const fs::path& root, std::string_view name) {
    fs::path folder = root / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A story of `nodes` nodes made as `stories generate --bundled-characters` makes
// it (dialog, question and narration nodes the auto-player can pass), on one
// line, written into `folder` once and reused by every later call.
inline fs::path GeneratedStory(const fs::path& folder, std::int64_t nodes, std::uint64_t seed = 7) {
    fs::path file =
        folder / ("story_" + std::to_string(nodes) + "_" + std::to_string(seed) + ".json");
    if (!fs::exists(file)) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = nodes;
        options.seed = seed;
        options.bundledCharacters = true;
        options.indent = false;
        std::ofstream(file, std::ios::binary) << Stories::Scheme::GenerateStoryDocument(options);
    }
    return file;
}

// A path as one word of a shell command.
inline std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct ProcessRun {
    double seconds = 0;  // wall time, start-up and leaving included
    int exitCode = -1;   // -1 when the process did not exit by itself
};

// Runs a shell command to its end.
inline ProcessRun RunProcess(const std::string& command) {
    ProcessRun run;
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// `tool play --no-draw` with a fresh data folder (as on a first start), its
// transcript into `transcript`, frames of `step` seconds ("" for the tool's own
// pacing), then `args` (the story, --auto or --script ...); the tool's own
// output is dropped.
inline std::string HeadlessPlayCommand(const std::string& tool, const fs::path& data,
                                       const fs::path& transcript, std::string_view step,
                                       const std::string& args) {
    fs::remove_all(data);
    const std::string frames = step.empty() ? std::string() : " --step " + std::string(step);
    return tool + " play --no-draw --data " + Quoted(data) + frames + " --transcript " +
           Quoted(transcript) + " " + args + " >/dev/null 2>&1";
}

struct TranscriptSummary {
    std::int64_t nodes = 0;   // node lines: the nodes entered
    std::int64_t frames = 0;  // the frame of the last line
    std::string end;          // the reason of the end line ("episode", "script", ...)
};

// Reads a transcript line by line without parsing each object: a huge story's
// transcript is read only for its node lines and its last line.
inline TranscriptSummary ReadTranscript(const fs::path& file) {
    TranscriptSummary summary;
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (line.find("\"event\":\"node\"") != std::string::npos) {
            ++summary.nodes;
        }
        last = std::move(line);
    }
    if (auto at = last.find("\"frame\":"); at != std::string::npos) {
        summary.frames = std::atoll(last.c_str() + at + 8);
    }
    if (auto at = last.find("\"reason\":\""); at != std::string::npos) {
        summary.end = last.substr(at + 10, last.find('"', at + 10) - at - 10);
    }
    return summary;
}

// The game's world in process: the fixed clock, a headless display of the
// reference size (1080 x 1920) that draws every frame, `assets` as the root of
// its resources, and the UI root with its cameras.
struct HeadlessScreen {
    Engine::World world;
    Engine::HeadlessDisplay display;
    Engine::UIRoot root;

    explicit HeadlessScreen(const fs::path& assets, int width = 1080, int height = 1920,
                            double step = 1.0 / 60)
        : world(std::make_unique<Engine::FixedStepClock>(step)), display(world, width, height) {
        Engine::ResourceCache::Of(world).SetRoot(assets);
        root = Engine::CreateUIRoot(world);
    }
};

// Runs one frame of `screen` (anything with a `world` and a headless `display`)
// an iteration, `beforeFrame()` first, and reports the share of the picture
// drawn again per frame as the counter "redrawnShare".
template <class Screen, class BeforeFrame>
void MeasureFrames(benchmark::State& state, Screen& screen, BeforeFrame&& beforeFrame) {
    const Engine::Painter& painter = screen.display.GetDisplay().GetPainter();
    std::uint64_t redrawn = 0;
    for (auto _ : state) {
        beforeFrame();
        screen.world.Frame();
        redrawn += painter.LastRedrawnArea();
    }
    const double picture = static_cast<double>(painter.Width()) * painter.Height();
    state.counters["redrawnShare"] = benchmark::Counter(static_cast<double>(redrawn) / picture,
                                                        benchmark::Counter::kAvgIterations);
}

template <class Screen>
void MeasureFrames(benchmark::State& state, Screen& screen) {
    MeasureFrames(state, screen, [] {});
}

}  // namespace Stories::Bench
