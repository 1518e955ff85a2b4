#pragma once

// The two narrowed views of the service container: ILogicServices for logic-side
// code (every scenario receives the container as one), IViewServices for views.

#include "audio/IAudioController.h"
#include "config/Config.h"
#include "device/ICameraService.h"
#include "framework/common/Interfaces.h"
#include "framework/execution/Scenario.h"
#include "gameplay/core/ISceneController.h"
#include "input/IBackButtonHandler.h"
#include "logic/LogicFacade.h"
#include "platform/core/UrlOpener.h"
#include "resources/IResourceService.h"
#include "resources/ISceneInitializer.h"
#include "resources/UIResources.h"
#include "statistics/IStatistics.h"
#include "ui/framework/IUIService.h"

namespace Stories::Startup {

// The services by type. The properties are named after the services, so inside
// the views the types go by these names.
using BackButtonHandlerService = Logic::Input::IBackButtonHandler;
using SceneControllerService = Gameplay::Core::ISceneController;
using UIService = UI::IUIService;
using UpdateProviderService = Vesk::Common::IUpdateProvider;
using ExecutorService = Vesk::Execution::IExecutor;
using SceneInitializerService = Resources::ISceneInitializer;
using AudioControllerService = Audio::IAudioController;
using StatisticsService = Statistics::IStatistics;
using LogicService = Logic::LogicFacade;
using LogicCore = Logic::Logic;
using ConfigRecord = Configuration::Config;
using CameraService = Cameras::ICameraService;
using ResourceService = IResourceService;
using UIResourcesTable = Resources::UIResources;
using UrlOpenerService = Engine::UrlOpener;

// Every property fails with std::logic_error, naming itself, while it is not set.
class ILogicServices {
public:
    virtual ~ILogicServices() = default;
    virtual BackButtonHandlerService& BackButtonHandler() = 0;
    virtual SceneControllerService& SceneController() = 0;
    virtual UIService& UI() = 0;
    virtual UpdateProviderService& UpdateProvider() = 0;
    virtual ExecutorService& Executor() = 0;
    virtual SceneInitializerService& SceneInitializer() = 0;
    virtual AudioControllerService& AudioController() = 0;
    // The audio controller, or nullptr where none is set (or it is gone): for
    // what can go on silent, such as voice acting in a world without sound.
    virtual AudioControllerService* FindAudioController() = 0;
    virtual StatisticsService& Statistics() = 0;
    virtual LogicService& Logic() = 0;
    virtual const ConfigRecord& Config() = 0;
    // Opens web addresses in the system browser: the world's opener, reached through
    // the update provider's world.
    virtual UrlOpenerService& UrlOpener() = 0;
};

class IViewServices {
public:
    virtual ~IViewServices() = default;
    virtual AudioControllerService& AudioController() = 0;
    virtual CameraService& Cameras() = 0;
    virtual ResourceService& Resources() = 0;
    virtual UIService& UI() = 0;
    virtual UIResourcesTable& UIResources() = 0;
};

}  // namespace Stories::Startup
