#pragma once

// A node of a story graph and its outgoing links.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scheme/CharacterRecords.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "scheme/JsonValue.h"
#include "scheme/NodePayloads.h"
#include "scheme/OrderedMap.h"

namespace Stories::Scheme {
class SchemeReader;
class StoryBinder;
}  // namespace Stories::Scheme

namespace Stories::Logic::Settings {

using Data::SceneId;
class GameNode;
class SceneContentData;

// The stage animation state a node plays: its name and the normalized start time
// (0 from the start, 1 shows the end state).
class GameAnimation final : public Data::IUndefinedable {
public:
    GameAnimation(std::string animation, float offset)
        : _animation(std::move(animation)), _offset(offset) {}
    static std::shared_ptr<const GameAnimation> Create(std::string name, float offset) {
        return std::make_shared<const GameAnimation>(std::move(name), offset);
    }

    const std::string& Name() const { return _animation; }
    float Offset() const { return _offset; }
    bool IsUndefined() const override { return _animation.empty(); }

private:
    std::string _animation;
    float _offset;
};

using GameAnimationPtr = std::shared_ptr<const GameAnimation>;

// Whether a link may be followed now.
class IGameNodeTransition {
public:
    virtual ~IGameNodeTransition() = default;
    virtual bool Match() = 0;
};

// The process-wide factory that turns a link's transition (kind, parameter) into
// a transition object. The playback layer installs its implementation before the
// story document is read.
class GameNodeTransitionCreator {
public:
    virtual ~GameNodeTransitionCreator() = default;

    // Forwards to the installed factory; throws std::logic_error when none is.
    static std::unique_ptr<IGameNodeTransition> Create(std::string_view typeStr,
                                                       const Scheme::JsonValue& param);
    static void Install(std::unique_ptr<GameNodeTransitionCreator> impl);
    static GameNodeTransitionCreator* Instance();

protected:
    virtual std::unique_ptr<IGameNodeTransition> DoCreate(std::string_view typeStr,
                                                          const Scheme::JsonValue& param) = 0;
};

class GameNodeLink {
public:
    // The id of the target node, as written.
    const std::string& NodeId() const { return _node; }
    // The bound target; null before binding and when the id names no node.
    GameNode* Node() const { return _target; }
    // The first member of "transition": its key (the kind) and its value.
    const std::string& TransitionType() const { return _transitionType; }
    const Scheme::JsonValue& TransitionValue() const { return _transitionValue; }
    // The transition object, made on first use by GameNodeTransitionCreator and kept
    // for the life of the link. Creation errors propagate (and are raised again on
    // the next call).
    IGameNodeTransition& Transition() const;

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;
    friend class GameNode;
    std::string _node;
    std::string _transitionType;
    Scheme::JsonValue _transitionValue;
    GameNode* _target = nullptr;
    mutable std::unique_ptr<IGameNodeTransition> _transition;
};

// Per-character changes to the scene defaults at a node: null removes the
// character, an object changes fields of the node's copy.
using OverrideMap = OrderedMap<CharacterId, Scheme::JsonValue>;

class GameNode {
public:
    GameNode() = default;
    GameNode(const GameNode&) = delete;
    GameNode& operator=(const GameNode&) = delete;
    GameNode(GameNode&&) noexcept = default;
    GameNode& operator=(GameNode&&) noexcept = default;

    const std::string& Id() const { return _id; }
    GameNodeFlags Flags() const { return _flags; }
    // None when the node has no "audio" (or the node search gave it none).
    const AudioDataPtr& Audio() const { return _audio; }
    const GameNodeActionData* Action() const { return _action; }
    std::span<const GameNodeLink> Links() const { return _links; }
    // Defined only on nodes that start a scene: the story's entry, targets of links
    // from another scene, and nodes the node search found.
    const SceneId& Scene() const { return _details ? _details->scene : NoScene(); }
    bool IsFinalNode() const { return _isFinalNode; }

    // The characters present at this node: the scene defaults (copies), changed by
    // the overrides, plus the node's own characters, in that order. Empty before the
    // story is bound.
    const CharacterMap& Characters() const;
    // The node's own "characters" (ids set from the keys); null when absent.
    const CharacterMap* NodeCharacters() const {
        return _details ? _details->nodeCharacters.get() : nullptr;
    }
    const OverrideMap* OverrideCharacterParameters() const {
        return _details ? _details->overrides.get() : nullptr;
    }

    // The "animation" as written (empty when absent).
    const std::string& AnimationName() const {
        return _details ? _details->animation : NoAnimationName();
    }
    // The stage animation: made once from "animation" at offset 0; none when that is
    // absent or empty, unless the node search gave the node one.
    GameAnimationPtr Animation() const;

    // Flags AND the process-wide save flags is greater than 0.
    bool IsStorable() const;
    static void SetSaveFlags(GameNodeFlags flags);
    static GameNodeFlags SaveFlags();

    // A node with flags Undefined, no id, no links, that is the final node.
    static std::unique_ptr<GameNode> CreateFinalNode();

    // Finds the node with this id again, searching from this node (the story's
    // entry) and amends it for resuming there: it starts a scene (the nearest scene
    // on the path), shows the nearest animation of the path at its end unless it has
    // its own, and carries the nearest music collection of the path unless it has
    // its own audio. Returns this node unchanged for its own id. Throws SchemeError
    // "Node <target> is unreachable from node <this>", or "INFINITE LOOP" past the
    // step limit, or when no animation is found for a node without its own.
    GameNode& GetFurther(std::string_view targetNodeId);

    // The ids of the characters present in this node's scene from this node on:
    // this node and every node reached without entering a node that starts a scene.
    // Throws SchemeError "Null node in the link of node <id>" for a link whose target
    // is not in the story.
    std::set<CharacterId> GetAllCharacters() const;

    // Where the node is written: "/stories/<story>/story/story/scenes/<key>/nodes/<i>";
    // empty for nodes that are not part of a bound story.
    std::string DocumentPointer() const;
    const SceneContentData* Owner() const { return _owner; }

    // The search's safety net: it enters each node at most once, so only a story of
    // more nodes than this limit (1,000,000 unless set) can reach it. Counted for
    // each search on its own.
    static void SetSearchStepLimit(std::int64_t limit);
    static std::int64_t SearchStepLimit();

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;

    // What only some nodes have, or have only once they are played or searched:
    // kept apart so that the many plain nodes of a long story stay small.
    struct Details {
        std::unique_ptr<OverrideMap> overrides;
        std::unique_ptr<CharacterMap> nodeCharacters;
        std::string animation;
        SceneId scene;
        GameAnimationPtr gameAnimation;
        bool animationMade = false;
        // The resolved characters are checked when the story is bound and made on
        // first use: copies of every scene default at every node would cost far
        // more memory than the document itself.
        std::unique_ptr<CharacterMap> characters;
    };
    Details& MutableDetails() const {
        if (!_details) {
            _details = std::make_unique<Details>();
        }
        return *_details;
    }
    static const SceneId& NoScene();
    static const std::string& NoAnimationName();

    std::string _id;
    std::span<GameNodeLink> _links;         // in the scene's one array of links
    GameNodeActionData* _action = nullptr;  // in the scene's array of actions
    AudioDataPtr _audio;
    mutable std::unique_ptr<Details> _details;
    const SceneContentData* _owner = nullptr;  // set by binding
    GameNodeFlags _flags = GameNodeFlags::Undefined;
    std::uint32_t _index = 0;  // position in the scene's "nodes"
    bool _isFinalNode = false;
    // The action is a customization screen (set by the reader, so that binding
    // need not look at every node's action).
    bool _customizes = false;
    mutable std::uint32_t _searchMark = 0;  // visit stamp of the current walk
};

}  // namespace Stories::Logic::Settings
