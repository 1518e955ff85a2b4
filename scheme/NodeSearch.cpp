// The two walks over a bound story graph: finding a saved node again from the
// story's entry (to resume there), and collecting the characters of a scene.
//
// Both visit every node at most once. A walk that guards only the current path
// would revisit the nodes after every merge of branches once per path, which grows
// exponentially with the choices of a story. In a graph without cycles
// the order of first visits is the same, so the first node found and everything
// taken from the path to it are the same; with cycles every reachable node is still
// visited.

#include <atomic>
#include <vector>

#include "scheme/GameNode.h"
#include "scheme/SchemeError.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic::Settings {

namespace {

std::int64_t searchStepLimit = 1000000;

// Each walk stamps the nodes it has entered with its own number.
std::uint32_t NextWalkMark() {
    static std::uint32_t mark = 0;
    ++mark;
    if (mark == 0) {
        ++mark;  // 0 means "never visited"; a wrap after 2^32 walks only costs a revisit.
    }
    return mark;
}

}  // namespace

void GameNode::SetSearchStepLimit(std::int64_t limit) {
    searchStepLimit = limit;
}

std::int64_t GameNode::SearchStepLimit() {
    return searchStepLimit;
}

GameNode& GameNode::GetFurther(std::string_view targetNodeId) {
    if (_id == targetNodeId) {
        return *this;
    }

    struct Frame {
        GameNode* node;
        std::size_t nextLink;
        bool pushedScene;
        bool pushedAnimation;
        bool pushedAudio;
    };
    const std::uint32_t mark = NextWalkMark();
    std::vector<Frame> path;
    std::vector<SceneId> scenes;
    std::vector<GameAnimationPtr> animations;
    std::vector<AudioDataPtr> audio;
    std::int64_t steps = 0;

    // Enters `start`: pushes what it carries, then compares its direct links with
    // the target before anything deeper is searched. Returns the amended target
    // when one of them leads there.
    auto enter = [&](GameNode* start) -> GameNode* {
        if (start->_searchMark == mark) {
            return nullptr;
        }
        if (++steps > searchStepLimit) {
            throw Scheme::SchemeError("INFINITE LOOP");
        }
        start->_searchMark = mark;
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
            GameNode& found = *link._target;
            if (found.Scene().IsUndefined() && !scenes.empty()) {
                found.MutableDetails().scene = scenes.back();
            }
            if (!found.Animation()) {
                if (animations.empty()) {
                    throw Scheme::SchemeError(
                        "Node " + found._id +
                            " has no animation, and no node on the path to it from node " + _id +
                            " has one",
                        found.DocumentPointer());
                }
                Details& details = found.MutableDetails();
                details.gameAnimation = GameAnimation::Create(animations.back()->Name(), 1);
                details.animationMade = true;
            }
            if (!found._audio) {
                // The nearest music collection of the path; sound actions above it
                // are not carried over.
                while (!audio.empty()) {
                    const auto& top = audio.back();
                    if (!top->Actions().empty() &&
                        top->Actions().front().Type() == AudioActionType::PlayCollection) {
                        found._audio = top;
                        break;
                    }
                    audio.pop_back();
                }
            }
            return &found;
        }
        return nullptr;
    };

    GameNode* found = enter(this);
    while (!found && !path.empty()) {
        Frame& top = path.back();
        if (top.nextLink < top.node->_links.size()) {
            GameNode* next = top.node->_links[top.nextLink++]._target;
            if (next) {
                found = enter(next);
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
    return *found;
}

std::set<CharacterId> GameNode::GetAllCharacters() const {
    std::set<CharacterId> characters;
    const std::uint32_t mark = NextWalkMark();
    struct Frame {
        const GameNode* node;
        std::size_t nextLink;
    };
    std::vector<Frame> path;
    auto visit = [&](const GameNode* node) {
        node->_searchMark = mark;
        for (const auto& [id, variant] : node->Characters()) {
            characters.insert(id);
        }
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
        if (target->Scene().IsUndefined() && target->_searchMark != mark) {
            visit(target);
        }
    }
    return characters;
}

}  // namespace Stories::Logic::Settings
