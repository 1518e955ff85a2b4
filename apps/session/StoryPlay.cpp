#include "apps/session/StoryPlay.h"

#include <exception>
#include <utility>

#include "framework/common/PlayHooks.h"
#include "gameplay/core/SceneController.h"
#include "gameplay/core/ScriptRunner.h"
#include "logic/LogicFacade.h"
#include "logic/SaveFile.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/ui/Presentation.h"
#include "scheme/Enums.h"
#include "statistics/LoggingStatistics.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIData.h"
#include "ui/framework/UIService.h"
#include "ui/views/WindowKinds.h"

namespace Stories::Session {

StoryPlay::StoryPlay() = default;

StoryPlay::~StoryPlay() {
    Stop();
}

void StoryPlay::Start(Startup::Services& services, Engine::World& world, Engine::GameObject& uiRoot,
                      const Options& o) {
    _services = &services;
    const auto& config = services.Config();
    const std::filesystem::path scheme =
        o.scheme.empty() ? Engine::AssetsPath() / "Stories" / "stories.json" : o.scheme;
    try {
        _settings = Logic::Settings::LoadGameSettings(scheme);
        auto loaded = Logic::LoadState(config, Engine::PersistentDataPath());
        Logic::OverrideState(*loaded.state, config);
        _state = std::move(loaded.state);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return;
    }
    const std::string story =
        o.story.empty() ? world.PlayerPrefs().GetString("currentStory", config.DefaultStory)
                        : o.story;
    if (!_settings->FindStory(Logic::Settings::StoryId(story))) {
        Engine::Log::Error(scheme.string() + ": there is no story \"" + story + "\" (the " +
                           (o.story.empty() ? "current story" : "--story") + ")");
        return;
    }
    _story = Logic::Data::StoryId(story);

    if (!services.HasLogic()) {
        services.SetLogic(
            std::make_unique<Logic::Logic>(*_state, *_settings, _story, world.PlayerPrefs()),
            Engine::PersistentDataPath());
    }
    if (!services.HasUI()) {
        UI::RegisterWindowKinds(world);
        uiRoot.AddComponent<UI::UIContainer>();
        auto& closer = world.CreateObject("Closer", &uiRoot);
        closer.AddComponent<Engine::Button>();
        closer.AddComponent<UI::UICloser>();
        services.SetUI(std::make_unique<UI::UIService>(std::make_unique<UI::UIData>(world),
                                                       services.UpdateProvider(), services));
    }
    if (!services.HasStatistics()) {
        services.SetStatistics(std::make_unique<Statistics::LoggingStatistics>());
    }
    if (!services.HasSceneController()) {
        services.SetSceneController(std::make_unique<Gameplay::Core::SceneController>());
    }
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
