// stories graph: a story as a picture (scenes as clusters, node kinds by shape,
// storable nodes marked, answers and their costs on the links, unreachable nodes
// grey), as dot text or drawn by Graphviz.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "apps/stories/lint/GameData.h"
#include "apps/stories/lint/StoryGraph.h"
#include "commands.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeReader.h"
#include "scheme/StoryDocumentFile.h"

namespace {

using namespace StoriesTool::Lint;

// Turns one story of a document into dot text and either writes that text or hands it to Graphviz.
// AddGraph declares the options and binds them to a shared GraphCommandOptions; the runner it
// returns passes them to RunGraph once the command line is parsed. RunGraph opens the document,
// reads it into settings, picks the story, gathers save flags and answer texts from the data
// folder, and only then builds the dot text. Messages go to standard error, so standard output
// holds nothing but the graph.
struct GraphCommandOptions {
    std::string assets = STORIES_ASSETS_DIR;
    std::string scheme;
    std::string story;
    std::string format = "dot";
    std::string out;
    std::string lang = "en";
};

int RunGraph(const GraphCommandOptions& o) {
    // Only dot text may go to standard output. This is checked here rather than by the parser,
    // because whether --out is needed depends on the value of --format.
    if (o.format != "dot" && o.out.empty()) {
        std::cerr << "stories graph: --format " << o.format << " needs --out FILE\n";
        return StoriesTool::kExitUsage;
    }
    const std::filesystem::path assets = o.assets;
    const std::string file = o.scheme.empty() ? DefaultStoryDocument(assets).string() : o.scheme;
    auto document = Stories::Scheme::StoryDocumentFile::Open(
        file, Stories::Scheme::SchemeReader::kMaxDocumentBytes + 1);
    if (!document) {
        std::cerr << "stories graph: " << StoriesTool::CannotOpen(file) << "\n";
        return StoriesTool::kExitUsage;
    }
    std::unique_ptr<Stories::Logic::Settings::GameSettings> settings;
    try {
        settings = Stories::Scheme::SchemeReader::Read(*document, file);
    } catch (const Stories::Scheme::SchemeError& e) {
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }
    // An unknown id is answered with the ids that do exist, joined by commas: stories a and b are
    // listed as "a, b", and a document without stories says "none".
    auto* story = settings->FindStory(Stories::Logic::Data::StoryId(o.story));
    if (story == nullptr) {
        std::string names;
        for (const auto& [id, s] : settings->StoriesData()) {
            names += (names.empty() ? "" : ", ") + id.Value();
        }
        std::cerr << file << ": there is no story \"" << o.story << "\" (the stories are "
                  << (names.empty() ? "none" : names) << ")\n";
        return StoriesTool::kExitFailed;
    }

    GraphOptions options;
    options.saveFlags = SaveFlagsOf(assets);
    // Anything but "ru" selects En.json; the check on --lang lets only en and ru through.
    const auto localeFile = assets / "Locales" / (o.lang == "ru" ? "Ru.json" : "En.json");
    // Texts are an extra. A locale file that cannot be read is passed over without a word and one
    // that does not parse gives a message, but in both cases options.texts stays as it was, the
    // graph is still drawn and the exit code does not change.
    if (auto text = Engine::ReadFile(localeFile)) {
        try {
            options.texts = Stories::Localization::ReadLocaleFile(*text, localeFile.string());
        } catch (const Engine::JsonError& e) {
            std::cerr << "stories graph: answers are labelled by their keys: " << e.what() << "\n";
        }
    }
    std::string dot;
    try {
        dot = StoryDot(*story, options);
    } catch (Stories::Scheme::SchemeError& e) {
        // An error thrown while drawing still has to be given its place and file name, so the
        // document is kept open until here. The error is caught by non-const reference because
        // Locate and SetSource change it before it is printed.
        document->Restore();
        auto text = document->Text();
        e.Locate({text.data(), text.size()});
        e.SetSource(file);
        std::cerr << e.what() << "\n";
        return StoriesTool::kExitFailed;
    }

    // Both ways through this block return, so the code after it deals with svg and png alone, and
    // there o.out is known to be set by the check at the top.
    if (o.format == "dot") {
        if (o.out.empty()) {
            std::cout << dot;
            return StoriesTool::kExitOk;
        }
        try {
            Engine::WriteFileAtomically(o.out, dot);
        } catch (const std::exception& e) {
            std::cerr << "stories graph: " << e.what() << "\n";
            return StoriesTool::kExitUsage;
        }
        return StoriesTool::kExitOk;
    }
    // An empty string means the picture was made; any other is the reason it was not, and ends
    // with exit code 2 like a file that cannot be written.
    const std::string problem = DrawWithGraphviz(dot, o.format, o.out);
    if (!problem.empty()) {
        std::cerr << "stories graph: " << problem << "\n";
        return StoriesTool::kExitUsage;
    }
    return StoriesTool::kExitOk;
}

StoriesTool::CommandRunner AddGraph(CLI::App& tool) {
    auto* command = tool.add_subcommand(
        "graph",
        "A story as a picture: scenes as clusters, node kinds by shape, storable nodes marked, "
        "answers and their costs on the links, unreachable nodes grey");
    // The parser keeps references to these fields and fills them after this function has returned,
    // so they live on the heap. The returned runner holds a share of them and keeps them alive
    // until it has run.
    auto o = std::make_shared<GraphCommandOptions>();
    command
        ->add_option("--assets", o->assets,
                     "the game's data folder (default: the bundled data): its configuration's "
                     "save flags and its locale files' texts for the answers")
        ->check(CLI::ExistingDirectory);
    command->add_option("--scheme", o->scheme,
                        "the story document (default: the one the data folder's configuration "
                        "names)");
    command->add_option("--story", o->story, "the story to draw")->required();
    command
        ->add_option("--format", o->format,
                     "dot (default, written by the tool), svg or png "
                     "(drawn by Graphviz's dot)")
        ->check(CLI::IsMember({"dot", "svg", "png"}));
    command->add_option("--out", o->out,
                        "the file to write (dot goes to standard output without it)");
    command->add_option("--lang", o->lang, "the language of the answers' texts: en (default) or ru")
        ->check(CLI::IsMember({"en", "ru"}));
    command->footer(
        "Shapes: Dialog box, Narration note, Choices diamond, Customize hexagon, InputName\n"
        "parallelogram, FadeScreen house, Interactive octagon, Minigame double octagon, no action\n"
        "ellipse. Storable nodes have a double border, the entry a bold one; red dashed links are\n"
        "never followed. svg and png need Graphviz (the Debian package graphviz).\n"
        "Exit codes: 0 written; 1 the document does not read or bind, or has no such story; 2 bad\n"
        "command line, a file that cannot be opened or written, or no Graphviz.");
    return [o] { return RunGraph(*o); };
}

// The initializer is what matters here: it runs before main and adds the command to the tool's
// table, so no list of commands has to name this one.
const bool registered = StoriesTool::RegisterCommand("graph", &AddGraph);

}  // namespace
