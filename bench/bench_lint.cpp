// stories lint on a long generated story against stories validate of the same
// text and against reading and binding it as the game does, in one run: lint does everything
// validate does and walks the graph several times more (reach, dead ends, the name's paths), so its
// cost is given as a ratio to validate's. Both read the document, check it against the bundled data
// (locale files, resource manifest) and place what they find.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <simdjson.h>

#include "apps/stories/lint/StoryLint.h"
#include "apps/stories/locale_keys.h"
#include "apps/stories/resource_ids.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryGenerator.h"

namespace {

using namespace Stories::Logic::Settings;
using Stories::Scheme::SchemeReader;

const simdjson::padded_string& Document(std::int64_t nodes) {
    static std::map<std::int64_t, simdjson::padded_string> documents;
    auto found = documents.find(nodes);
    if (found == documents.end()) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = nodes;
        options.seed = 17;
        found =
            documents
                .emplace(nodes,
                         simdjson::padded_string(Stories::Scheme::GenerateStoryDocument(options)))
                .first;
    }
    return found->second;
}

const std::string kAssets = STORIES_ASSETS_DIR;

// What the game does with the document before it plays: read it and bind each
// story's graph (its links resolved, its entry found). The baseline lint and
// validate are measured against.
void BM_LoadAndBind(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto settings = SchemeReader::Read(text, "generated.json");
        nodes = 0;
        for (const auto& [id, story] : settings->StoriesData()) {
            auto& graph = story->StoryRecord().Graph();
            benchmark::DoNotOptimize(&graph.GetEntry());
            nodes += graph.NodeCount();
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

// What `stories validate --locales --manifest` does after reading.
void BM_Validate(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    const Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator transitions;
    const std::string_view view(text.data(), text.size());
    std::size_t lines = 0;
    for (auto _ : state) {
        auto settings = SchemeReader::Read(text, "generated.json");
        auto result =
            Stories::Scheme::ValidateGameSettings(*settings, view, "generated.json", transitions);
        lines = result.errors.size();
        if (state.range(1) == 0) {
            benchmark::DoNotOptimize(lines);
            continue;
        }
        auto locales = StoriesTool::MissingLocaleKeys(
            StoriesTool::CollectLocaleKeys(*settings), kAssets + "/Locales", [&] { return view; },
            "generated.json");
        auto resources = StoriesTool::MissingResourceIds(
            StoriesTool::CollectResourceIds(*settings), kAssets + "/Resources/manifest.json",
            [&] { return view; }, "generated.json");
        lines = result.errors.size() + locales.size() + resources.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["problems"] = static_cast<double>(lines);
}

// What `stories lint` does after reading, with the bundled data.
void BM_Lint(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    const Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator transitions;
    const std::string_view view(text.data(), text.size());
    // Without the data folder only the document's own checks run.
    const auto data = state.range(1) != 0 ? StoriesTool::Lint::LintData::InAssets(kAssets)
                                          : StoriesTool::Lint::LintData{};
    std::size_t found = 0;
    for (auto _ : state) {
        auto settings = SchemeReader::Read(text, "generated.json");
        StoriesTool::Lint::FindingList findings;
        StoriesTool::Lint::LintGameSettings(
            *settings, [&] { return view; }, "generated.json", transitions, data, findings);
        findings.Place(
            settings.get(), [&] { return view; }, "generated.json");
        found = findings.Findings().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["findings"] = static_cast<double>(found);
}

BENCHMARK(BM_LoadAndBind)
    ->ArgName("nodes")
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
// nodes, and whether the bundled data (locale files, manifests) is checked against.
BENCHMARK(BM_Validate)
    ->ArgNames({"nodes", "data"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_Lint)
    ->ArgNames({"nodes", "data"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Named without the minimum time the runs were given.
                std::string name = run.benchmark_name();
                name = name.substr(0, name.find("/min_time:"));
                times[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios against the baselines of this run\n");
    const auto bound = reporter.times.find("BM_LoadAndBind/nodes:100000");
    for (const char* data : {"0", "1"}) {
        const std::string args = std::string("/nodes:100000/data:") + data;
        auto lint = reporter.times.find("BM_Lint" + args);
        auto validate = reporter.times.find("BM_Validate" + args);
        if (lint == reporter.times.end() || validate == reporter.times.end() ||
            validate->second <= 0) {
            continue;
        }
        std::printf("lint of a 100,000-node story%s: %.1f ms / validate of it %.1f ms = %.2fx\n",
                    data[0] == '1' ? ", with the bundled data" : ", the document alone",
                    lint->second, validate->second, lint->second / validate->second);
        if (bound != reporter.times.end() && bound->second > 0) {
            std::printf("  against reading and binding it (%.1f ms): lint %.2fx, validate %.2fx\n",
                        bound->second, lint->second / bound->second,
                        validate->second / bound->second);
        }
    }
    return 0;
}
