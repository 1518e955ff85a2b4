/*
 * Keeps what one visit to a story node needs while it plays: a transition object per link, built
 * on entry, and dressed copies of the node's characters. The transitions run parallel to the
 * node's link array, so a link's index, or its address within that array, finds its transition.
 * Activate passes the activator to the transitions that accept one, and the two polling methods
 * call Match on them afresh at each call. NodePlayStateMaker supplies the transition factory for
 * every new visit.
 */
#include "gameplay/core/NodePlayState.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "scheme/Enums.h"

namespace Stories::Gameplay::Core {

using Logic::Settings::GameNodeLink;
using Logic::Settings::GameNodeTransitionCreator;
using Logic::Settings::GameNodeTransitionType;
using Logic::Settings::IGameNodeTransition;
using Logic::Settings::ResumePoint;

NodePlayState::NodePlayState(ResumePoint point, const GameNodeTransitionCreator& transitions)
    : _point(std::move(point)) {
    const auto links = _point.Node().Links();
    _transitions.reserve(links.size());
    for (const GameNodeLink& link : links) {
        // When Create throws for a later link, the transitions already made are destroyed with the
        // vector, so no partly built state exists.
        _transitions.push_back(transitions.Create(link.TransitionType(), link.TransitionValue()));
    }
}

IGameNodeTransition& NodePlayState::Transition(std::size_t index) const {
    if (index >= _transitions.size()) {
        throw std::out_of_range("Node " + Node().Id() + " has no link " + std::to_string(index) +
                                " (it has " + std::to_string(_transitions.size()) + ")");
    }
    return *_transitions[index];
}

IGameNodeTransition& NodePlayState::Transition(const GameNodeLink& link) const {
    const auto links = Node().Links();
    // Within the run of the scene's link array that holds the node's links. The
    // record may sit in another array: std::less orders any two pointers.
    const std::less<const GameNodeLink*> before;
    // Links are told apart by address, so a copy of a link record is refused even when its
    // contents are equal. With three links, the address of the third gives offset 2, while one
    // past it fails the second test.
    if (links.empty() || before(&link, links.data()) ||
        !before(&link, links.data() + links.size())) {
        throw std::out_of_range("The link to \"" + link.NodeId() + "\" is not a link of node " +
                                Node().Id());
    }
    return *_transitions[static_cast<std::size_t>(&link - links.data())];
}

void NodePlayState::Activate(std::shared_ptr<Data::IActivator> activator) {
    // Stored before the loop so that the visit itself keeps the activator alive until the next
    // Activate call or the end of the visit.
    _activator = std::move(activator);
    for (const auto& transition : _transitions) {
        if (auto* activatable = dynamic_cast<Data::IActivatable*>(transition.get())) {
            activatable->Activate(_activator);
        }
    }
}

const GameNodeLink* NodePlayState::FirstMatchingLink() {
    const auto links = Node().Links();
    for (std::size_t i = 0; i < _transitions.size(); ++i) {
        if (_transitions[i]->Match()) {
            // Links() gives a view of the scene's array, so this address stays valid after the
            // local view is gone.
            return &links[i];
        }
    }
    return nullptr;
}

namespace {

// The kind as the factory reads it: a member name (with case) or its number.
bool IsAnimEnd(std::string_view kind) {
    constexpr auto animEnd = GameNodeTransitionType::AnimEnd;
    return kind == Logic::Settings::EnumName(animEnd) ||
           kind == std::to_string(static_cast<int>(animEnd));
}

}  // namespace

bool NodePlayState::AnimationStillPlays() {
    const auto links = Node().Links();
    for (std::size_t i = 0; i < _transitions.size(); ++i) {
        if (IsAnimEnd(links[i].TransitionType())) {
            // The first link of this kind decides alone; a second one further on is not asked.
            return !_transitions[i]->Match();
        }
    }
    return false;
}

const std::vector<Logic::Settings::VariantCharacterPtr>& NodePlayState::DressCharacters(
    const LookOf& lookOf) {
    std::vector<Logic::Settings::VariantCharacterPtr> dressed;
    const auto& present = Node().Characters();
    dressed.reserve(present.Size());
    for (const auto& [id, variant] : present) {
        // A plain copy: a node's own character may have no animations to copy part
        // by part, and it is shown all the same.
        auto copy = std::make_shared<Logic::Settings::VariantCharacterData>(*variant);
        copy->MergeSkin(lookOf(id));
        dressed.push_back(std::move(copy));
    }
    // The new list is built aside and moved in last, so a look lookup that throws leaves the
    // earlier characters in place. A reference returned by an earlier call now shows the new list.
    _characters = std::move(dressed);
    return _characters;
}

NodePlayStateMaker::NodePlayStateMaker(std::shared_ptr<const GameNodeTransitionCreator> transitions)
    : _transitions(std::move(transitions)) {
    if (!_transitions) {
        throw std::invalid_argument("A node play state maker needs a link transition factory");
    }
}

NodePlayState NodePlayStateMaker::Enter(ResumePoint point) const {
    // The factory is only borrowed during construction; the returned state keeps no reference to
    // it.
    return NodePlayState(std::move(point), *_transitions);
}

}  // namespace Stories::Gameplay::Core
