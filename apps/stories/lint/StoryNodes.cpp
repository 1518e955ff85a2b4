/*
 * Flattens a bound story's scenes into one numbered list of nodes and reads what the links between
 * them ask for. The constructor numbers the nodes, and the walk from the entry uses those numbers
 * to mark nodes in a flat vector. The free functions look at one node or link at a time and keep
 * no state.
 */
#include "apps/stories/lint/StoryNodes.h"

#include "platform/core/JsonReader.h"

namespace StoriesTool::Lint {

using namespace Stories::Logic::Settings;

StoryNodes::StoryNodes(const Story& graph) {
    for (const auto& [key, scene] : graph.Scenes()) {
        for (const GameNode& node : scene.Nodes()) {
            _index.emplace(&node, _nodes.size());
            _nodes.push_back(&node);
        }
    }
    const GameNode* entry = graph.FindNode(graph.Entry());
    // An entry that names no node gets the number one past the last, which ReachedFromEntry tests
    // before indexing with it.
    _entry = entry != nullptr ? _index.at(entry) : _nodes.size();
}

std::vector<bool> StoryNodes::ReachedFromEntry() const {
    std::vector<bool> reached(_nodes.size(), false);
    if (_entry >= _nodes.size()) {
        return reached;
    }
    std::vector<std::size_t> stack{_entry};
    reached[_entry] = true;
    while (!stack.empty()) {
        const std::size_t i = stack.back();
        stack.pop_back();
        for (const GameNodeLink& link : _nodes[i]->Links()) {
            if (link.Node() == nullptr) {
                continue;
            }
            const std::size_t t = _index.at(link.Node());
            if (!reached[t]) {
                // Marked when pushed rather than when popped, so a node enters the stack at most
                // once and loops of links end.
                reached[t] = true;
                stack.push_back(t);
            }
        }
    }
    return reached;
}

Activator ActivatorOf(const GameNode& node) {
    const GameNodeActionData* action = node.Action();
    if (action == nullptr) {
        return Activator::None;
    }
    switch (action->Type()) {
        case GameNodeActionType::Dialog:
        case GameNodeActionType::Narration:
        case GameNodeActionType::InputName:
        case GameNodeActionType::FadeScreen:
        case GameNodeActionType::Interactive:
            return Activator::Passable;
        case GameNodeActionType::Choices:
        case GameNodeActionType::Customize:
        case GameNodeActionType::Minigame:
            return Activator::Matcher;
    }
    return Activator::None;
}

std::optional<GameNodeTransitionType> KindOf(const GameNodeLink& link) {
    if (auto kind = EnumFromName<GameNodeTransitionType>(link.TransitionType())) {
        return kind;
    }
    const std::string& text = link.TransitionType();
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow: "12" gives 1, then 1 * 10 + 2 = 12.
    if (text.empty() || text.size() > 9) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    auto kind = static_cast<GameNodeTransitionType>(value);
    // The cast takes a number that names no member too, so membership decides here.
    return IsEnumMember(kind) ? std::optional(kind) : std::nullopt;
}

std::optional<std::int64_t> ChoiceIndex(const GameNodeLink& link) {
    std::int64_t index = 0;
    if (Engine::WholeNumber(link.TransitionValue(), index)) {
        return index;
    }
    return std::nullopt;
}

}  // namespace StoriesTool::Lint
