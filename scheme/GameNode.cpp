/*
 * Serves the parts of a node that only some nodes have, and makes the costly ones on first use.
 * The const accessors share the mutable details block: a plain node has none and answers from
 * static empty objects or null, while resolved characters and the stage animation are stored there
 * once made. Characters and the document pointer also depend on the owner that binding sets.
 */
#include "scheme/GameNode.h"

#include <utility>

#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic::Settings {

const SceneId& GameNode::NoScene() {
    static const SceneId none;
    return none;
}

const std::string& GameNode::NoAnimationName() {
    static const std::string none;
    return none;
}

const CharacterMap& GameNode::Characters() const {
    // This empty result is not stored, so a call made before binding doesn't stop a later one from
    // resolving the real characters.
    if (!_owner) {
        static const CharacterMap empty;
        return empty;
    }
    Details& details = MutableDetails();
    if (!details.characters) {
        details.characters =
            std::make_unique<CharacterMap>(Scheme::StoryBinder::InitCharacters(*this));
    }
    return *details.characters;
}

GameAnimationPtr GameNode::Animation() const {
    if (!_details) {
        return nullptr;  // no "animation", and the search gave the node none
    }
    // The flag is separate from the pointer because null is also a finished result: an empty name
    // leaves gameAnimation null.
    if (!_details->animationMade) {
        _details->animationMade = true;
        if (!_details->animation.empty()) {
            _details->gameAnimation = GameAnimation::Create(_details->animation, 0);
        }
    }
    return _details->gameAnimation;
}

std::unique_ptr<GameNode> GameNode::CreateFinalNode() {
    auto node = std::make_unique<GameNode>();
    node->_flags = GameNodeFlags::Undefined;
    node->_isFinalNode = true;
    return node;
}

std::string GameNode::DocumentPointer() const {
    if (!_owner) {
        return {};
    }
    return Scheme::JoinPointer({"stories", _owner->StoryKey().Value(), "story", "story", "scenes",
                                _owner->Key(), "nodes"}) +
           "/" + std::to_string(_index);
}

}  // namespace Stories::Logic::Settings
