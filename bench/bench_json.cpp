// Benchmarks of the shared JSON reading, each with a baseline measured in the
// same run:
//   - applying an append file whose keyed map has N members (every key given
//     twice) against parsing the same text alone: the ratio stays flat as N
//     grows when applying is linear;
//   - reading a template of deeply nested objects with long names against
//     parsing the same text alone, with the heap the result holds per byte of
//     text: flat in the depth when no object keeps its whole path.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "config/Config.h"
#include "platform/core/JsonReader.h"
#include "platform/ui/Template.h"

namespace {

// Bytes the heap hands out at the moment.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace

namespace {

std::string KeyedMapText(int members) {
    std::string text = R"({"maxBatchCommands": 3, "initResources": {)";
    for (int i = 0; i < members; ++i) {
        text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i % (members / 2)) +
                "\": " + std::to_string(i);
    }
    text += "}}";
    return text;
}

void BM_ParseKeyedMap(benchmark::State& state) {
    const std::string text = KeyedMapText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Engine::ParseJson(text, "AppendConfig.json"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseKeyedMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_AppendKeyedMap(benchmark::State& state) {
    const std::string text = KeyedMapText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Stories::Configuration::Config config;
        config.AppendConfig(text, "AppendConfig.json");
        benchmark::DoNotOptimize(config.InitResources.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AppendKeyedMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::string NestedTemplate(std::size_t depth, std::size_t nameLength) {
    const std::string name(nameLength, 'n');
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"name": ")" + name + R"(", "components": [{"type": "Image"}], "children": [)";
    }
    text += R"({"name": "leaf"})";
    for (std::size_t i = 0; i < depth; ++i) {
        text += "]}";
    }
    return text;
}

template <class Read>
void ReadNested(benchmark::State& state, Read read) {
    const std::string text = NestedTemplate(static_cast<std::size_t>(state.range(0)), 1000);
    std::size_t held = 0;
    for (auto _ : state) {
        std::size_t before = HeapInUse();
        auto result = read(text);
        held = HeapInUse() - before;
        benchmark::DoNotOptimize(result);
    }
    state.counters["held_per_text_byte"] =
        static_cast<double>(held) / static_cast<double>(text.size());
}

void BM_ParseNestedText(benchmark::State& state) {
    ReadNested(state,
               [](const std::string& text) { return Engine::ParseJson(text, "UI/Deep.json"); });
}
BENCHMARK(BM_ParseNestedText)->Arg(10)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);

void BM_ReadNestedTemplate(benchmark::State& state) {
    ReadNested(state, [](const std::string& text) {
        return Engine::Template::Parse(text, "UI/Deep.json");
    });
}
BENCHMARK(BM_ReadNestedTemplate)->Arg(10)->Arg(50)->Arg(99)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
