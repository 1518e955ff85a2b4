#pragma once

// The speech-bubble and choice-container scenarios. A dialog node followed by a
// question of the same speaker (or the other way round) keeps the speaker's
// bubble on screen: the window that was open is hidden at once and the new one
// shown at once, without its opening animation. Either window is bound to the
// speaker's portrait on the stage when it shows.

#include <memory>
#include <utility>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/scenaries/SpeakerBinding.h"
#include "platform/core/Handle.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/DialogViewModel.h"

namespace Stories::Scenaries {

// Key: the previous node was a bubble of the same speaker (a question before a
// dialog, a dialog before a question). Value: the speaker's emotion did not change.
using BubbleContinuation = std::pair<bool, bool>;

class ShowSpeechBubbleScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    ShowSpeechBubbleScenario(std::shared_ptr<UI::ViewModels::DialogViewModel> viewModel,
                             BubbleContinuation currentBubbleExistWithSameEmotion);

    void SetEnvironment(Startup::ILogicServices& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

    // What the scenario left behind: its binding (empty before Run) and the
    // object of the speaker that lets the portrait talk.
    const std::shared_ptr<SpeakerBinding>& Binding() const { return _binding; }
    const Engine::Handle<Engine::GameObject>& Speaker() const { return _speaker; }

private:
    void MakeSpeaker();

    std::shared_ptr<UI::ViewModels::DialogViewModel> _viewModel;
    BubbleContinuation _continuation;
    Startup::ILogicServices* _services = nullptr;
    std::shared_ptr<SpeakerBinding> _binding;
    Engine::Handle<Engine::GameObject> _speaker;
};

class ShowChoiceContainerScenario final
    : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    ShowChoiceContainerScenario(
        std::shared_ptr<UI::ViewModels::ChoiceBubblesContainerModel> viewModel,
        BubbleContinuation currentBubbleExistWithSameEmotion);

    void SetEnvironment(Startup::ILogicServices& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

    const std::shared_ptr<SpeakerBinding>& Binding() const { return _binding; }

private:
    std::shared_ptr<UI::ViewModels::ChoiceBubblesContainerModel> _viewModel;
    BubbleContinuation _continuation;
    Startup::ILogicServices* _services = nullptr;
    std::shared_ptr<SpeakerBinding> _binding;
};

}  // namespace Stories::Scenaries
