#pragma once

// A bound story's nodes in document order, numbered, with what the authors'
// checks and pictures ask of them: which nodes the entry reaches, the kind of
// each link's transition and the answer it waits for.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "scheme/StoryScheme.h"

namespace StoriesTool::Lint {

class StoryNodes {
public:
    // The story must be bound.
    explicit StoryNodes(const Stories::Logic::Settings::Story& graph);

    std::size_t Size() const { return _nodes.size(); }
    const Stories::Logic::Settings::GameNode& operator[](std::size_t i) const { return *_nodes[i]; }
    std::size_t IndexOf(const Stories::Logic::Settings::GameNode& node) const {
        return _index.at(&node);
    }
    // The entry's number; Size() when the entry names no node.
    std::size_t Entry() const { return _entry; }

    // Whether some path of links from the entry reaches each node.
    std::vector<bool> ReachedFromEntry() const;

private:
    std::vector<const Stories::Logic::Settings::GameNode*> _nodes;
    std::unordered_map<const Stories::Logic::Settings::GameNode*, std::size_t> _index;
    std::size_t _entry = 0;
};

// What a node's action hands its links: a window that finishes (Passthrough
// waits for it), something that gives an answer index (Choice waits for it), or
// nothing.
enum class Activator { None, Passable, Matcher };
Activator ActivatorOf(const Stories::Logic::Settings::GameNode& node);

// A link's transition kind as the game's factory reads it (a member name with
// case, or its number as text); none for a kind the factory refuses.
std::optional<Stories::Logic::Settings::GameNodeTransitionType> KindOf(
    const Stories::Logic::Settings::GameNodeLink& link);

// The answer index a Choice link waits for; none when its value is no whole number.
std::optional<std::int64_t> ChoiceIndex(const Stories::Logic::Settings::GameNodeLink& link);

}  // namespace StoriesTool::Lint
