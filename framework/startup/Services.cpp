/*
 * Holds the services of the running program and hands them out by reference. Start-up tasks fill
 * it through the setters, and the getters throw std::logic_error while their service is not set.
 * Most services are owned here; the update provider is only borrowed, and the audio controller can
 * be either. A borrowed service that is an Engine::Object is watched through a handle, so use
 * after its destruction is reported instead of reaching a dead object. The logic needs the
 * configuration to be set before it.
 */
#include "framework/startup/Services.h"

#include <stdexcept>
#include <string>

#include "platform/core/World.h"

namespace Stories::Startup {

namespace {

// Gives the owned service or throws an error naming both the service and the setter to call, for
// example "Services: UI is not set (SetUI)".
template <class T>
T& Required(const std::unique_ptr<T>& service, const char* name, const char* setter) {
    if (!service) {
        throw std::logic_error(std::string("Services: ") + name + " is not set (" + setter + ")");
    }
    return *service;
}

}  // namespace

Services::Services() = default;
Services::~Services() = default;

// Borrows the provider, which must outlive its use here. The handle and flag are cleared first so
// nothing remains from an earlier provider. The flag tells a provider that is no Engine::Object,
// whose lifetime can't be checked, from one whose object has died.
void Services::SetCommon(UpdateProviderService& updateProvider) {
    _updateProvider = &updateProvider;
    _updateProviderAlive.Reset();
    _updateProviderIsObject = false;
    if (auto* object = dynamic_cast<Engine::Object*>(&updateProvider)) {
        _updateProviderAlive = Engine::Object::HandleTo(*object);
        _updateProviderIsObject = true;
    }
}

void Services::SetUI(std::unique_ptr<UIService> ui) {
    _ui = std::move(ui);
}
void Services::SetCamera(std::unique_ptr<CameraService> cameras) {
    _cameras = std::move(cameras);
}
void Services::SetResources(std::unique_ptr<ResourceService> resources) {
    _resources = std::move(resources);
}
void Services::SetUIResources(std::unique_ptr<UIResourcesTable> uiResources) {
    _uiResources = std::move(uiResources);
}
// Clears the borrowed controller too, because the getters look at it first and would otherwise go
// on returning the old one.
void Services::SetAudioController(std::unique_ptr<AudioControllerService> audioController) {
    _audioController = std::move(audioController);
    _audioControllerRef = nullptr;
    _audioControllerAlive.Reset();
    _audioControllerIsObject = false;
}
// Drops an owned controller and borrows this one, so at most one of the two is set at a time. As
// in SetCommon, only an Engine::Object can be checked for being alive.
void Services::SetAudioController(AudioControllerService& audioController) {
    _audioController.reset();
    _audioControllerRef = &audioController;
    _audioControllerAlive.Reset();
    _audioControllerIsObject = false;
    if (auto* object = dynamic_cast<Engine::Object*>(&audioController)) {
        _audioControllerAlive = Engine::Object::HandleTo(*object);
        _audioControllerIsObject = true;
    }
}
void Services::SetConfig(ConfigRecord config) {
    if (_config) {
        *_config = std::move(config);  // in place: the logic facade reads it by reference
    } else {
        _config.emplace(std::move(config));
    }
}
void Services::SetStatistics(std::unique_ptr<StatisticsService> statistics) {
    _statistics = std::move(statistics);
}
// Both checks run before _logic is replaced, so a refused call leaves the earlier facade in place.
// The facade refers to the stored configuration, so a later SetConfig is seen by it without
// calling SetLogic again.
void Services::SetLogic(std::unique_ptr<LogicCore> logic, std::filesystem::path folder) {
    if (!logic) {
        throw std::invalid_argument("Services: SetLogic was given no logic");
    }
    if (!_config) {
        throw std::logic_error("Services: SetLogic needs the configuration (SetConfig first)");
    }
    _logic = std::make_unique<LogicService>(std::move(logic), *_config, std::move(folder));
}
// Keeps an object of whatever type alive through shared ownership, without giving access to it.
// Null is ignored.
void Services::KeepAlive(std::shared_ptr<const void> object) {
    if (object) {
        _kept.push_back(std::move(object));
    }
}
void Services::SetExecutor(std::unique_ptr<ExecutorService> executor) {
    _executor = std::move(executor);
}
void Services::SetSceneController(std::unique_ptr<SceneControllerService> sceneController) {
    _sceneController = std::move(sceneController);
}
void Services::SetSceneInitializer(std::unique_ptr<SceneInitializerService> sceneInitializer) {
    _sceneInitializer = std::move(sceneInitializer);
}
void Services::SetBackButtonHandler(std::unique_ptr<BackButtonHandlerService> handler) {
    _backButtonHandler = std::move(handler);
}

BackButtonHandlerService& Services::BackButtonHandler() {
    return Required(_backButtonHandler, "BackButtonHandler", "SetBackButtonHandler");
}
SceneControllerService& Services::SceneController() {
    return Required(_sceneController, "SceneController", "SetSceneController");
}
UIService& Services::UI() {
    return Required(_ui, "UI", "SetUI");
}
// Tells a provider that was never set from one that was set and then destroyed, each with its own
// error.
UpdateProviderService& Services::UpdateProvider() {
    if (!_updateProvider) {
        throw std::logic_error("Services: UpdateProvider is not set (SetCommon)");
    }
    if (_updateProviderIsObject && !_updateProviderAlive.IsAlive()) {
        throw std::logic_error("Services: UpdateProvider is gone: its object was destroyed");
    }
    return *_updateProvider;
}
// Goes through UpdateProvider(), so its errors for an unset or destroyed provider come first. A
// provider that is no Engine::Component has no world to take the opener from and is refused.
UrlOpenerService& Services::UrlOpener() {
    auto* hub = dynamic_cast<Engine::Component*>(&UpdateProvider());
    if (!hub) {
        throw std::logic_error("Services: UrlOpener needs an update provider in a world");
    }
    return hub->GetWorld().Service<UrlOpenerService>();
}
ExecutorService& Services::Executor() {
    return Required(_executor, "Executor", "SetExecutor");
}
SceneInitializerService& Services::SceneInitializer() {
    return Required(_sceneInitializer, "SceneInitializer", "SetSceneInitializer");
}
// The borrowed controller goes first; the owned one is tried only when none is borrowed.
AudioControllerService& Services::AudioController() {
    if (_audioControllerRef) {
        if (_audioControllerIsObject && !_audioControllerAlive.IsAlive()) {
            throw std::logic_error("Services: AudioController is gone: its object was destroyed");
        }
        return *_audioControllerRef;
    }
    return Required(_audioController, "AudioController", "SetAudioController");
}
// Follows the same order as AudioController but returns null where that one throws, so callers
// must test the result on each use, as a borrowed controller can disappear later.
AudioControllerService* Services::FindAudioController() {
    if (_audioControllerRef) {
        if (_audioControllerIsObject && !_audioControllerAlive.IsAlive()) {
            return nullptr;
        }
        return _audioControllerRef;
    }
    return _audioController.get();
}
StatisticsService& Services::Statistics() {
    return Required(_statistics, "Statistics", "SetStatistics");
}
LogicService& Services::Logic() {
    return Required(_logic, "Logic", "SetLogic");
}
// The reference stays valid across later SetConfig calls, which assign in place, but the values
// read through it then change. Copy the record to keep or edit a fixed state, as InitABTesting
// does.
const ConfigRecord& Services::Config() {
    if (!_config) {
        throw std::logic_error("Services: Config is not set (SetConfig)");
    }
    return *_config;
}
CameraService& Services::Cameras() {
    return Required(_cameras, "Cameras", "SetCamera");
}
ResourceService& Services::Resources() {
    return Required(_resources, "Resources", "SetResources");
}
UIResourcesTable& Services::UIResources() {
    return Required(_uiResources, "UIResources", "SetUIResources");
}

}  // namespace Stories::Startup
