// Taking one asset out of a zip container of 1,000 entries against reading the
// same bytes from a plain file, both from a warm page cache:
//   - open, check and take out (an embedded container that is not kept: every
//     request opens it again);
//   - take out of a container kept open (a kept container serves later
//     requests);
//   - the whole embedded request through the resource service, container kept;
//   - the plain file of the same bytes (the baseline).
// Entries are compressed (deflate, as the container tools write them). Ratios
// to the baseline of the same run are printed at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/common/FrameEventProvider.h"
#include "framework/resources/AssetFormats.h"
#include "framework/resources/Container.h"
#include "framework/resources/RuntimeResourceService.h"
#include "platform/core/Files.h"

namespace {

namespace fs = std::filesystem;
using Vesk::ResourceSystem::Container;

constexpr int kEntries = 1000;
constexpr std::size_t kEntryBytes = 16 * 1024;

// A character template's worth of JSON text, different for every entry.
std::string EntryText(int i) {
    std::string text = "{\"name\": \"Character" + std::to_string(i) + "\", \"components\": [";
    int n = 0;
    while (text.size() < kEntryBytes - 64) {
        text += "{\"type\": \"Image\", \"sprite\": \"Sprites/Part" + std::to_string(i * 31 + n) +
                "\", \"color\": \"#" + std::to_string(100000 + (i * 7919 + n * 104729) % 900000) +
                "\"},";
        ++n;
    }
    text += "{\"type\": \"RectTransform\"}]}";
    return text;
}

struct Fixture {
    fs::path folder =
        fs::temp_directory_path() / ("stories-bench-resources-" + std::to_string(::getpid()));
    fs::path container = folder / "Bundles" / "characters.zip";
    fs::path plain = folder / "Characters" / "Character500.json";
    std::string entry = "Characters/Character500.json";

    Fixture() {
        fs::create_directories(container.parent_path());
        fs::create_directories(plain.parent_path());
        std::vector<std::string> texts;
        for (int i = 0; i < kEntries; ++i) {
            texts.push_back(EntryText(i));
        }
        int code = 0;
        zip_t* archive = zip_open(container.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        for (int i = 0; i < kEntries; ++i) {
            std::string name = "Characters/Character" + std::to_string(i) + ".json";
            zip_source_t* source =
                zip_source_buffer(archive, texts[static_cast<std::size_t>(i)].data(),
                                  texts[static_cast<std::size_t>(i)].size(), 0);
            zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        }
        zip_close(archive);
        Engine::WriteFileAtomically(plain, texts[500]);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_PlainFile(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) {
        auto bytes = Engine::ReadFile(f.plain);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntryBytes));
}
BENCHMARK(BM_PlainFile)->Unit(benchmark::kMicrosecond);

void BM_ContainerOpenAndTakeOut(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) {
        auto container = Container::Open(f.container, "characters");
        auto bytes = container->Read(f.entry);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntryBytes));
}
BENCHMARK(BM_ContainerOpenAndTakeOut)->Unit(benchmark::kMicrosecond);

void BM_ContainerKeptTakeOut(benchmark::State& state) {
    auto& f = Data();
    auto container = Container::Open(f.container, "characters");
    for (auto _ : state) {
        auto bytes = container->Read(f.entry);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntryBytes));
}
BENCHMARK(BM_ContainerKeptTakeOut)->Unit(benchmark::kMicrosecond);

// The embedded request as the game makes it, container kept open: the asset is
// found among the open containers and taken out in the request's first step.
void BM_EmbeddedRequestKept(benchmark::State& state) {
    using namespace Vesk::ResourceSystem;
    auto& f = Data();
    Engine::World world;
    auto& hub =
        world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    RuntimeResourceService service(
        {{ResourceStorageType::EmbedBundle, "Bundles/characters.zip", "Character500", true}}, hub,
        f.folder, f.folder / "Downloads");
    service.LoadAsset<Engine::TextAsset>("Character500");  // opens and keeps the container
    for (auto _ : state) {
        auto request = service.LoadAsset<Engine::TextAsset>("Character500");
        benchmark::DoNotOptimize(request->Asset().Value().get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntryBytes));
}
BENCHMARK(BM_EmbeddedRequestKept)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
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
    auto base = reporter.times.find("BM_PlainFile");
    if (base == reporter.times.end() || base->second <= 0) {
        return 0;
    }
    std::printf("\nRatios against reading the same bytes from a plain file, this run\n");
    for (const char* what :
         {"BM_ContainerOpenAndTakeOut", "BM_ContainerKeptTakeOut", "BM_EmbeddedRequestKept"}) {
        auto a = reporter.times.find(what);
        if (a != reporter.times.end()) {
            std::printf("%-28s %9.2f us / %9.2f us = %6.2fx\n", what, a->second, base->second,
                        a->second / base->second);
        }
    }
    return 0;
}
