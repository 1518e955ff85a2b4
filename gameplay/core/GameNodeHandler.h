#pragma once

// Applies the nodes of a scene one after the other: hides the windows of the node
// left, publishes the new node's stage data, starts its action and its audio,
// arms its links, and every frame follows the first link whose transition holds.

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "framework/startup/ServiceViews.h"
#include "gameplay/actions/GameNodeActionCreator.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/core/NodePlayState.h"
#include "scheme/GameNode.h"
#include "scheme/GameNodeTransition.h"

namespace Stories::Gameplay::Data {

class GameNodeHandler {
public:
    using ChangeHandler = std::function<void(const Logic::Settings::GameNode& node)>;
    // Called with the first node of the next scene, or with null when the story
    // has run out of links.
    using StopHandler = std::function<void(const Logic::Settings::GameNode* node)>;

    GameNodeHandler(Startup::ILogicServices& services,
                    std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> transitions);

    void SetContext(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId);
    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }

    // Hides the windows that `next` does not continue.
    void Clear(const Logic::Settings::GameNode& next);
    // Hides every window a node may have opened.
    void Clear();

    // Makes `point`'s node the current one and plays it: its stage data into
    // `data`, its action, its audio, its links armed with the action's activator.
    void Handle(const Logic::Settings::ResumePoint& point, const GameSceneDataPtr& data);

    // The per-frame step: follows the first link whose transition holds (at most
    // one a frame); a link into another scene stops with that scene's first node.
    // A node without links stops the story once its action has finished, so that
    // its phrase, narration or window is seen.
    // A link to no node leaves through `backHandler` (or stops with null without
    // one), so that the saved progress stays where it was.
    void UpdateLinks(const ChangeHandler& changeHandler, const StopHandler& stopHandler,
                     const std::function<void()>& backHandler = {});

    void ActivateLinks(std::shared_ptr<IActivator> activator);
    void AudioHandle(const Logic::Settings::ResumePoint& point);

    bool CheckNextNodeDialogCharacterTheSame(const Logic::Settings::GameNode& next) const;
    bool CheckNextNodeChoiceCharacterTheSame(const Logic::Settings::GameNode& next) const;
    bool CheckNodesActionNotNull(const Logic::Settings::GameNode& next) const;
    // True while a link of the current node waits for the stage animation to end.
    bool CheckCurentAnimationEnd();

    // The bubble-continuity pair for moving from the current node to `next`.
    Actions::BubbleContinuation BubbleContinuationTo(const Logic::Settings::GameNode& next) const;

    // The current node: none before the first Handle; the last one after a stop.
    const Logic::Settings::GameNode* CurrentNode() const {
        return _state ? &_state->Node() : nullptr;
    }
    const Core::NodePlayState* State() const { return _state ? &*_state : nullptr; }
    Logic::Settings::GameAnimationPtr Animation() const;
    const Logic::Settings::CharacterMap* Characters() const;
    Actions::GameNodeActionCreator& ActionCreator() { return _actionCreator; }

private:
    bool ActionFinished() const;

    Startup::ILogicServices& _services;
    Vesk::Execution::IExecutor& _executor;
    Core::NodePlayStateMaker _states;
    Actions::GameNodeActionCreator _actionCreator;
    std::optional<Core::NodePlayState> _state;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
};

}  // namespace Stories::Gameplay::Data
