/*
 * Turns the action data of a story node into an action object, and on Start into a model that the
 * node's links can wait on. Create chooses the class by action type and gives it a checked
 * payload, the executor and whatever services or ids it needs. Start usually hands the model to a
 * scenario and returns the same pointer, so the links watch the very object being presented.
 * Narration with no texts skips the scenario, and a fade reuses the model the UI service holds and
 * may return null. SetContext has to run before Create, since dialog and choices actions copy the
 * story and scene ids when they are made.
 */
#include "gameplay/actions/GameNodeActionCreator.h"

#include <stdexcept>

#include "gameplay/interactive/InteractiveModelFactory.h"
#include "gameplay/narration/NarrationSpeaker.h"
#include "gameplay/scenaries/BubbleScenarios.h"
#include "gameplay/scenaries/SpeechSpeaker.h"
#include "gameplay/scenaries/StageScenarios.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "minigames/MinigameModelCreator.h"
#include "platform/core/Log.h"
#include "scheme/Enums.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/NarrationModel.h"

namespace Stories::Gameplay::Data::Actions {

using Logic::Settings::FadeType;
using Logic::Settings::GameNodeActionData;
using Logic::Settings::GameNodeActionType;
using namespace UI::ViewModels;

namespace {

// Lets the action classes hold a payload by reference with no null checks of their own. Nothing is
// copied: the result refers to the object behind the pointer and is valid only as long as that
// object. The action data is read only to build the error text, which gives the type and the key
// the payload was expected under.
template <class T>
const T& Payload(const T* payload, const GameNodeActionData& action) {
    if (!payload) {
        throw std::invalid_argument(
            "The node's action " + Logic::Settings::EnumText(action.Type()) + " has no \"" +
            std::string(GameNodeActionData::PayloadKey(action.Type())) + "\"");
    }
    return *payload;
}

// The world the game plays in: the hub's.
Engine::World* WorldOf(Startup::ILogicServices& services) {
    // The world is reachable only when the object behind the update provider is also an engine
    // component. The pointer form of the cast gives null instead of throwing when it is not, so
    // callers must cope with having no world.
    auto* hub = dynamic_cast<Engine::Component*>(&services.UpdateProvider());
    return hub ? &hub->GetWorld() : nullptr;
}

}  // namespace

// --- dialog ---------------------------------------------------------------------

GameNodeActionCreator::GameNodeDialogAction::GameNodeDialogAction(
    const Logic::Settings::GameDialogData& data, Vesk::Execution::IExecutor& executor,
    Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId, GameSceneDataPtr sceneData,
    BubbleContinuation currentBubbleExistWithSameEmotion)
    : GameNodeAction(data, executor),
      _storyId(std::move(storyId)),
      _sceneId(std::move(sceneId)),
      _sceneData(std::move(sceneData)),
      _continuation(currentBubbleExistWithSameEmotion) {}

// The payload and the scene data go into the model, while the bubble continuation goes to the
// scenario alone. The action can be destroyed right after this call, because the scenario and the
// caller each hold their own pointer to the model.
std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeDialogAction::Start() {
    auto model = std::make_shared<DialogViewModel>(_storyId, _sceneId, _sceneData, data);
    executor.Execute(std::make_shared<Scenaries::ShowSpeechBubbleScenario>(model, _continuation));
    return model;
}

// --- customization ---------------------------------------------------------------

std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeCustomizeAction::Start() {
    auto model = std::make_shared<CustomizationScreenModel>(data);
    executor.Execute(
        std::make_shared<Scenaries::ShowWindowScenario<CustomizationScreenModel>>(model, false));
    return model;
}

// --- narration -------------------------------------------------------------------

GameNodeActionCreator::GameNodeNarrationAction::GameNodeNarrationAction(
    const Logic::Settings::NarrationData& data, Vesk::Execution::IExecutor& executor,
    Startup::ILogicServices& services)
    : GameNodeAction(data, executor), _services(services) {}

// Showing the text does not depend on the voice: without voice audio or a world, the window is
// still requested and the model still returned.
std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeNarrationAction::Start() {
    auto model = std::make_shared<NarrationModel>(data);
    if (model->CanBePassed()) {
        // No texts (the model has said so): nothing to show or speak.
        return model;
    }
    // This comes after the test above, so a narration that can already be passed never gets a
    // window or a speaker.
    executor.Execute(std::make_shared<Scenaries::ShowWindowScenario<NarrationModel>>(model, false));
    // A null result means there is no voice to play, and that is not logged. The error below is
    // for the other case, where audio is present but there is no world to create the speaker in.
    if (auto* audio = Scenaries::VoiceActingAudio(_services)) {
        if (auto* world = WorldOf(_services)) {
            // The speaker gets the same model as the window, so both follow one narration.
            world->CreateObject("NarrationSpeaker")
                .AddComponent<Narration::NarrationSpeaker>()
                .Initialize(model, *audio);
        } else {
            Engine::Log::Error("The narration speaker needs the update hub of a world");
        }
    }
    return model;
}

// --- interactive object -------------------------------------------------------------

GameNodeActionCreator::GameNodeInteractiveAction::GameNodeInteractiveAction(
    const std::string& data, Vesk::Execution::IExecutor& executor,
    Startup::ILogicServices& services)
    : GameNodeAction(data, executor), _services(services) {}

// The payload is a plain string used twice: the factory makes the model from it, and the scenario
// receives it again next to that model.
std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeInteractiveAction::Start() {
    auto* world = WorldOf(_services);
    // A missing world does not stop the node; the factory is then given null in place of the
    // player preferences.
    auto model = Interactive::InteractiveModelFactory::Create(
        data, _services.Config(), world ? &world->PlayerPrefs() : nullptr);
    executor.Execute(std::make_shared<Scenaries::StartInteractiveScenario>(model, data));
    return model;
}

// --- minigame --------------------------------------------------------------------

GameNodeActionCreator::GameNodeMinigameAction::GameNodeMinigameAction(
    const Logic::Settings::MinigameData& data, Vesk::Execution::IExecutor& executor,
    Startup::ILogicServices& services)
    : GameNodeAction(data, executor), _services(services) {}

std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeMinigameAction::Start() {
    // The creator is a temporary that lives just for this statement. The minigame's type decides
    // the model, and the logic path goes to the scenario only.
    auto model = Minigames::MinigameModelCreator(_services).Create(data.Type());
    executor.Execute(std::make_shared<Scenaries::StartMinigameScenario>(model, data.LogicPath()));
    return model;
}

// --- question --------------------------------------------------------------------

GameNodeActionCreator::GameNodeChoicesAction::GameNodeChoicesAction(
    const Logic::Settings::ChoicesData& data, Vesk::Execution::IExecutor& executor,
    Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
    BubbleContinuation currentBubbleExistWithSameEmotion)
    : GameNodeAction(data, executor),
      _storyId(std::move(storyId)),
      _sceneId(std::move(sceneId)),
      _continuation(currentBubbleExistWithSameEmotion) {}

// Works like the dialog's Start, except that the model takes no scene data: the options and ids
// are enough to build it.
std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeChoicesAction::Start() {
    auto model = std::make_shared<ChoiceBubblesContainerModel>(_storyId, _sceneId, data);
    executor.Execute(
        std::make_shared<Scenaries::ShowChoiceContainerScenario>(model, _continuation));
    return model;
}

// --- name ------------------------------------------------------------------------

std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeInputNameAction::Start() {
    // The model takes nothing from the payload, yet Create still demands one, so a name node
    // without it throws before reaching this point.
    auto model = std::make_shared<NameWindowModel>();
    executor.Execute(std::make_shared<Scenaries::TryInputNameScenario>(model));
    return model;
}

// --- fade ------------------------------------------------------------------------

GameNodeActionCreator::GameNodeFadeScreenAction::GameNodeFadeScreenAction(
    const Logic::Settings::FadeScreenData& data, Vesk::Execution::IExecutor& executor,
    UI::IUIService& ui)
    : GameNodeAction(data, executor), _ui(ui) {}

// Unlike the other actions, this one does not make its model but fetches the one the UI service
// holds. Whether a scenario runs depends on what is on screen now; in the cases where none runs,
// Passthrough is called so that the node does not wait for a fade that will not happen.
std::shared_ptr<IActivator> GameNodeActionCreator::GameNodeFadeScreenAction::Start() {
    auto model = _ui.GetUIViewModel<FadeScreenModel>();
    if (!model) {
        // The fade window is made at start; without it there is nothing to wait for.
        Engine::Log::Error("No fade screen to run the fade of the node");
        // GameNodeHandler treats a null activator as a finished action, so a node without links
        // can still end the story.
        return nullptr;
    }
    // The data must be in place before a scenario is handed over or Passthrough is called, because
    // the model is shared and not made afresh for this node.
    model->SetFadeData(data);
    switch (data.FadeType()) {
        case FadeType::Hide:
            // For example, a Hide node reached while no fade screen is shown takes this branch and
            // is passed at once.
            if (!_ui.IsViewShown<FadeScreenModel>()) {
                // Nothing to fade out: the window's hide would never run.
                model->Passthrough();
                break;
            }
            executor.Execute(std::make_shared<Scenaries::HideWindowScenario<FadeScreenModel>>());
            break;
        case FadeType::Open:
            // The mirror of the Hide case: a second Open node, reached while the screen from the
            // first is still shown, is passed at once.
            if (_ui.IsViewShown<FadeScreenModel>()) {
                // Already faded in: the window's show would not run again.
                model->Passthrough();
                break;
            }
            executor.Execute(std::make_shared<Scenaries::ShowWindowScenario<FadeScreenModel>>());
            break;
        default:
            // No scenario will run this fade: the node is passed, or the story would
            // wait on it for good.
            Engine::Log::Error("Using unknown FadeType: " +
                               Logic::Settings::EnumText(data.FadeType()));
            model->Passthrough();
            break;
    }
    return model;
}

// --- the factory -----------------------------------------------------------------

std::unique_ptr<IGameNodeAction> GameNodeActionCreator::Create(
    const GameSceneDataPtr& sceneData, const GameNodeActionData& actionData,
    BubbleContinuation currentBubbleExistWithSameEmotion) {
    auto& executor = _services.Executor();
    // Payload runs before the constructor in each case, so a node with a missing payload throws
    // and no action is made.
    switch (actionData.Type()) {
        case GameNodeActionType::Dialog:
            // The ids are copied into the action here, so a later SetContext affects only actions
            // created after it.
            return std::make_unique<GameNodeDialogAction>(Payload(actionData.Dialog(), actionData),
                                                          executor, _storyId, _sceneId, sceneData,
                                                          currentBubbleExistWithSameEmotion);
        case GameNodeActionType::Customize:
            return std::make_unique<GameNodeCustomizeAction>(
                Payload(actionData.Customize(), actionData), executor);
        case GameNodeActionType::Narration:
            return std::make_unique<GameNodeNarrationAction>(
                Payload(actionData.Narration(), actionData), executor, _services);
        case GameNodeActionType::Interactive:
            return std::make_unique<GameNodeInteractiveAction>(
                Payload(actionData.Interactive(), actionData), executor, _services);
        case GameNodeActionType::Minigame:
            return std::make_unique<GameNodeMinigameAction>(
                Payload(actionData.Minigame(), actionData), executor, _services);
        case GameNodeActionType::Choices:
            return std::make_unique<GameNodeChoicesAction>(
                Payload(actionData.Choices(), actionData), executor, _storyId, _sceneId,
                currentBubbleExistWithSameEmotion);
        case GameNodeActionType::InputName:
            return std::make_unique<GameNodeInputNameAction>(
                Payload(actionData.InputName(), actionData), executor);
        case GameNodeActionType::FadeScreen:
            // The fade needs just the UI service, so it is not given the whole set of services.
            return std::make_unique<GameNodeFadeScreenAction>(
                Payload(actionData.FadeScreen(), actionData), executor, _services.UI());
    }
    // Each case above returns, so only a type without a case gets here. A new action type
    // therefore needs its own case, or its nodes throw.
    throw std::invalid_argument("Unhandled type " + Logic::Settings::EnumText(actionData.Type()));
}

}  // namespace Stories::Gameplay::Data::Actions
