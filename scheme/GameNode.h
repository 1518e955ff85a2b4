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
class ResumePoint;
struct NodeSearchOptions;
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

class GameNodeLink {
public:
    // The id of the target node, as written.
    const std::string& NodeId() const { return _node; }
    // The bound target; null before binding and when the id names no node.
    const GameNode* Node() const { return _target; }
    // The first member of "transition": its key (the kind) and its value. Playing
    // the link's node makes a transition object of them (GameNodeTransitionCreator).
    const std::string& TransitionType() const { return _transitionType; }
    const Scheme::JsonValue& TransitionValue() const { return _transitionValue; }

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;
    friend class GameNode;
    std::string _node;
    std::string _transitionType;
    Scheme::JsonValue _transitionValue;
    GameNode* _target = nullptr;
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
    // Defined only on nodes that start a scene: the story's entry and targets of
    // links from another scene (a resume point may start a scene at any node).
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
    // absent or empty.
    GameAnimationPtr Animation() const;

    // Whether playing the node records it as the story's saved node: its flags AND
    // `saveFlags` (the configuration's) is greater than 0.
    bool IsStorable(GameNodeFlags saveFlags) const {
        return static_cast<std::int32_t>(_flags & saveFlags) > 0;
    }

    // A node with flags Undefined, no id, no links, that is the final node.
    static std::unique_ptr<GameNode> CreateFinalNode();

    // Finds the node with this id again, searching from this node (the story's
    // entry), and gives what resuming there needs: the node starts a scene (the
    // nearest scene on the path), shows the nearest animation of the path at its end
    // unless it has its own, and carries the nearest music collection of the path
    // unless it has its own audio. The graph is left as it was: a later ordinary
    // visit of the node plays it as written. For this node's own id the point is
    // this node as written. Throws SchemeError "Node <target> is unreachable from
    // node <this>", or "INFINITE LOOP" past `options.stepLimit` nodes entered, or
    // when no animation is found for a node without its own.
    ResumePoint GetFurther(std::string_view targetNodeId, const NodeSearchOptions& options) const;
    ResumePoint GetFurther(std::string_view targetNodeId) const;

    // The ids of the characters present in this node's scene from this node on:
    // this node and every node reached without entering a node that starts a scene.
    // Throws SchemeError "Null node in the link of node <id>" for a link whose target
    // is not in the story.
    std::set<CharacterId> GetAllCharacters() const;

    // Where the node is written: "/stories/<story>/story/story/scenes/<key>/nodes/<i>";
    // empty for nodes that are not part of a bound story.
    std::string DocumentPointer() const;
    const SceneContentData* Owner() const { return _owner; }

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;

    // What only some nodes have: kept apart so that the many plain nodes of a long
    // story stay small.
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
    // Adds the ids of Characters() without resolving them.
    void CollectCharacterIds(std::set<CharacterId>& ids) const;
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
    // Position in the whole story (set by binding): the walks over the graph keep
    // their visited nodes by it, outside the shared nodes.
    std::uint32_t _ordinal = 0;
};

// How the node search is bounded.
struct NodeSearchOptions {
    // The search enters each node at most once, so only a story of more nodes than
    // this can reach it: a safety net, counted for each search on its own.
    std::int64_t stepLimit = 1000000;
};

// Where a story resumes: a node of the graph and what the path to it from the
// story's entry gives it (a scene to load, the path's animation shown at its end,
// the path's music). A node played as written is a resume point without
// amendments. The node must outlive the point.
class ResumePoint {
public:
    // The node as written (implicit: an ordinary visit is a point without amendments).
    ResumePoint(const GameNode& node)
        : _node(&node), _scene(node.Scene()), _animation(node.Animation()), _audio(node.Audio()) {}

    const GameNode& Node() const { return *_node; }
    // The scene the point starts: the node's own, or the nearest of the path.
    const SceneId& Scene() const { return _scene; }
    // The node's own animation (offset 0), or the path's nearest at its end (offset 1).
    const GameAnimationPtr& Animation() const { return _animation; }
    // The node's own audio, or the path's nearest music collection.
    const AudioDataPtr& Audio() const { return _audio; }

private:
    friend class GameNode;
    const GameNode* _node;
    SceneId _scene;
    GameAnimationPtr _animation;
    AudioDataPtr _audio;
};

}  // namespace Stories::Logic::Settings
