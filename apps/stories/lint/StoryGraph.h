#pragma once

// A story as a picture: the graph in Graphviz's dot language, written here, and
// drawn into SVG or PNG by Graphviz's own `dot` when it is installed.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/LocalesStorage.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool::Lint {

struct GraphOptions {
    // Which nodes a save records (the configuration's "saveFlags").
    Stories::Logic::Settings::GameNodeFlags saveFlags =
        Stories::Logic::Settings::GameNodeFlags::SavePoint;
    // Answers are labelled with their text in this table when it has one, with
    // their locale key otherwise.
    std::shared_ptr<const Vesk::Localization::TranslationData> texts;
    // What runs of the game took (stories autoplay), by node number in document
    // order and by link number within its node: entered nodes are green, nodes
    // no run entered red, links taken green and links not taken red. None
    // draws no coverage.
    const std::vector<bool>* enteredNodes = nullptr;
    const std::vector<std::vector<bool>>* takenLinks = nullptr;
};

// The bound story as one dot digraph: each scene a cluster ("cluster_<n>",
// labelled "scene <id>"), each node a vertex named by its id with its kind by
// shape (Dialog box, Narration note, Choices diamond, Customize hexagon,
// InputName parallelogram, FadeScreen house, Interactive octagon, Minigame
// double octagon, none ellipse), storable nodes with a double border, the entry
// bold, nodes no path reaches grey and dashed; each link an edge labelled with
// its transition (an answer's text and cost, a wait's seconds). Throws
// SchemeError when the story does not bind.
std::string StoryDot(Stories::Logic::Settings::StoryGameSettings& story,
                     const GraphOptions& options);

// The executable `program` in a folder of PATH, or none.
std::optional<std::filesystem::path> FindOnPath(std::string_view program);

// Draws `dotText` with Graphviz's dot into `out` as `format` ("svg" or "png"):
// dot is started with its arguments as a list (no shell), reads the graph on
// its standard input. Returns an empty text when drawn, else why not (dot is not
// installed, or failed: its own messages go to standard error).
std::string DrawWithGraphviz(std::string_view dotText, std::string_view format,
                             const std::filesystem::path& out);

}  // namespace StoriesTool::Lint
