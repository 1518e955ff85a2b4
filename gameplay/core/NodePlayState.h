#pragma once

// The state of playing one node of a running scene, kept apart from the story graph.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "gameplay/transitions/Activators.h"
#include "scheme/GameNode.h"
#include "scheme/GameNodeTransition.h"

namespace Stories::Gameplay::Core {

// One visit of a node: a transition object for each of the node's links, made when
// the node is entered, and what they hold while it plays (timers, the stage animator,
// the activator the node's action returned), and the node's characters as the stage
// shows them (wearing the player's current looks). The running scene owns it and drops it
// on leaving the node, so a later visit of the same node, or another scene playing
// the same graph, starts afresh: nothing of a visit stays in the shared graph.
//
// The transitions are kept as the scene's link array keeps the node's links: one run
// in link order, addressed by a link's position in that run or by the link record.
class NodePlayState {
public:
    // Makes the transitions of `point`'s node, in link order, with `transitions`.
    // Throws what the factory throws for the first link whose transition cannot be
    // made. The node (and so the graph) must outlive the state.
    NodePlayState(Logic::Settings::ResumePoint point,
                  const Logic::Settings::GameNodeTransitionCreator& transitions);

    NodePlayState(const NodePlayState&) = delete;
    NodePlayState& operator=(const NodePlayState&) = delete;
    NodePlayState(NodePlayState&&) noexcept = default;
    NodePlayState& operator=(NodePlayState&&) noexcept = default;

    // The node as this visit plays it: as written, or with a resume point's scene,
    // animation and music.
    const Logic::Settings::ResumePoint& Point() const { return _point; }
    const Logic::Settings::GameNode& Node() const { return _point.Node(); }

    std::size_t LinkCount() const { return _transitions.size(); }
    // The transition of the node's `index`-th link; throws std::out_of_range past
    // the last link.
    Logic::Settings::IGameNodeTransition& Transition(std::size_t index) const;
    // The transition of `link`, one of the node's own link records; throws
    // std::out_of_range for a link of another node.
    Logic::Settings::IGameNodeTransition& Transition(
        const Logic::Settings::GameNodeLink& link) const;

    // Arms the links with what the node's action returned (null when the node has no
    // action): holds it for the visit and activates every activatable transition
    // with it, in link order. Called each time the node's action starts.
    void Activate(std::shared_ptr<Data::IActivator> activator);
    const std::shared_ptr<Data::IActivator>& Activator() const { return _activator; }

    // The first link, in link order, whose transition matches now; null when none
    // does. Links after the first match are not asked.
    const Logic::Settings::GameNodeLink* FirstMatchingLink();

    // Whether the stage animation the node waits for still plays: the negation of
    // the first "AnimEnd" link's match; false when no link waits for an animation.
    bool AnimationStillPlays();

    // The look a character wears now (the logic's answer for its id).
    using LookOf =
        std::function<Logic::Settings::LookSkin(const Logic::Settings::CharacterId& character)>;
    // Dresses the characters present at the node: a copy of each of the node's
    // resolved characters, in their order, wearing `lookOf(id)`. The graph's
    // variants keep no look, so the next visit (or another player's) dresses its own.
    // Replaces what an earlier call made.
    const std::vector<Logic::Settings::VariantCharacterPtr>& DressCharacters(const LookOf& lookOf);
    // What DressCharacters made; empty before.
    const std::vector<Logic::Settings::VariantCharacterPtr>& Characters() const {
        return _characters;
    }

private:
    Logic::Settings::ResumePoint _point;
    std::vector<std::unique_ptr<Logic::Settings::IGameNodeTransition>> _transitions;
    std::shared_ptr<Data::IActivator> _activator;
    std::vector<Logic::Settings::VariantCharacterPtr> _characters;
};

// Makes the play state of each node a running scene enters, with the transition
// factory it was given.
class NodePlayStateMaker {
public:
    // Throws std::invalid_argument without a factory.
    explicit NodePlayStateMaker(
        std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> transitions);

    // The state of a new visit of `point`'s node (see NodePlayState).
    NodePlayState Enter(Logic::Settings::ResumePoint point) const;

    const Logic::Settings::GameNodeTransitionCreator& Transitions() const { return *_transitions; }

private:
    std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> _transitions;
};

}  // namespace Stories::Gameplay::Core
