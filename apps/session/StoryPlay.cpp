#include "apps/session/StoryPlay.h"

#include <utility>

#include "gameplay/core/ScriptRunner.h"
#include "gameplay/entity/GameScene.h"
#include "gameplay/scenaries/flow/LoadSceneScenario.h"
#include "logic/LogicFacade.h"
#include "platform/core/World.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/LoadingScreenModel.h"

namespace Stories::Session {

StoryPlay::StoryPlay() = default;

// The container may be gone by now: Stop, before it goes, has done the rest.
StoryPlay::~StoryPlay() = default;

void StoryPlay::Start(Startup::Services& services) {
    _services = &services;
    // Start-up is over: its screen goes, as the start-game scenario lets it go.
    if (auto loading = services.UI().GetUIViewModel<UI::ViewModels::LoadingScreenModel>()) {
        services.UI().Interface().HideWindow(loading);
    }
    // The stage's component kinds, for the stage scenes the story loads.
    if (auto* hub = dynamic_cast<Engine::Component*>(&services.UpdateProvider())) {
        Gameplay::Entity::RegisterEntityKinds(hub->GetWorld());
    }
    const auto story = services.Logic().Query().GetCurrentStory();
    _scenario = std::make_shared<Scenaries::LoadSceneScenario>(
        story, services.Logic().Query().GetSavedNode(story));
    services.Executor().Execute(_scenario);
}

void StoryPlay::Stop() {
    if (!_scenario) {
        return;
    }
    auto scenario = std::move(_scenario);
    _services->Executor().Stop(scenario);
    if (auto* runner = scenario->Runner()) {
        runner->Dispose();
    }
}

}  // namespace Stories::Session
