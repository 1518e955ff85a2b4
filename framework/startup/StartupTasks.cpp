/*
 * Carries out start-up steps that each make or load one part of the game and call Done once the
 * result is stored. A step that cannot go on throws instead, so its Done is not reached. Results
 * travel two ways: through the container's setters, or through the task object itself, as the
 * story document, the saved state and the hub do for later steps. The logic step therefore has to
 * run after both loading steps, and the component it creates saves progress from then on.
 */
#include "framework/startup/StartupTasks.h"

#include <algorithm>
#include <stdexcept>

#include "framework/common/Logger.h"
#include "framework/execution/Executor.h"
#include "framework/startup/StartupLog.h"
#include "logic/Logic.h"
#include "logic/SaveFile.h"
#include "platform/core/Screen.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Resources.h"

namespace Stories::Startup {

namespace {

// Does for a context that is another task what Need does for the container; `what` names the
// absent one, as in "InitLogicTask needs LoadGameStateTask as its context".
template <class T>
T& NeedContext(T* context, const char* task, const char* what) {
    if (context == nullptr) {
        throw std::logic_error(std::string(task) + " needs " + what + " as its context");
    }
    return *context;
}

}  // namespace

void InitComponentsTask::DoStart() {
    auto& services = Container();
    Engine::Screen::SetKeepAwake(true);
    // From here on LogDebug and its siblings find a framework logger; earlier messages go straight
    // to the engine's log.
    Vesk::Common::Logger::SetLogger(std::make_shared<Vesk::Common::EngineLogger>());
    // Kept in the task as well as in the container, because HubTask steps read it from here and
    // fail while it is null.
    _updateProvider =
        &World().CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    services.SetCommon(*_updateProvider);
    Done();
}

void InitCameraTask::DoStart() {
    Container().SetCamera(
        std::make_unique<Cameras::CameraService>(World().FindObjectOfType<Engine::Camera>()));
    Done();
}

void InitDeviceProviderTask::DoStart() {
    _device = Device::DeviceProviderCreator::Create();
    // A negative volume means the platform reports none; it is only logged and the step still
    // completes.
    if (_device->GetStreamVolume() < 0) {
        LogDebug("Device provider: this platform tells no media volume");
    }
    Done();
}

void LoadGameSettingsTask::DoStart() {
    auto& services = Container();
    const auto& config = services.Config();
    // A file given for the run wins: neither the path entry nor the resource service is consulted.
    if (!_file.empty()) {
        _settings = Logic::Settings::LoadGameSettings(_file);
        Done();
        return;
    }
    const auto& paths = config.GameSettingsPathes;
    auto entry = std::find_if(paths.begin(), paths.end(),
                              [](const auto& p) { return p.first == kDocumentKey; });
    // A missing key and an empty path end in the same error.
    if (entry == paths.end() || entry->second.empty()) {
        throw std::runtime_error(
            "The configuration names no story document (\"gameSettingsPathes\" has no \"" +
            std::string(kDocumentKey) + "\" entry)");
    }
    const std::string path = entry->second;
    std::shared_ptr<Engine::TextAsset> text;
    // The callback writes to a local that is read on the next line, so it has to run before Get
    // returns.
    services.Resources().Get<Engine::TextAsset>(path, [&](auto t) { text = std::move(t); });
    if (!text) {
        throw std::runtime_error("The bundled data has no story document \"" + path +
                                 "\" (the configuration's \"gameSettingsPathes\" \"" +
                                 std::string(kDocumentKey) + "\")");
    }
    // The resource is requested without an extension and named with one for the parser: an entry
    // "a/b" loads "a/b" and is parsed as "a/b.json".
    _settings = Logic::Settings::ParseGameSettings(text->Text(), path + ".json");
    Done();
}

void LoadGameStateTask::DoStart() {
    auto& services = Container();
    auto loaded = Logic::LoadState(services.Config(), _folder);
    _state = std::move(loaded.state);
    Done();
}

void InitLogicTask::DoStart() {
    auto& services = Need(_services, "InitLogicTask");
    auto& stateTask = NeedContext(_stateTask, "InitLogicTask", "LoadGameStateTask");
    auto& settingsTask = NeedContext(_settingsTask, "InitLogicTask", "LoadGameSettingsTask");
    auto state = stateTask.State();
    auto settings = settingsTask.Settings();
    // Having the contexts proves only that the tasks exist; a null result means one of them has
    // not run yet.
    if (!state || !settings) {
        throw std::logic_error("InitLogicTask runs before the saved state and the story document");
    }
    const auto& config = services.Config();
    std::string story = _story;
    // Fallbacks apply only when no story was given for the run. With "A" kept in the preferences,
    // "B" as default and a document holding only "C", "A" gives way to "B" and then "B" to "C",
    // with a warning each time.
    if (story.empty()) {
        story = _world->PlayerPrefs().GetString("currentStory", config.DefaultStory);
        if (!settings->FindStory(Logic::Settings::StoryId(story)) && story != config.DefaultStory) {
            // A story kept from an older document: the player starts on the
            // default one rather than on a start-up that can never finish.
            LogWarning("The current story \"" + story +
                       "\" is not in the story document; playing the default story \"" +
                       config.DefaultStory + "\"");
            story = config.DefaultStory;
        }
        if (!settings->FindStory(Logic::Settings::StoryId(story)) &&
            !settings->StoriesData().Empty()) {
            // A document of its own (a tester's) without the default story: its
            // first story plays.
            const std::string first = settings->StoriesData().begin()->first.ToString();
            LogWarning("The story document has no story \"" + story + "\"; playing its first, \"" +
                       first + "\"");
            story = first;
        }
    }
    // Reached without a match when the story asked for is unknown, or when the document holds no
    // stories at all.
    if (!settings->FindStory(Logic::Settings::StoryId(story))) {
        throw std::runtime_error(
            "The story document has no story \"" + story + "\" (" +
            (_story.empty() ? "the configuration's \"defaultStory\"" : "the story asked for") +
            ")");
    }
    // The logic refers to both; the container keeps them for as long as it.
    services.KeepAlive(settings);
    services.KeepAlive(state);
    // Progress is saved to this task's `_folder`, while LoadGameStateTask gets its own separately;
    // both must be the same folder, or the next start will not find what was saved.
    services.SetLogic(std::make_unique<Logic::Logic>(*state, *settings, Logic::Data::StoryId(story),
                                                     _world->PlayerPrefs()),
                      _folder);
    auto& keeper = _world->CreateObject("SavePendingOnLeave");
    _world->DontDestroyOnLoad(keeper);
    keeper.AddComponent<SavePendingOnLeave>().Init(services);
    Done();
}

// The quit handler captures `this`, so the subscription is held in a member that OnDestroy resets.
// The container is kept by pointer and has to outlive this component.
void SavePendingOnLeave::Init(Services& services) {
    _services = &services;
    _quitting = GetWorld().Quitting().Subscribe([this] { Flush("the game quits"); });
}

void SavePendingOnLeave::OnApplicationPause(bool paused) {
    if (paused) {
        Flush("the game is paused");
    }
}

void SavePendingOnLeave::OnApplicationFocus(bool focused) {
    if (!focused) {
        Flush("the game lost the focus");
    }
}

// Shared by the pause, focus and quit paths. Exceptions derived from std::exception stop here, so
// a failed write is logged and does not reach the engine's callback.
void SavePendingOnLeave::Flush(const char* why) {
    // Nothing to save before Init has run or while the container has no logic.
    if (_services == nullptr || !_services->HasLogic()) {
        return;
    }
    try {
        if (_services->Logic().SavePending()) {
            LogDebug(std::string("The progress was saved: ") + why);
        }
    } catch (const std::exception& e) {
        LogError(std::string("The progress could not be saved (") + why + "): " + e.what());
    }
}

void OverrideGameStateTask::DoStart() {
    auto& services = Need(_services, "OverrideGameStateTask");
    auto& stateTask = NeedContext(_stateTask, "OverrideGameStateTask", "LoadGameStateTask");
    if (!stateTask.State()) {
        throw std::logic_error("OverrideGameStateTask runs before the saved state");
    }
    // Edits in place the very object InitLogicTask takes from the same task, not a copy.
    Logic::OverrideState(*stateTask.State(), services.Config());
    Done();
}

// A context never given and a hub not yet made both come back null from MadeHub, and so give the
// same message.
Vesk::Common::FrameEventProvider& HubTask::Hub() const {
    auto* hub = MadeHub();
    if (hub == nullptr) {
        throw std::logic_error(std::string(Name()) + " runs before the hub is made");
    }
    return *hub;
}

Vesk::Common::IEnvironmental& InitExecutionTask::Data() {
    return Container();
}

void InitExecutionTask::DoStart() {
    auto& services = Container();
    // Hub() throws before an executor is made if InitComponentsTask has not run, leaving the
    // container unchanged.
    services.SetExecutor(Vesk::Execution::ExecuteCreator::Create<Services>(Hub(), services));
    Done();
}

}  // namespace Stories::Startup
