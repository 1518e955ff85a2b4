// stories generate --nodes N --out FILE: writes a valid story document of N nodes
// for benchmarks and tests.

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands.h"
#include "platform/core/Files.h"
#include "scheme/StoryGenerator.h"

namespace {

struct GenerateOptions {
    Stories::Scheme::StoryGeneratorOptions generator;
    std::string out;
    bool compact = false;
};

int RunGenerate(GenerateOptions& options) {
    // The file is written where it is asked for, not in folders made on the way:
    // a mistyped folder would otherwise leave the document somewhere unexpected.
    std::filesystem::path folder = std::filesystem::path(options.out).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::cerr << "stories generate: the folder " << folder.string() << " of " << options.out
                  << " does not exist\n";
        return StoriesTool::kExitUsage;
    }
    options.generator.indent = !options.compact;
    std::string document;
    try {
        document = Stories::Scheme::GenerateStoryDocument(options.generator);
    } catch (const std::invalid_argument& e) {
        std::cerr << "stories generate: " << e.what() << "\n";
        return StoriesTool::kExitUsage;
    }
    try {
        Engine::WriteFileAtomically(options.out, document);
    } catch (const std::exception& e) {
        std::cerr << "stories generate: " << e.what() << "\n";
        return StoriesTool::kExitUsage;
    }
    std::cout << "wrote " << options.out << ": story \"generated\", " << options.generator.nodes
              << " nodes, " << document.size() << " bytes\n";
    return StoriesTool::kExitOk;
}

StoriesTool::CommandRunner AddGenerate(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "generate",
        "Write a valid story document of N nodes (dialog, narration and choices whose branches "
        "merge again, overrides, music and sounds) for benchmarks and tests");
    auto options = std::make_shared<GenerateOptions>();
    // The document is built in memory before it is written, some 300 bytes a
    // node: ten million nodes is some gigabytes, a hundred million more than a
    // machine has, and the tool would be killed rather than report anything.
    command->add_option("--nodes", options->generator.nodes, "number of nodes")
        ->required()
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{10000000}));
    // The parser would take "-1" as the largest seed and a number past the
    // largest as the largest: a seed is only ever its digits, within range.
    const CLI::Validator wholeSeed(
        [](std::string& text) -> std::string {
            std::uint64_t seed = 0;
            const char* end = text.data() + text.size();
            auto [stop, ec] = std::from_chars(text.data(), end, seed);
            if (text.empty() || ec != std::errc() || stop != end) {
                return "Value " + text + " is not a whole number from 0 to " +
                       std::to_string(std::numeric_limits<std::uint64_t>::max());
            }
            return {};
        },
        "0 to 2^64-1");
    command->add_option("--seed", options->generator.seed, "seed of the random choices")
        ->default_val(1)
        ->check(wholeSeed);
    command
        ->add_option("--scene-size", options->generator.sceneSize,
                     "about this many nodes per scene")
        ->default_val(200)
        ->check(CLI::Range(10, 1000000));
    command
        ->add_option("--choice-every", options->generator.choiceEvery,
                     "a question with two answers every this many nodes")
        ->default_val(10)
        ->check(CLI::Range(4, 1000000));
    auto* broken =
        command
            ->add_option("--broken-link-every", options->generator.brokenLinkEvery,
                         "every this many nodes a plain link names a missing node (0: none)")
            ->default_val(0)
            ->check(CLI::Range(0, 1000000));
    command
        ->add_flag("--bundled-characters", options->generator.bundledCharacters,
                   "a story the bundled game plays by itself (stories play --auto): its "
                   "characters, stages and music, with dialog, question and narration nodes")
        ->excludes(broken);
    command->add_flag("--compact", options->compact, "write without indentation");
    command
        ->add_option("--out", options->out,
                     "the file to write (replaced atomically; its folder must exist)")
        ->required();
    command->footer(
        "The story's id is \"generated\"; its nodes are \"n0\" (the entry) to \"n<N-1>\".\n"
        "Exit codes: 0 written; 2 bad command line or FILE cannot be written.");
    return [options] { return RunGenerate(*options); };
}

const bool registered = StoriesTool::RegisterCommand("generate", &AddGenerate);

}  // namespace
