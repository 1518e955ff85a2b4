// stories inspect FILE --story ID --node ID: prints one node of a bound story as
// JSON, optionally as the node search finds it when a story is resumed there.

#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include <simdjson.h>

#include "commands.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeInspection.h"
#include "scheme/SchemeReader.h"

namespace {

using namespace Stories::Logic::Settings;
using Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator;

// Looks up one node and prints its description on standard output, but only after the whole
// document has passed validation. The options filled by the parser reach RunInspect through the
// runner that AddInspect returns. Scheme errors from reading, from finding the entry or from the
// search all end in one outer handler, which names the file and returns the failure code. A
// missing story or node is reported on the spot with the same code, while a file that cannot be
// loaded counts as a usage error.
struct InspectOptions {
    std::string file;
    std::string story;
    std::string node;
    // A sum of bits: 4 is a single bit, and 5 would be that bit plus the lowest one. The option's
    // range of 0 to 15 keeps the value within the four lowest bits, so the later cast to
    // GameNodeFlags gets no others.
    std::int32_t saveFlags = 4;
    bool resume = false;
};

int RunInspect(const InspectOptions& options) {
    simdjson::padded_string text;
    if (simdjson::padded_string::load(options.file).get(text) != simdjson::SUCCESS) {
        std::cerr << "stories inspect: " << StoriesTool::CannotOpen(options.file) << "\n";
        return StoriesTool::kExitUsage;
    }
    try {
        ReadOptions read;
        read.keepWrittenJson = true;  // "audio" and "action" are shown as written
        auto settings = Stories::Scheme::SchemeReader::Read(text, options.file, read);
        // A node of a document with errors is not shown: the errors are, as
        // validate reports them (transitions made only to see that each can be).
        const ChoicesGameNodeTransitionCreator transitions;
        // Validation collects its errors instead of stopping at the first, so an author sees them
        // together, one a line, before the command gives up.
        auto checked =
            Stories::Scheme::ValidateGameSettings(*settings, text, options.file, transitions);
        if (!checked.Ok()) {
            for (const auto& error : checked.errors) {
                std::cerr << error << "\n";
            }
            return StoriesTool::kExitFailed;
        }
        StoryGameSettings* story = settings->FindStory(StoryId(options.story));
        if (!story) {
            std::cerr << options.file << ": there is no story \"" << options.story << "\"\n";
            return StoriesTool::kExitFailed;
        }
        Story& graph = story->StoryRecord().Graph();
        // The entry is fetched even without --resume, where it is not used afterwards. A story
        // whose entry cannot be had therefore fails in both modes.
        const GameNode* entry = nullptr;
        try {
            entry = &graph.GetEntry();
        } catch (Stories::Scheme::SchemeError& e) {
            // The place is worked out here, where the text is at hand, and stored in the error
            // itself. The bare throw passes on that same object, so the outer handler prints it
            // with the place included.
            e.Locate(text);
            throw;
        }
        // Looked up by id alone, which says nothing about whether the node can be reached from the
        // entry. With --resume the search from the entry comes after this, and a misspelt id gets
        // its own message first.
        const GameNode* node = graph.FindNode(options.node);
        if (!node) {
            std::cerr << options.file << ": story \"" << options.story << "\" has no node \""
                      << options.node << "\"\n";
            return StoriesTool::kExitFailed;
        }
        // Resuming leaves the graph as it is: the point carries the amendments.
        const ResumePoint point = options.resume ? entry->GetFurther(options.node) : *node;
        std::cout << Stories::Scheme::DescribeNode(point,
                                                   static_cast<GameNodeFlags>(options.saveFlags))
                  << "\n";
        return StoriesTool::kExitOk;
    } catch (Stories::Scheme::SchemeError& e) {
        // An error that already names its source keeps it; the file name is filled in only where
        // none was set.
        if (e.Source().empty()) {
            e.SetSource(options.file);
        }
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
}

StoriesTool::CommandRunner AddInspect(CLI::App& tool) {
    auto* command = tool.add_subcommand("inspect", "Print one node of a story as JSON");
    // Shared between the option bindings, which write to it during parsing, and the runner, which
    // reads it later; a local struct would be gone by then.
    auto options = std::make_shared<InspectOptions>();
    command->add_option("FILE", options->file, "the story document (JSON)")->required();
    command->add_option("--story", options->story, "the story's id")->required();
    command->add_option("--node", options->node, "the node's id")->required();
    command
        ->add_option("--save-flags", options->saveFlags,
                     "the save flags \"storable\" is computed against (a sum of node flag "
                     "bits)")
        ->default_val(4)
        ->check(CLI::Range(0, 15));
    command->add_flag("--resume", options->resume,
                      "describe the node as the node search finds it from the story's entry "
                      "when the story is resumed there (with its scene, animation and music)");
    command->footer(
        "Prints one JSON object: \"id\"; \"scene\" (id or null); \"flags\"; \"storable\";\n"
        "\"animation\" ({\"name\", \"offset\"} or null); \"audio\" (the actions as written, or "
        "null);\n"
        "\"action\" (null, or {\"type\": name, <payload key>: payload as written});\n"
        "\"characters\" (id -> {\"position\", \"direction\", \"animations\"}); \"links\"\n"
        "([{\"node\", \"transition\": {kind: parameter}}]).\n"
        "Exit codes: 0 printed; 1 the document is not valid, or the story or node is missing "
        "or cannot be reached; 2 bad command line or FILE cannot be opened.");
    return [options] { return RunInspect(*options); };
}

const bool registered = StoriesTool::RegisterCommand("inspect", &AddInspect);

}  // namespace
