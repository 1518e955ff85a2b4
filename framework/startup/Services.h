#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Handle.h"
#include "platform/core/Platform.h"

namespace Stories::Startup {

// The composition root: one container per start-up, filled piece by piece by the
// start-up steps through one setter per property, then handed to every scenario
// (as the executor's environment), view model and view.
//
// Ownership. The container owns, uniquely, every long-lived service it is given
// (std::unique_ptr setters) and the logic facade it builds; setting a property
// again replaces (and frees) the service it held. The configuration is held by
// value and replaced in place, so the logic facade, which reads it by reference,
// always sees the current one. The update provider is the one exception: the hub
// is a component, owned by its world; the container only refers to it and
// reports it gone once its object is destroyed.
//
// Lifetime. Scenarios and routines refer to the services the container owns, and
// the executor's routines live on the world's scheduler: make the container
// before the world it serves and drop it after, so that the world's routines have
// all ended (and the hub is gone) before any service is freed. The executor is
// freed first of all services; with its hub gone it stops nothing.
class Services final : public IViewServices,
                       public Vesk::Common::IEnvironmental,
                       public ILogicServices {
public:
    Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;
    ~Services() override;

    void SetCommon(UpdateProviderService& updateProvider);
    void SetUI(std::unique_ptr<UIService> ui);
    void SetCamera(std::unique_ptr<CameraService> cameras);
    void SetResources(std::unique_ptr<ResourceService> resources);
    void SetUIResources(std::unique_ptr<UIResourcesTable> uiResources);
    void SetAudioController(std::unique_ptr<AudioControllerService> audioController);
    // The game's audio controller is a component that its world owns (it lives
    // across scene loads): the container refers to it, as to the hub, and
    // reports it unset once its object is destroyed.
    void SetAudioController(AudioControllerService& audioController);
    void SetConfig(ConfigRecord config);
    void SetStatistics(std::unique_ptr<StatisticsService> statistics);
    // Wraps `logic` in a new logic facade on the configuration set before, whose
    // state saver writes the save file in `folder`. Fails with std::logic_error
    // when no configuration is set.
    void SetLogic(std::unique_ptr<LogicCore> logic,
                  std::filesystem::path folder = Engine::PersistentDataPath());
    void SetExecutor(std::unique_ptr<ExecutorService> executor);
    void SetSceneController(std::unique_ptr<SceneControllerService> sceneController);
    void SetSceneInitializer(std::unique_ptr<SceneInitializerService> sceneInitializer);
    void SetBackButtonHandler(std::unique_ptr<BackButtonHandlerService> handler);
    // Keeps `object` alive as long as the container: what the services refer to
    // without owning it (the story document and the saved state the logic reads).
    // It is freed after every service.
    void KeepAlive(std::shared_ptr<const void> object);

    // Whether the UI service and the logic are set yet (their properties fail
    // until then), for observers that attach to whatever start-up has made.
    bool HasUI() const { return _ui != nullptr; }
    bool HasLogic() const { return _logic != nullptr; }
    bool HasStatistics() const { return _statistics != nullptr; }
    bool HasSceneController() const { return _sceneController != nullptr; }

    // ILogicServices
    BackButtonHandlerService& BackButtonHandler() override;
    SceneControllerService& SceneController() override;
    UIService& UI() override;
    UpdateProviderService& UpdateProvider() override;
    ExecutorService& Executor() override;
    SceneInitializerService& SceneInitializer() override;
    AudioControllerService& AudioController() override;
    AudioControllerService* FindAudioController() override;
    StatisticsService& Statistics() override;
    LogicService& Logic() override;
    const ConfigRecord& Config() override;
    UrlOpenerService& UrlOpener() override;

    // IViewServices (AudioController and UI above serve both views)
    CameraService& Cameras() override;
    ResourceService& Resources() override;
    UIResourcesTable& UIResources() override;

private:
    // Members go in reverse order: the executor first (its routines refer to the
    // rest), the logic before the configuration it reads.
    std::vector<std::shared_ptr<const void>> _kept;
    std::optional<ConfigRecord> _config;
    UpdateProviderService* _updateProvider = nullptr;
    Engine::Handle<Engine::Object> _updateProviderAlive;
    bool _updateProviderIsObject = false;
    std::unique_ptr<UIResourcesTable> _uiResources;
    std::unique_ptr<ResourceService> _resources;
    std::unique_ptr<CameraService> _cameras;
    std::unique_ptr<UIService> _ui;
    std::unique_ptr<AudioControllerService> _audioController;
    AudioControllerService* _audioControllerRef = nullptr;
    Engine::Handle<Engine::Object> _audioControllerAlive;
    bool _audioControllerIsObject = false;
    std::unique_ptr<StatisticsService> _statistics;
    std::unique_ptr<LogicService> _logic;
    std::unique_ptr<SceneInitializerService> _sceneInitializer;
    std::unique_ptr<SceneControllerService> _sceneController;
    std::unique_ptr<BackButtonHandlerService> _backButtonHandler;
    std::unique_ptr<ExecutorService> _executor;
};

}  // namespace Stories::Startup
