/*
 * Plays a scene's nodes and decides each frame whether to move on, leave the scene or end the
 * story. Everything turns on _state, which is empty until the first Handle, replaced by each later
 * one and kept after a stop. Clear(next) and BubbleContinuationTo compare that state with the
 * coming node, so they give a useful answer only before Handle replaces it. UpdateLinks does not
 * enter a node itself but reports the target through its handlers. SetContext belongs before
 * Handle, because the ids go into the actions and the statistics.
 */
#include "gameplay/core/GameNodeHandler.h"

#include <vector>

#include "audio/AudioActions.h"
#include "framework/common/PlayHooks.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Log.h"
#include "scheme/Enums.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"

namespace Stories::Gameplay::Data {

using Logic::Settings::GameNode;
using Logic::Settings::GameNodeActionType;
using Logic::Settings::GameNodeFlags;
using Logic::Settings::ResumePoint;
using Scenaries::HideWindowScenario;
using namespace UI::ViewModels;

namespace {

// The greatest number of options a screen that waits for one (a customization
// screen, a minigame result) is asked about when its node has no links.
constexpr int kMaxOptions = 64;

// A node without an action matches no type.
bool Is(const GameNode& node, GameNodeActionType type) {
    return node.Action() && node.Action()->Type() == type;
}

}  // namespace

// The handler keeps references to the services and their executor, so both must outlive it.
GameNodeHandler::GameNodeHandler(
    Startup::ILogicServices& services,
    std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> transitions)
    : _services(services),
      _executor(services.Executor()),
      _states(std::move(transitions)),
      _actionCreator(services) {}

// The ids are copied into the handler first and moved into the creator last; moving them earlier
// could leave the handler with emptied ids for its statistics.
void GameNodeHandler::SetContext(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId) {
    _storyId = storyId;
    _sceneId = sceneId;
    _actionCreator.SetContext(std::move(storyId), std::move(sceneId));
}

// Keeps a bubble on screen when the same character goes on speaking. From a choice to a dialog of
// one character the choice window stays; from a dialog to a choice the dialog window stays. Dialog
// to dialog fails both checks, so both windows are hidden.
void GameNodeHandler::Clear(const GameNode& next) {
    if (!CheckNextNodeDialogCharacterTheSame(next)) {
        _executor.Execute(std::make_shared<HideWindowScenario<ChoiceBubblesContainerModel>>());
    }
    if (!CheckNextNodeChoiceCharacterTheSame(next)) {
        _executor.Execute(std::make_shared<HideWindowScenario<DialogViewModel>>());
    }
    // These three are hidden whatever comes next, so this must run before Handle starts a node
    // that opens one of them.
    _executor.Execute(std::make_shared<HideWindowScenario<CustomizationScreenModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<NarrationModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<NameWindowModel>>());
}

// Reads no state, so it also works before the first Handle. Neither overload touches the fade
// screen, which fade nodes open and hide.
void GameNodeHandler::Clear() {
    _executor.Execute(std::make_shared<HideWindowScenario<ChoiceBubblesContainerModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<DialogViewModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<CustomizationScreenModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<NarrationModel>>());
    _executor.Execute(std::make_shared<HideWindowScenario<NameWindowModel>>());
}

// The state is tested first, since the current node can be read only once there is one.
bool GameNodeHandler::CheckNodesActionNotNull(const GameNode& next) const {
    return _state && _state->Node().Action() && next.Action();
}

bool GameNodeHandler::CheckNextNodeDialogCharacterTheSame(const GameNode& next) const {
    if (!CheckNodesActionNotNull(next)) {
        return false;
    }
    const GameNode& current = _state->Node();
    if (!Is(current, GameNodeActionType::Choices) || !Is(next, GameNodeActionType::Dialog)) {
        return false;
    }
    // The type alone does not prove the payload is there, so both pointers are tested before the
    // characters are compared.
    const auto* choices = current.Action()->Choices();
    const auto* dialog = next.Action()->Dialog();
    return choices && dialog && choices->Character() == dialog->Character();
}

// The opposite direction of the check above: from a dialog to a choice.
bool GameNodeHandler::CheckNextNodeChoiceCharacterTheSame(const GameNode& next) const {
    if (!CheckNodesActionNotNull(next)) {
        return false;
    }
    const GameNode& current = _state->Node();
    if (!Is(current, GameNodeActionType::Dialog) || !Is(next, GameNodeActionType::Choices)) {
        return false;
    }
    const auto* dialog = current.Action()->Dialog();
    const auto* choices = next.Action()->Choices();
    return choices && dialog && choices->Character() == dialog->Character();
}

Actions::BubbleContinuation GameNodeHandler::BubbleContinuationTo(const GameNode& next) const {
    if (CheckNextNodeDialogCharacterTheSame(next)) {
        // The dialog follows the choice, so its first emotion is the one compared. With a choice
        // of E1, a dialog of E1, E2 gives {true, true}, and one of E2, E1 gives {true, false}. An
        // empty list counts as a change and must be ruled out before front() is called.
        const auto& emotions = next.Action()->Dialog()->Emotion();
        const bool same =
            !emotions.empty() && _state->Node().Action()->Choices()->Emotion() == emotions.front();
        return {true, same};
    }
    if (CheckNextNodeChoiceCharacterTheSame(next)) {
        // Here the dialog comes first, so its last emotion counts: after a dialog of E1, E2, a
        // choice of E2 gives {true, true} and one of E1 gives {true, false}.
        const auto& emotions = _state->Node().Action()->Dialog()->Emotion();
        const bool same =
            !emotions.empty() && next.Action()->Choices()->Emotion() == emotions.back();
        return {true, same};
    }
    return {false, false};
}

void GameNodeHandler::Handle(const ResumePoint& point, const GameSceneDataPtr& data) {
    const GameNode& node = point.Node();
    // Must be worked out before the state is replaced below; afterwards the node would be compared
    // with itself and the answer would be {false, false}.
    const auto continuation = BubbleContinuationTo(node);

    // The visit's transitions are made before anything of the node shows: a link
    // that cannot be made leaves the previous node current.
    _state.emplace(_states.Enter(point));

    // Sent each time a Start node is handled; resuming at a later node of the scene does not count
    // as a start.
    if (node.Flags() == GameNodeFlags::Start) {
        _services.Statistics().SceneStarted(_storyId, _sceneId);
    }

    const auto* action = node.Action();
    const Logic::Settings::GameDialogData* dialog =
        action && action->Type() == GameNodeActionType::Dialog ? action->Dialog() : nullptr;
    std::vector<VariantCharacterPtr> characters;
    characters.reserve(node.Characters().Size());
    for (const auto& [id, variant] : node.Characters()) {
        characters.push_back(variant);
    }
    // The stage data is published before the action starts, so a dialog model is built on scene
    // data that already holds this node's phrase and characters.
    data->Fill(point.Animation(), dialog, characters);

    std::shared_ptr<IActivator> activator;
    if (action) {
        // The action object is gone at the end of this statement and only its activator lives on.
        // If Create throws, the node is already current, but its audio and its links are not
        // started.
        activator = _actionCreator.Create(data, *action, continuation)->Start();
    }
    AudioHandle(point);
    // A node without an action passes null here, which ActionFinished reads as finished.
    ActivateLinks(std::move(activator));
}

void GameNodeHandler::AudioHandle(const ResumePoint& point) {
    if (point.Audio()) {
        Audio::RunAudioActions(_services.AudioController(), *point.Audio());
    }
}

void GameNodeHandler::ActivateLinks(std::shared_ptr<IActivator> activator) {
    if (_state) {
        _state->Activate(std::move(activator));
    }
}

// Needs a current node, which UpdateLinks has checked before calling. What can be passed is asked
// directly, and what matches choices is probed option by option.
bool GameNodeHandler::ActionFinished() const {
    const auto& activator = _state->Activator();
    if (!activator) {
        return true;
    }
    if (auto* passable = dynamic_cast<const IPassable*>(activator.get())) {
        return passable->CanBePassed();
    }
    if (auto* matcher = dynamic_cast<const IChoiceMatcher*>(activator.get())) {
        // A node with three choices is asked about 0, 1 and 2; without a choices payload the
        // indices 0 to 63 are tried.
        int options = kMaxOptions;
        const auto* action = _state->Node().Action();
        if (action && action->Choices()) {
            options = static_cast<int>(action->Choices()->ChoiceData().size());
        }
        for (int i = 0; i < options; ++i) {
            if (matcher->Match(i)) {
                return true;
            }
        }
        return false;
    }
    // An activator of neither kind offers nothing to wait for.
    return true;
}

void GameNodeHandler::UpdateLinks(const ChangeHandler& changeHandler,
                                  const StopHandler& stopHandler,
                                  const std::function<void()>& backHandler) {
    if (!_state) {
        return;
    }
    if (const auto* link = _state->FirstMatchingLink()) {
        const GameNode* target = link->Node();
        // The link must be an element of the node's own list, since its index comes from pointer
        // subtraction: the third link gives 2. The hook is told before the target is tested, so it
        // also hears of links to no node.
        const auto links = _state->Node().Links();
        Play::Hooks::Get().LinkFollowed(_state->Node().Id(), static_cast<int>(link - links.data()),
                                        link->NodeId());
        if (!target) {
            // A link to no node (validate names it): leaving for the home window
            // keeps the saved progress where it was.
            Engine::Log::Error("Null node in the link of node " + _state->Node().Id() + " (to \"" +
                               link->NodeId() + "\")");
            if (backHandler) {
                backHandler();
            } else {
                stopHandler(nullptr);
            }
            return;
        }
        // A target with a defined scene means leaving the current one, and only then is a Finish
        // node counted as finishing the scene.
        if (!target->Scene().IsUndefined()) {
            if (_state->Node().Flags() == GameNodeFlags::Finish) {
                _services.Statistics().SceneFinished(_storyId, _sceneId);
            }
            stopHandler(target);
            return;
        }
        // The handler may make the target current at once, so the test below reads _state afresh.
        changeHandler(*target);
    }
    // A node that has links but no match simply waits for another frame. The state survives the
    // stop, so calling this again afterwards would send the statistics and the stop a second time.
    if (_state->Node().Links().empty() && ActionFinished()) {
        if (_state->Node().Flags() == GameNodeFlags::Finish) {
            _services.Statistics().SceneFinished(_storyId, _sceneId);
        }
        _services.Statistics().EpisodeFinished(_storyId);
        stopHandler(nullptr);
    }
}

bool GameNodeHandler::CheckCurentAnimationEnd() {
    return _state && _state->AnimationStillPlays();
}

// Null means either that no node has been handled yet or that the current one has no animation.
Logic::Settings::GameAnimationPtr GameNodeHandler::Animation() const {
    return _state ? _state->Point().Animation() : nullptr;
}

// Null before the first Handle, unlike the empty map of a node without characters.
const Logic::Settings::CharacterMap* GameNodeHandler::Characters() const {
    return _state ? &_state->Node().Characters() : nullptr;
}

}  // namespace Stories::Gameplay::Data
