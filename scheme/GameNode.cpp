#include "scheme/GameNode.h"

#include <stdexcept>
#include <utility>

#include "scheme/SchemeError.h"
#include "scheme/StoryBinder.h"
#include "scheme/StoryScheme.h"

namespace Stories::Logic::Settings {

namespace {
GameNodeFlags saveFlags = GameNodeFlags::Unsavable;

std::unique_ptr<GameNodeTransitionCreator>& TransitionFactory() {
    static std::unique_ptr<GameNodeTransitionCreator> impl;
    return impl;
}
}  // namespace

std::unique_ptr<IGameNodeTransition> GameNodeTransitionCreator::Create(
    std::string_view typeStr, const Scheme::JsonValue& param) {
    auto& impl = TransitionFactory();
    if (!impl) {
        throw std::logic_error("No link transition factory is installed");
    }
    return impl->DoCreate(typeStr, param);
}

void GameNodeTransitionCreator::Install(std::unique_ptr<GameNodeTransitionCreator> impl) {
    TransitionFactory() = std::move(impl);
}

GameNodeTransitionCreator* GameNodeTransitionCreator::Instance() {
    return TransitionFactory().get();
}

IGameNodeTransition& GameNodeLink::Transition() const {
    if (!_transition) {
        auto made = GameNodeTransitionCreator::Create(_transitionType, _transitionValue);
        if (!made) {
            throw std::logic_error("The link transition factory made nothing for \"" +
                                   _transitionType + "\"");
        }
        _transition = std::move(made);
    }
    return *_transition;
}

const SceneId& GameNode::NoScene() {
    static const SceneId none;
    return none;
}

const std::string& GameNode::NoAnimationName() {
    static const std::string none;
    return none;
}

const CharacterMap& GameNode::Characters() const {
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
    if (!_details->animationMade) {
        _details->animationMade = true;
        if (!_details->animation.empty()) {
            _details->gameAnimation = GameAnimation::Create(_details->animation, 0);
        }
    }
    return _details->gameAnimation;
}

bool GameNode::IsStorable() const {
    return static_cast<std::int32_t>(_flags & saveFlags) > 0;
}

void GameNode::SetSaveFlags(GameNodeFlags flags) {
    saveFlags = flags;
}

GameNodeFlags GameNode::SaveFlags() {
    return saveFlags;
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
