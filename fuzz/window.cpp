// A window template as the window table reads it: parsed, loaded by the UI
// service (its view and authored window settings read from an inactive copy),
// then shown and hidden for a few frames on a headless world.

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/common/FrameEventProvider.h"
#include "framework/startup/Services.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "resources/UIResources.h"
#include "ui/framework/UIComponents.h"
#include "ui/framework/UIData.h"
#include "ui/framework/UIService.h"
#include "ui/viewmodels/DialogViewModel.h"
#include "ui/views/WindowKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        StoriesFuzz::QuietLog();
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        return true;
    }();
    (void)ready;
    std::shared_ptr<Engine::Template> parsed;
    try {
        parsed = Engine::Template::Parse(StoriesFuzz::Text(data, size), "UI/Fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    using namespace Stories::UI;
    Stories::Startup::Services services;
    // Start-up always gives the windows their picture tables; an empty one here.
    services.SetUIResources(std::make_unique<Stories::Resources::UIResources>());
    Engine::World world;
    RegisterWindowKinds(world);
    auto* hub =
        &world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    auto root = Engine::CreateUIRoot(world);
    root.object->AddComponent<UIContainer>();
    Engine::ResourceCache::Of(world).Store<Engine::Template>("UI/Fuzz", parsed);
    std::unique_ptr<UIService> ui;
    try {
        ui = std::make_unique<UIService>(
            std::make_unique<UIData>(
                world,
                std::vector<WindowRow>{{Vesk::UI::TypeOf<ViewModels::DialogViewModel>(),
                                        Vesk::UI::TypeOf<ViewModels::IDialogViewModel>(), "UI/Fuzz",
                                        false}},
                std::vector<Vesk::UI::TypeId>{}),
            *hub, services);
    } catch (const std::runtime_error&) {
        return 0;  // malformed settings, or no view in it
    }
    auto model = std::make_shared<ViewModels::DialogViewModel>();
    ui->Interface().BindToView(model);
    try {
        ui->Interface().ShowWindow(model);
    } catch (const std::invalid_argument&) {
        return 0;  // the template's window shows another kind of view model
    } catch (const std::runtime_error&) {
        return 0;  // the window's own settings are malformed
    }
    world.RunFrames(3);
    model->Close();
    world.RunFrames(3);
    return 0;
}
