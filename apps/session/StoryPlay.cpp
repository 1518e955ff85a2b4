#include "apps/session/StoryPlay.h"

#include <exception>
#include <utility>

#include "framework/common/PlayHooks.h"
#include "gameplay/core/ScriptRunner.h"
#include "logic/LogicFacade.h"
#include "scheme/Enums.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/LoadingScreenModel.h"

namespace Stories::Session {

StoryPlay::StoryPlay() = default;

StoryPlay::~StoryPlay() {
    Stop();
}

void StoryPlay::Start(Startup::Services& services) {
    _services = &services;
    // Start-up is over: its screen goes, as the start-game scenario lets it go.
    if (auto loading = services.UI().GetUIViewModel<UI::ViewModels::LoadingScreenModel>()) {
        services.UI().Interface().HideWindow(loading);
    }
    _story = services.Logic().Query().GetCurrentStory();
    _runner = std::make_shared<Gameplay::Core::ScriptRunner>(services);
    services.SceneController().Init(_runner, services.AudioController());
    PlayFrom(services.Logic().Query().GetSavedNode(_story));
}

void StoryPlay::PlayFrom(const Logic::Settings::ResumePoint& point) {
    _runner->Play(_services->Logic().Query(), _story, point,
                  [this](const Logic::Settings::GameNode* node) {
                      if (!node) {
                          _left = true;
                      } else if (node->IsFinalNode()) {
                          _episodeEnded = true;
                          Play::Hooks::Get().EpisodeEnded();
                      } else {
                          // The runner is still in its frame step: the next
                          // scene starts after the frame.
                          _nextScene = node;
                      }
                  });
}

void StoryPlay::AfterFrame() {
    if (!_runner) {
        return;
    }
    if (_nextScene) {
        const auto* next = std::exchange(_nextScene, nullptr);
        PlayFrom(*next);
    }
    const auto* node = _runner->Handler().CurrentNode();
    if (node && node != _reported) {
        _reported = node;
        const auto* action = node->Action();
        Play::Hooks::Get().Node(
            _story.ToString(), _runner->Handler().SceneId().ToString(), node->Id(),
            action ? std::string(Logic::Settings::EnumName(action->Type())) : std::string());
    }
}

void StoryPlay::Stop() {
    if (_runner) {
        _runner->Dispose();
        _runner.reset();
    }
}

}  // namespace Stories::Session
