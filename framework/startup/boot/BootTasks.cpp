#include "framework/startup/boot/BootTasks.h"

#include <stdexcept>

#include "framework/startup/StartupLog.h"
#include "gameplay/core/SceneController.h"
#include "gameplay/entity/GameScene.h"
#include "localization/Localization.h"
#include "platform/core/World.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Presentation.h"
#include "resources/SceneInitializer.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIService.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/views/WindowKinds.h"

namespace Stories::Startup {

namespace {

// The windows' container on the UI root, with the closer the windows that close
// on a click outside them use.
void PrepareUIRoot(Engine::World& world) {
    Engine::GameObject* root = world.Find("UIRoot");
    if (root == nullptr) {
        root = Engine::CreateUIRoot(world).object;
    }
    if (root->GetComponent<UI::UIContainer>() == nullptr) {
        root->AddComponent<UI::UIContainer>();
        auto& closer = world.CreateObject("Closer", root);
        closer.AddComponent<Engine::Button>();
        closer.AddComponent<UI::UICloser>();
    }
}

}  // namespace

void InitUITask::DoStart() {
    auto& services = Container();
    Hub();  // the windows run on the hub: it is made first
    LogDebug(
        std::string("Start-up: language ") +
        (Vesk::Localization::Localization::CurrentLanguage() == Vesk::Localization::Language::Ru
             ? "Ru"
             : "En"));
    UI::RegisterWindowKinds(World());
    PrepareUIRoot(World());
    auto ui = UI::CreateGameUI(services, World());
    auto* service = ui.get();
    services.SetUI(std::move(ui));
    if (_uiReady) {
        _uiReady(services);
    }
    if (auto loading = service->GetUIViewModel<UI::ViewModels::LoadingScreenModel>()) {
        // The reloader takes the queue away again before it lets go of it.
        loading->SetInitializer(_progress.lock().get());
        service->ShowWindow(loading);
    }
    Done();
}

void InitSceneInitializerTask::DoStart() {
    auto& services = Container();
    auto* hub = dynamic_cast<Vesk::Common::IRoutineProvider*>(&services.UpdateProvider());
    if (hub == nullptr) {
        throw std::logic_error("InitSceneInitializerTask: the update provider hosts no routines");
    }
    auto initializer =
        std::make_unique<Resources::SceneInitializer>(services.Resources(), *hub, World());
    initializer->SetViewServices(services);
    // The stage scenes it loads are made of the stage's own component kinds.
    Gameplay::Entity::RegisterEntityKinds(World());
    services.SetSceneInitializer(std::move(initializer));
    services.SetSceneController(std::make_unique<Gameplay::Core::SceneController>());
    Done();
}

}  // namespace Stories::Startup
