#include "ui/viewmodels/ThankForPlayScreenModel.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Log.h"
#include "ui/components/Links.h"
#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/viewmodels/GameFlow.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"

namespace Stories::UI::ViewModels {

namespace {

constexpr const char* kMenuName = "ThankForPlayScreen";

void SetMainState(Startup::ILogicServices& services, MainScreenState state) {
    if (auto main = FindMainScreenModel(services)) {
        main->ChangeState(state);
    }
}

// The replay: under the fade, the story's progress in looks, name and last screen
// is forgotten and the story plays from its start node.
class ReplayScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    explicit ReplayScenario(std::shared_ptr<ThankForPlayScreenModel> model)
        : _model(std::move(model)) {}

    void SetEnvironment(Startup::ILogicServices& services) override { _services = &services; }

    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override {
        auto& services = *_services;
        co_await services.Executor().ExecuteAsync(
            std::make_shared<Scenaries::ShowWindowScenario<FadeScreenModel>>());
        auto& logic = services.Logic();
        const Logic::Data::StoryId story = logic.Query().GetCurrentStory();
        const Logic::Settings::GameNode* start = &logic.Query().GetStartNode(story);
        logic.Commands().ClearName();
        logic.Commands().ClearCharactersLocks();
        logic.Commands().SetLastScreen(false);
        _model->Close();
        if (auto* flow = FindGameFlow(services)) {
            services.Executor().Execute(flow->LoadScene(story, *start));
        }
        services.UI().ReturnToFirstScreen();
        services.Statistics().EpisodeRestarted(story, Logic::Data::SceneId());
    }

private:
    std::shared_ptr<ThankForPlayScreenModel> _model;
    Startup::ILogicServices* _services = nullptr;
};

}  // namespace

void ThankForPlayScreenModel::OnIniting() {
    try {
        _logic = &Environment->Logic();
    } catch (const std::logic_error& e) {
        Engine::Log::Warning(std::string("The thank-you screen offers nothing: ") + e.what());
    }
}

void ThankForPlayScreenModel::GoToSocial() {
    Components::OpenCommunityLink(*Environment, kMenuName, "social",
                                  Environment->Config().SocialLink);
}

void ThankForPlayScreenModel::ReplayGame() {
    // A second tap while the replay is under way would load the story twice.
    if (_replaying || !_logic) {
        return;
    }
    _replaying = true;
    auto self = std::dynamic_pointer_cast<ThankForPlayScreenModel>(Self());
    Environment->Executor().Execute(std::make_shared<ReplayScenario>(self));
}

void ThankForPlayScreenModel::ChangeInterface() {
    SetMainState(*Environment, MainScreenState::ThankForPlay);
}

int ThankForPlayScreenModel::GetBountySize() {
    return Environment->Config().BountySizeOnFinish;
}

bool ThankForPlayScreenModel::IsBountyTaken() {
    // Nothing to take without the game's logic.
    return !_logic || _logic->Query().IsBountyTaken();
}

void ThankForPlayScreenModel::SetBountyWasTaken() {
    if (_logic) {
        _logic->Commands().SetBountyTaken(true);
    }
}

bool ThankForPlayScreenModel::AddBounty() {
    // Once per ending: two quick taps, or a bounty taken before, add nothing more.
    if (_bountyAdded || IsBountyTaken()) {
        return false;
    }
    _bountyAdded = true;
    // The currency is the balance's own, as the main screen shows it.
    Logic::CostData currency;
    std::shared_ptr<Logic::ResourceMap> balance;
    if (auto main = FindMainScreenModel(*Environment)) {
        balance = main->Resources().Value();
    }
    if (!balance) {
        balance = _logic->Query().GetResources();
    }
    if (balance) {
        currency = *balance;
    }
    _logic->Commands().AddFunds(currency, GetBountySize());
    SetBountyWasTaken();
    return true;
}

void ThankForPlayScreenModel::SetLastScreen() {
    if (_logic) {
        _logic->Commands().SetLastScreen(true);
    }
}

bool ThankForPlayScreenModel::TryBack() {
    if (!_logic) {
        return true;  // a window drawn on its own has no game to go back to
    }
    if (AreCreditsOpen()) {
        _notifyOnBackCred.Invoke();
        SetMainState(*Environment, MainScreenState::ThankForPlayStatic);
        return true;
    }
    Close();
    Environment->Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<StoryInfoScreenModel>>());
    SetMainState(*Environment, MainScreenState::Start);
    return true;
}

}  // namespace Stories::UI::ViewModels
