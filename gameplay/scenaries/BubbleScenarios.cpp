/*
 * Puts a dialog's bubble or a question's choices on screen in a fixed order: start a binding to
 * the portrait, clear away the other window if the same speaker goes on, then ask for the new one.
 * The dialog scenario afterwards makes an object that lets the portrait talk. Neither waits for
 * its window, so Run() may end while the show is still going. SetEnvironment() must come before
 * Run(), which takes its services from there.
 */
#include "gameplay/scenaries/BubbleScenarios.h"

#include <stdexcept>

#include "gameplay/scenaries/SpeechSpeaker.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Log.h"

namespace Stories::Scenaries {

using UI::ViewModels::ChoiceBubblesContainerModel;
using UI::ViewModels::DialogViewModel;

namespace {

// Shows the bubble window without waiting for it. The binding listens until that
// show is over: the window either showed (and was bound) or was refused.
template <class TModel>
void ShowBound(Vesk::Execution::IExecutor& executor, std::shared_ptr<TModel> viewModel,
               bool immediately, const std::shared_ptr<SpeakerBinding>& binding) {
    // The callback shares ownership of the binding, which therefore lives until the show is over
    // even if the scenario is dropped sooner. Stopping a binding that has already caught its
    // window changes nothing.
    executor.Execute(
        std::make_shared<ShowWindowScenario<TModel>>(std::move(viewModel), immediately),
        [binding] { binding->Stop(); });
}

}  // namespace

// --- speech bubble ------------------------------------------------------------

ShowSpeechBubbleScenario::ShowSpeechBubbleScenario(
    std::shared_ptr<DialogViewModel> viewModel,
    BubbleContinuation currentBubbleExistWithSameEmotion)
    : _viewModel(std::move(viewModel)), _continuation(currentBubbleExistWithSameEmotion) {
    if (!_viewModel) {
        throw std::invalid_argument("The speech bubble scenario needs the dialog's view model");
    }
}

void ShowSpeechBubbleScenario::SetEnvironment(Startup::ILogicServices& environment) {
    _services = &environment;
}

Engine::Routine ShowSpeechBubbleScenario::Run(Vesk::Common::IRoutineProvider&) {
    auto& executor = _services->Executor();
    const auto [sameSpeaker, sameEmotion] = _continuation;
    // Listens before the window is asked for; started later, it could miss the showing. With a
    // continuation of (true, false) the open question is hidden at once, the bubble comes without
    // its animation, and the portrait is told that the emotion has changed.
    _binding = SpeakerBinding::Start(_services->UI(), _services->SceneInitializer(), _viewModel,
                                     _viewModel->CharacterID(), sameEmotion);
    if (sameSpeaker) {
        // The question of the same speaker makes way at once for its answer.
        executor.Execute(std::make_shared<HideWindowScenario<ChoiceBubblesContainerModel>>(true));
        co_await Engine::EndOfFrame{};
    }
    ShowBound(executor, _viewModel, sameSpeaker, _binding);
    MakeSpeaker();
}

void ShowSpeechBubbleScenario::MakeSpeaker() {
    // The speech timers need the provider to run routines, and the new object needs its world.
    // When either cast fails, the bubble, already asked for, goes without a speaker.
    auto* routines = dynamic_cast<Vesk::Common::IRoutineProvider*>(&_services->UpdateProvider());
    auto* hub = dynamic_cast<Engine::Component*>(&_services->UpdateProvider());
    if (!routines || !hub) {
        Engine::Log::Error("The speaker of " + _viewModel->CharacterID().ToString() +
                           " needs the update hub of a world to talk on");
        return;
    }
    const auto& config = _services->Config();
    std::unique_ptr<ISpeechController> controller;
    // Null means voice acting is off or has no audio controller; the talking then lasts a
    // configured time instead of the clip's length.
    if (auto* audio = VoiceActingAudio(*_services)) {
        controller = std::make_unique<VoiceActingSpeechController>(*routines, *audio);
    } else {
        controller =
            std::make_unique<DefaultSpeechController>(*routines, config.DefaultSpeechAnimationTime);
    }
    auto& object = hub->GetWorld().CreateObject("SpeechSpeaker");
    // Only a handle is kept, because the object destroys itself when the phrases end.
    _speaker = object.GetHandle();
    object.AddComponent<SpeechSpeaker>().Initialize(_viewModel, std::move(controller));
}

// --- choice container -------------------------------------------------------------

ShowChoiceContainerScenario::ShowChoiceContainerScenario(
    std::shared_ptr<ChoiceBubblesContainerModel> viewModel,
    BubbleContinuation currentBubbleExistWithSameEmotion)
    : _viewModel(std::move(viewModel)), _continuation(currentBubbleExistWithSameEmotion) {
    if (!_viewModel) {
        throw std::invalid_argument(
            "The choice container scenario needs the question's view model");
    }
}

void ShowChoiceContainerScenario::SetEnvironment(Startup::ILogicServices& environment) {
    _services = &environment;
}

Engine::Routine ShowChoiceContainerScenario::Run(Vesk::Common::IRoutineProvider&) {
    auto& executor = _services->Executor();
    const auto [sameSpeaker, sameEmotion] = _continuation;
    // Same order as for the speech bubble, with the two windows swapped; a question gets no
    // speaker object.
    _binding = SpeakerBinding::Start(_services->UI(), _services->SceneInitializer(), _viewModel,
                                     _viewModel->Character(), sameEmotion);
    if (sameSpeaker) {
        // The speaker's phrase makes way at once for the question.
        executor.Execute(std::make_shared<HideWindowScenario<DialogViewModel>>(true));
        co_await Engine::EndOfFrame{};
    }
    ShowBound(executor, _viewModel, sameSpeaker, _binding);
}

}  // namespace Stories::Scenaries
