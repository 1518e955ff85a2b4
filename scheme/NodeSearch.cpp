// The two walks over a bound story graph: finding a saved node again from the
// story's entry (to resume there), and collecting the characters of a scene.
//
// Both visit every node at most once. A walk that guards only the current path
// would revisit the nodes after every merge of branches once per path, which grows
// exponentially with the choices of a story. In a graph without cycles
// the order of first visits is the same, so the first node found and everything
// taken from the path to it are the same; with cycles every reachable node is still
// visited.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "scheme/GameNode.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic::Settings {

namespace {

// The nodes a walk has entered, by their position in the story. Kept by the walk
// itself, so that walking never writes into the shared graph (two walks may run
// over one graph, and the nodes stay as they were bound).
class VisitedNodes {
public:
    // Marks the node; false when it was marked already.
    bool Insert(std::uint32_t ordinal) {
        const std::size_t word = ordinal / 64;
        if (word >= _bits.size()) {
            _bits.resize(std::max<std::size_t>(word + 1, _bits.size() * 2), 0);
        }
        const std::uint64_t bit = std::uint64_t{1} << (ordinal % 64);
        if (_bits[word] & bit) {
            return false;
        }
        _bits[word] |= bit;
        return true;
    }
    bool Contains(std::uint32_t ordinal) const {
        const std::size_t word = ordinal / 64;
        return word < _bits.size() && (_bits[word] >> (ordinal % 64) & 1) != 0;
    }

private:
    std::vector<std::uint64_t> _bits;
};

}  // namespace

ResumePoint GameNode::GetFurther(std::string_view targetNodeId) const {
    return GetFurther(targetNodeId, NodeSearchOptions{});
}

ResumePoint GameNode::GetFurther(std::string_view targetNodeId,
                                 const NodeSearchOptions& options) const {
    if (_id == targetNodeId) {
        return ResumePoint(*this);
    }

    struct Frame {
        const GameNode* node;
        std::size_t nextLink;
        bool pushedScene;
        bool pushedAnimation;
        bool pushedAudio;
    };
    VisitedNodes visited;
    std::vector<Frame> path;
    std::vector<SceneId> scenes;
    std::vector<GameAnimationPtr> animations;
    std::vector<AudioDataPtr> audio;
    std::int64_t steps = 0;
    std::optional<ResumePoint> found;

    // Enters `start`: pushes what it carries, then compares its direct links with
    // the target before anything deeper is searched. Makes the resume point when one
    // of them leads there.
    auto enter = [&](const GameNode* start) {
        if (visited.Contains(start->_ordinal)) {
            return;
        }
        if (++steps > options.stepLimit) {
            throw Scheme::SchemeError("INFINITE LOOP");
        }
        visited.Insert(start->_ordinal);
        Frame frame{start, 0, false, false, false};
        if (!start->Scene().IsUndefined()) {
            scenes.push_back(start->Scene());
            frame.pushedScene = true;
        }
        if (auto animation = start->Animation(); animation && !animation->IsUndefined()) {
            animations.push_back(std::move(animation));
            frame.pushedAnimation = true;
        }
        if (start->_audio && !start->_audio->IsUndefined()) {
            audio.push_back(start->_audio);
            frame.pushedAudio = true;
        }
        path.push_back(frame);

        for (const GameNodeLink& link : start->_links) {
            if (link._node != targetNodeId || !link._target) {
                continue;
            }
            ResumePoint point(*link._target);
            if (point._scene.IsUndefined() && !scenes.empty()) {
                point._scene = scenes.back();
            }
            if (!point._animation) {
                if (animations.empty()) {
                    throw Scheme::SchemeError(
                        "Node " + point.Node()._id +
                            " has no animation, and no node on the path to it from node " + _id +
                            " has one",
                        point.Node().DocumentPointer());
                }
                point._animation = GameAnimation::Create(animations.back()->Name(), 1);
            }
            if (!point._audio) {
                // The nearest music collection of the path; sound actions above it
                // are not carried over.
                for (auto top = audio.rbegin(); top != audio.rend(); ++top) {
                    const auto& actions = (*top)->Actions();
                    if (!actions.empty() &&
                        actions.front().Type() == AudioActionType::PlayCollection) {
                        point._audio = *top;
                        break;
                    }
                }
            }
            found.emplace(std::move(point));
            return;
        }
    };

    enter(this);
    while (!found && !path.empty()) {
        Frame& top = path.back();
        if (top.nextLink < top.node->_links.size()) {
            const GameNode* next = top.node->_links[top.nextLink++]._target;
            if (next) {
                enter(next);
            }
            continue;
        }
        if (top.pushedScene && !scenes.empty()) {
            scenes.pop_back();
        }
        if (top.pushedAnimation && !animations.empty()) {
            animations.pop_back();
        }
        if (top.pushedAudio && !audio.empty()) {
            audio.pop_back();
        }
        path.pop_back();
    }
    if (!found) {
        throw Scheme::SchemeError("Node " + std::string(targetNodeId) +
                                  " is unreachable from node " + _id);
    }
    return std::move(*found);
}

void GameNode::CollectCharacterIds(std::set<CharacterId>& ids) const {
    if (!_owner) {
        return;  // as Characters(): none before the story is bound
    }
    // Only the ids: resolving (and keeping) every node's characters would hold a
    // copy of the scene defaults per node, far more than the document. Binding has
    // already refused overrides of absent characters and doubled own characters.
    const OverrideMap* overrides = OverrideCharacterParameters();
    for (const auto& [id, variant] : _owner->DefaultCharacters()) {
        if (overrides) {
            if (const Scheme::JsonValue* changes = overrides->Find(id);
                changes && changes->IsNull()) {
                continue;
            }
        }
        ids.insert(id);
    }
    if (const CharacterMap* own = NodeCharacters()) {
        for (const auto& [id, variant] : *own) {
            ids.insert(id);
        }
    }
}

std::set<CharacterId> GameNode::GetAllCharacters() const {
    std::set<CharacterId> characters;
    VisitedNodes visited;
    struct Frame {
        const GameNode* node;
        std::size_t nextLink;
    };
    std::vector<Frame> path;
    auto visit = [&](const GameNode* node) {
        visited.Insert(node->_ordinal);
        node->CollectCharacterIds(characters);
        path.push_back({node, 0});
    };
    visit(this);
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.nextLink >= top.node->_links.size()) {
            path.pop_back();
            continue;
        }
        std::size_t index = top.nextLink++;
        const GameNodeLink& link = top.node->_links[index];
        if (!link._target) {
            std::string pointer = top.node->DocumentPointer();
            if (!pointer.empty()) {
                pointer += "/links/" + std::to_string(index) + "/node";
            }
            throw Scheme::SchemeError("Null node in the link of node " + top.node->_id,
                                      std::move(pointer));
        }
        const GameNode* target = link._target;
        if (target->Scene().IsUndefined() && !visited.Contains(target->_ordinal)) {
            visit(target);
        }
    }
    return characters;
}

}  // namespace Stories::Logic::Settings
