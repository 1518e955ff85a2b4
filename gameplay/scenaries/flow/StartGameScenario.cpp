#include "gameplay/scenaries/flow/StartGameScenario.h"

#include <memory>

#include "gameplay/scenaries/WindowScenarios.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace Stories::Scenaries {

using namespace UI::ViewModels;

void StartGameScenario::SetEnvironment(Startup::ILogicServices& services) {
    _executor = &services.Executor();
    _ui = &services.UI();
}

Engine::Routine StartGameScenario::Run(Vesk::Common::IRoutineProvider&) {
    // The home window comes up under the start-up screens, which then go.
    co_await _executor->ExecuteAsync(std::make_shared<ShowWindowScenario<StoryInfoScreenModel>>(
        std::make_shared<StoryInfoScreenModel>(), false));
    // The terms close themselves once accepted; they are still up only when
    // start-up went on without them.
    if (_ui->IsShown(Vesk::UI::TypeOf<ITermsOfUseScreenModel>())) {
        co_await _executor->ExecuteAsync(
            std::make_shared<HideWindowScenario<TermsOfUseScreenModel>>());
    }
    co_await _executor->ExecuteAsync(std::make_shared<HideWindowScenario<LoadingScreenModel>>());
}

}  // namespace Stories::Scenaries
