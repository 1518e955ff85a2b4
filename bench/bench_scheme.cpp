// The story document on the path to the first screen: load and bind of generated
// documents against simdjson's raw parse of the same text, peak and retained memory
// against the file size (and the validate tool's whole process), and the node search on a long
// branching story against one plain walk over the same graph. Ratios to the baselines are printed
// at the end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryGenerator.h"
#include "scheme/StoryScheme.h"

namespace {

using namespace Stories::Logic::Settings;
using Stories::Scheme::SchemeReader;

const simdjson::padded_string& Document(std::int64_t nodes) {
    static std::map<std::int64_t, simdjson::padded_string> documents;
    auto found = documents.find(nodes);
    if (found == documents.end()) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = nodes;
        options.seed = 11;
        std::string text = Stories::Scheme::GenerateStoryDocument(options);
        found = documents.emplace(nodes, simdjson::padded_string(text)).first;
    }
    return found->second;
}

void BindAll(GameSettings& settings) {
    for (auto& [id, story] : settings.StoriesData()) {
        benchmark::DoNotOptimize(&story->Story().StoryGameNode());
    }
}

// ---- load and bind against the raw parse --------------------------------------

void BM_RawParse(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
        }
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RawParse)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A new parser each time, as a one-off load does.
void BM_RawParseNewParser(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    for (auto _ : state) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            state.SkipWithError("parse failed");
        }
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_RawParseNewParser)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// What the game does: read the document into the scheme and bind every story.
void BM_LoadAndBind(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    for (auto _ : state) {
        auto settings = SchemeReader::Read(text, "generated.json");
        BindAll(*settings);
        state.PauseTiming();
        settings.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadAndBind)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with a parser kept across loads (the raw parse's own conditions).
void BM_LoadAndBindKeptParser(benchmark::State& state) {
    const auto& text = Document(state.range(0));
    SchemeReader::Parser parser;
    for (auto _ : state) {
        auto settings = SchemeReader::Read(parser, text, "generated.json");
        BindAll(*settings);
        state.PauseTiming();
        settings.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadAndBindKeptParser)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// ---- validation of a document with many problems ----------------------------

// Makes a transition of every kind (validation makes each link's transition).
class AnyTransitions final : public GameNodeTransitionCreator {
protected:
    std::unique_ptr<IGameNodeTransition> DoCreate(
        std::string_view, const Stories::Scheme::JsonValue&) const override {
        struct Never final : IGameNodeTransition {
            bool Match() override { return false; }
        };
        return std::make_unique<Never>();
    }
};

const std::string& ValidationDocument(std::int64_t nodes, bool broken) {
    static std::map<std::pair<std::int64_t, bool>, std::string> documents;
    auto& text = documents[{nodes, broken}];
    if (text.empty()) {
        Stories::Scheme::StoryGeneratorOptions options;
        options.nodes = nodes;
        options.seed = 11;
        options.brokenLinkEvery = broken ? 1 : 0;
        text = Stories::Scheme::GenerateStoryDocument(options);
    }
    return text;
}

// Reads and validates a document: every plain link broken (about four in five
// nodes), or none (the baseline). Reported problems must cost about the same per
// problem however many there are.
void BM_Validate(benchmark::State& state) {
    const bool broken = state.range(1) != 0;
    const std::string& text = ValidationDocument(state.range(0), broken);
    const AnyTransitions transitions;
    std::size_t problems = 0;
    for (auto _ : state) {
        auto settings = SchemeReader::Read(simdjson::padded_string(text), "generated.json");
        auto result =
            Stories::Scheme::ValidateGameSettings(*settings, text, "generated.json", transitions);
        problems = result.errors.size();
        benchmark::DoNotOptimize(problems);
    }
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_Validate)
    ->ArgNames({"nodes", "broken"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({40000, 0})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond);

// ---- the node search ----------------------------------------------------------

struct SearchStory {
    std::unique_ptr<GameSettings> settings;
    const GameNode* entry = nullptr;
    Story* graph = nullptr;
};

SearchStory& BigStory() {
    static SearchStory story = [] {
        SearchStory s;
        s.settings = SchemeReader::Read(Document(100000), "generated.json");
        s.graph = &s.settings->StoriesData().First().second->StoryRecord().Graph();
        s.entry = &s.graph->GetEntry();
        return s;
    }();
    return story;
}

// Baseline: one depth-first walk over every node and link of the story.
void BM_WalkWholeGraph(benchmark::State& state) {
    SearchStory& story = BigStory();
    std::vector<const GameNode*> stack;
    std::vector<std::uint8_t> seen;
    std::unordered_map<const GameNode*, std::size_t> index;
    for (auto& [key, scene] : story.graph->Scenes()) {
        for (const GameNode& node : scene.Nodes()) {
            index.emplace(&node, index.size());
        }
    }
    for (auto _ : state) {
        seen.assign(index.size(), 0);
        stack.assign(1, story.entry);
        std::size_t visited = 0;
        while (!stack.empty()) {
            const GameNode* node = stack.back();
            stack.pop_back();
            auto& mark = seen[index.at(node)];
            if (mark) {
                continue;
            }
            mark = 1;
            ++visited;
            for (const auto& link : node->Links()) {
                if (link.Node()) {
                    stack.push_back(link.Node());
                }
            }
        }
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(BM_WalkWholeGraph)->Unit(benchmark::kMillisecond);

// A node near the end (the second node of the last question's longer answer), and
// the same kind of node near the start, which the search reaches only after
// walking everything after the question's other answer.
void BM_NodeSearch(benchmark::State& state, const char* target) {
    SearchStory& story = BigStory();
    for (auto _ : state) {
        ResumePoint found = story.entry->GetFurther(target);
        if (found.Node().Id() != target) {
            state.SkipWithError("found the wrong node");
        }
        benchmark::DoNotOptimize(&found);
    }
}
BENCHMARK_CAPTURE(BM_NodeSearch, NearTheEnd, "n99983")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NodeSearch, NearTheStart, "n13")->Unit(benchmark::kMillisecond);

// ---- memory -------------------------------------------------------------------

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::strlen(field)));
        }
    }
    return -1;
}

struct MemoryFigures {
    double fileMb = 0;
    double peakMb = 0;          // peak resident growth while loading and binding
    double retainedMb = 0;      // resident growth kept once loaded (the parser freed)
    double rawPeakMb = 0;       // peak resident growth of the raw parse alone
    double validatePeakMb = 0;  // peak resident growth of load, bind and validation
};

// Measured in a process of its own each (see MeasureInChild), so that nothing else
// is resident: the growth of the peak resident size over what the process had.
double MeasureHere(std::int64_t nodes, int what) {
    const auto& text = Document(nodes);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak resident size
    long before = StatusKilobytes("VmRSS:");
    double result = 0;
    if (what == 0) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        if (parser.parse(text).get(root) != simdjson::SUCCESS) {
            _exit(1);
        }
        result = static_cast<double>(StatusKilobytes("VmHWM:") - before);
    } else {
        auto settings = SchemeReader::Read(text, "generated.json");
        BindAll(*settings);
        if (what == 3) {
            const AnyTransitions transitions;
            auto checked = Stories::Scheme::ValidateGameSettings(
                *settings, std::string_view(text.data(), text.size()), "generated.json",
                transitions);
            benchmark::DoNotOptimize(checked.errors.size());
            result = static_cast<double>(StatusKilobytes("VmHWM:") - before);
        } else if (what == 1) {
            result = static_cast<double>(StatusKilobytes("VmHWM:") - before);
        } else {
            malloc_trim(0);
            result = static_cast<double>(StatusKilobytes("VmRSS:") - before);
        }
    }
    return result / 1024.0;
}

// Runs the tool from a small process forked first thing in main: a child's peak
// resident size counts the memory of the process it was forked from, which here
// holds every generated document.
struct Spawner {
    int requests = -1;
    int answers = -1;
};
Spawner spawner;

bool WriteAll(int fd, const void* data, std::size_t size) {
    return write(fd, data, size) == static_cast<ssize_t>(size);
}
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(fd, out, size);
        if (got <= 0) {
            return false;
        }
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// In the spawner: runs each request (the program and its arguments, each ended by
// NUL, then an empty one) and answers with its peak in MB, or -1.
[[noreturn]] void Spawn(int requests, int answers) {
    std::string request;
    char c;
    while (ReadAll(requests, &c, 1)) {
        request += c;
        if (request.size() < 2 || request[request.size() - 1] != '\0' ||
            request[request.size() - 2] != '\0') {
            continue;
        }
        std::vector<std::string> args;
        for (std::size_t at = 0; at + 1 < request.size();) {
            const std::size_t end = request.find('\0', at);
            args.push_back(request.substr(at, end - at));
            at = end + 1;
        }
        request.clear();
        double peak = -1;
        pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::vector<char*> argv;
            for (std::string& arg : args) {
                argv.push_back(arg.data());
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage usage {};
        if (child > 0 && wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
            WEXITSTATUS(status) != 127) {
            peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
        if (!WriteAll(answers, &peak, sizeof peak)) {
            break;
        }
    }
    _exit(0);
}

void StartSpawner() {
    int requests[2];
    int answers[2];
    if (pipe(requests) != 0 || pipe(answers) != 0) {
        return;
    }
    if (fork() == 0) {
        close(requests[1]);
        close(answers[0]);
        Spawn(requests[0], answers[1]);
    }
    close(requests[0]);
    close(answers[1]);
    spawner.requests = requests[1];
    spawner.answers = answers[0];
}

// The peak resident size of the program run with `args` (the program first, its
// output thrown away) as a whole process, in MB; -1 when it could not be run.
double PeakMb(const std::vector<std::string>& args) {
    std::string request;
    for (const std::string& arg : args) {
        request += arg;
        request += '\0';
    }
    request += '\0';
    double peak = -1;
    if (spawner.requests < 0 || !WriteAll(spawner.requests, request.data(), request.size()) ||
        !ReadAll(spawner.answers, &peak, sizeof peak)) {
        return -1;
    }
    return peak;
}

// The same for the `stories` tool; -1 where it is not built.
double ToolPeakMb(std::vector<std::string> args) {
#ifdef STORIES_TOOL
    args.insert(args.begin(), STORIES_TOOL);
    return PeakMb(args);
#else
    (void)args;
    return -1;
#endif
}

// MeasureHere in a new process running this benchmark (see main), which writes the
// figure into a file.
double MeasureInChild(std::int64_t nodes, int what) {
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() /
        ("bench_scheme_" + std::to_string(getpid()) + "_measured.txt");
    double result = -1;
    if (PeakMb({"/proc/self/exe", "--measure-memory", std::to_string(what), std::to_string(nodes),
                out.string()}) >= 0) {
        std::ifstream(out) >> result;
    }
    std::filesystem::remove(out);
    return result;
}

struct ProcessFigures {
    double fileMb = 0;
    double validateMb = 0;  // peak of `stories validate FILE`
    double emptyMb = 0;     // peak of `stories --version`: the process without a document
};

std::map<std::int64_t, MemoryFigures> memory;
std::map<std::int64_t, ProcessFigures> processes;

// `stories validate` of the document as a file, as an author runs it: its peak
// counts the text read as well as the records.
void BM_ValidateProcessMemory(benchmark::State& state) {
    const std::int64_t nodes = state.range(0);
    const auto& text = Document(nodes);
    ProcessFigures figures;
    figures.fileMb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("bench_scheme_" + std::to_string(getpid()) + "_" + std::to_string(nodes) + ".json");
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    for (auto _ : state) {
        figures.validateMb = ToolPeakMb({"validate", file.string()});
        figures.emptyMb = ToolPeakMb({"--version"});
    }
    std::filesystem::remove(file);
    if (figures.validateMb < 0 || figures.emptyMb < 0) {
        state.SkipWithError("the stories tool could not be run");
        return;
    }
    state.counters["file_MB"] = figures.fileMb;
    state.counters["process_peak_MB"] = figures.validateMb;
    state.counters["process_per_file"] = figures.validateMb / figures.fileMb;
    state.counters["above_empty_per_file"] =
        (figures.validateMb - figures.emptyMb) / figures.fileMb;
    processes[nodes] = figures;
}
BENCHMARK(BM_ValidateProcessMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_MemoryAgainstFileSize(benchmark::State& state) {
    const std::int64_t nodes = state.range(0);
    MemoryFigures figures;
    figures.fileMb = static_cast<double>(Document(nodes).size()) / (1024.0 * 1024.0);
    for (auto _ : state) {
        figures.rawPeakMb = MeasureInChild(nodes, 0);
        figures.peakMb = MeasureInChild(nodes, 1);
        figures.retainedMb = MeasureInChild(nodes, 2);
        figures.validatePeakMb = MeasureInChild(nodes, 3);
    }
    state.counters["file_MB"] = figures.fileMb;
    state.counters["raw_parse_peak_MB"] = figures.rawPeakMb;
    state.counters["load_peak_MB"] = figures.peakMb;
    state.counters["retained_MB"] = figures.retainedMb;
    state.counters["peak_per_file"] = figures.peakMb / figures.fileMb;
    state.counters["retained_per_file"] = figures.retainedMb / figures.fileMb;
    state.counters["validate_peak_per_file"] = figures.validatePeakMb / figures.fileMb;
    memory[nodes] = figures;
}
BENCHMARK(BM_MemoryAgainstFileSize)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Keeps each run's time (per iteration, in milliseconds) for the ratios.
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
    if (argc == 5 && std::string_view(argv[1]) == "--measure-memory") {
        const double result = MeasureHere(std::atoll(argv[3]), std::atoi(argv[2]));
        std::ofstream(argv[4]) << result;
        return 0;
    }
    StartSpawner();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto ratio = [&](const std::string& what, const std::string& base, const char* target) {
        auto a = reporter.times.find(what);
        auto b = reporter.times.find(base);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
            return;
        }
        std::printf("%-44s %8.2f ms / %-28s %8.2f ms = %5.2fx  %s\n", what.c_str(), a->second,
                    base.c_str(), b->second, a->second / b->second, target);
    };
    std::printf("\nRatios against the baselines of this run\n");
    for (const char* n : {"10000", "100000", "1000000"}) {
        std::string arg = std::string("/") + n;
        ratio("BM_LoadAndBind" + arg, "BM_RawParse" + arg, "(target <= 2x)");
        ratio("BM_LoadAndBind" + arg, "BM_RawParseNewParser" + arg, "");
        ratio("BM_LoadAndBindKeptParser" + arg, "BM_RawParse" + arg, "");
    }
    for (const char* n : {"10000", "40000"}) {
        const std::string nodes = std::string("BM_Validate/nodes:") + n;
        ratio(nodes + "/broken:1", nodes + "/broken:0", "(the same at both sizes: linear)");
    }
    ratio("BM_NodeSearch/NearTheEnd", "BM_WalkWholeGraph", "(target <= 50 ms)");
    ratio("BM_NodeSearch/NearTheStart", "BM_WalkWholeGraph", "");
    for (const auto& [nodes, m] : memory) {
        std::printf(
            "memory, %lld nodes: file %.1f MB; raw parse peak %.1f MB (%.2fx file); load+bind "
            "peak %.1f MB (%.2fx file, target <= 3x); retained %.1f MB (%.2fx file)\n",
            static_cast<long long>(nodes), m.fileMb, m.rawPeakMb, m.rawPeakMb / m.fileMb, m.peakMb,
            m.peakMb / m.fileMb, m.retainedMb, m.retainedMb / m.fileMb);
        // Validation must not keep more than loading did: its walk resolves nothing.
        std::printf(
            "memory, %lld nodes: validate peak %.1f MB (%.2fx file) against load+bind peak "
            "%.1f MB (%.2fx file)\n",
            static_cast<long long>(nodes), m.validatePeakMb, m.validatePeakMb / m.fileMb, m.peakMb,
            m.peakMb / m.fileMb);
    }
    for (const auto& [nodes, p] : processes) {
        std::printf(
            "memory, %lld nodes: stories validate peak %.1f MB (%.2fx file, target <= 3x); "
            "above the empty process (%.1f MB) %.1f MB (%.2fx file)\n",
            static_cast<long long>(nodes), p.validateMb, p.validateMb / p.fileMb, p.emptyMb,
            p.validateMb - p.emptyMb, (p.validateMb - p.emptyMb) / p.fileMb);
    }
    benchmark::Shutdown();
    close(spawner.requests);  // the spawner ends
    return 0;
}
