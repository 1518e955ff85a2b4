#include "ui/viewmodels/StoryInfoScreenModel.h"

#include <stdexcept>
#include <string>

#include "platform/core/Log.h"

#include "gameplay/scenaries/WindowScenarios.h"
#include "ui/components/Links.h"
#include "ui/viewmodels/GameFlow.h"
#include "ui/viewmodels/MainScreenModel.h"
#include "ui/viewmodels/SettingsScreenModel.h"

namespace Stories::UI::ViewModels {

namespace {
constexpr const char* kMenuName = "MainScreen";
}  // namespace

void StoryInfoScreenModel::OnIniting() {
    Logic::LogicFacade* found = nullptr;
    try {
        found = &Environment->Logic();
    } catch (const std::logic_error& e) {
        // A window drawn on its own, without the game's logic, shows its template.
        Engine::Log::Warning(std::string("The story info screen shows no story: ") + e.what());
        return;
    }
    auto& logic = *found;
    const auto& stories = logic.Query().GetAllStories();
    if (stories.Empty()) {
        throw std::logic_error("The story info screen needs a story: the scheme has none");
    }
    _stories.clear();
    for (const auto& [id, settings] : stories) {
        const auto& info = settings->StoryInfo();
        _stories.push_back(
            StoryData{id, info.StoryName(), info.StoryDescription(), info.Genre(), info.Icon()});
    }
    logic.Commands().SetCurrentStory(_stories.front().Id);
    _currStory = logic.Query().GetCurrentStory();
    _startNode = &logic.Query().GetStartNode(_currStory);
    _story = _stories.front();
    Environment->Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<MainScreenModel>>());
}

float StoryInfoScreenModel::GetProgress() {
    if (!Environment || !_startNode) {
        return 0;
    }
    const auto saved = Environment->Logic().Query().GetSavedNode(_currStory);
    return saved.Node().Id() == _startNode->Id() ? 0.0f : 0.5f;
}

bool StoryInfoScreenModel::IsLastScreenOn() {
    // Without the game's logic (a window drawn on its own) there is no story.
    return _startNode && Environment->Logic().Query().IsItLastScreen();
}

void StoryInfoScreenModel::Start() {
    auto& logic = Environment->Logic();
    const auto node = logic.Query().GetSavedNode(_story.Id);
    auto* flow = FindGameFlow(*Environment);
    if (!flow) {
        return;
    }
    if (IsLastScreenOn()) {
        Environment->Executor().Execute(flow->LoadLastScene());
        return;
    }
    Environment->Executor().Execute(flow->LoadScene(_story.Id, node));
    Environment->Statistics().OnGameStart(_story.Id, node.Scene());
}

void StoryInfoScreenModel::Restart() {
    auto& logic = Environment->Logic();
    // Every story counts as finished in this version, and a finished story reports
    // no scene. The query that says so logs itself as not built yet, which a
    // headless run would take for a failure of the restart: it is not asked.
    const Logic::Data::SceneId scene;
    Environment->Statistics().EpisodeRestarted(_story.Id, scene);
    logic.Commands().SetLastScreen(false);
    logic.Commands().ClearName();
    logic.Commands().ClearCharactersLocks();
    if (auto* flow = FindGameFlow(*Environment)) {
        Environment->Executor().Execute(flow->LoadScene(_story.Id, *_startNode));
    }
}

void StoryInfoScreenModel::OpenSettings() {
    Environment->Executor().Execute(
        std::make_shared<Scenaries::ShowWindowScenario<SettingsScreenModel>>());
}

void StoryInfoScreenModel::GoToSocial() {
    Components::OpenCommunityLink(*Environment, kMenuName, "social",
                                  Environment->Config().SocialLink);
}

void StoryInfoScreenModel::GoToChat() {
    Components::OpenCommunityLink(*Environment, kMenuName, "chat", Environment->Config().ChatLink);
}

}  // namespace Stories::UI::ViewModels
