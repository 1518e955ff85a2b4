/*
 * Builds the resource service from the bundled data, hands it to the service container and fills
 * the UI tables through it. DoStart does this in one pass and is done when it returns. Both Load
 * functions work alike: they read a JSON text asset and parse it with a sprite loader that looks
 * pictures up in the same resource service.
 */
#include "framework/startup/InitResourcesTask.h"

#include <stdexcept>

#include "framework/resources/RuntimeResourceService.h"
#include "platform/core/Log.h"
#include "platform/ui/Resources.h"
#include "resources/ResourceService.h"

namespace Stories::Startup {

namespace {

// The returned loader holds the service by reference, so it must not be called once the service is
// gone. It gives null when no sprite was delivered.
Resources::SpriteLoader Sprites(IResourceService& resources) {
    return [&resources](std::string_view path) {
        Resources::SpritePtr sprite;
        // The callback writes to a local that is returned right after, so Get has to call back
        // before it returns.
        resources.Get<Engine::Sprite>(path, [&](Resources::SpritePtr s) { sprite = std::move(s); });
        return sprite;
    };
}

std::shared_ptr<Engine::TextAsset> Text(IResourceService& resources, std::string_view path) {
    std::shared_ptr<Engine::TextAsset> text;
    resources.Get<Engine::TextAsset>(path, [&](auto t) { text = std::move(t); });
    if (!text) {
        Engine::Log::Error("The bundled data has no " + std::string(path));
    }
    return text;
}

}  // namespace

// Missing text gives empty tables rather than null, so the container's UIResources() still has an
// object to return.
std::unique_ptr<Resources::UIResources> LoadUIResources(IResourceService& resources) {
    auto text = Text(resources, "UI/UIResources");
    if (!text) {
        return std::make_unique<Resources::UIResources>();
    }
    return Resources::UIResources::Parse(text->Text(), "UI/UIResources.json", Sprites(resources));
}

// Unlike LoadUIResources, gives null when the text is missing, so callers must check.
std::shared_ptr<Resources::UIResourcesLocalized> LoadLocalizedImages(IResourceService& resources) {
    auto text = Text(resources, "UI/UIResourcesLocalized");
    if (!text) {
        return nullptr;
    }
    return Resources::UIResourcesLocalized::Parse(text->Text(), "UI/UIResourcesLocalized.json",
                                                  Sprites(resources));
}

// A null _routines makes DoStart fall back to Hub().
InitResourcesTask::InitResourcesTask(std::filesystem::path dataPath)
    : HubTask("InitResourcesTask"),
      _routines(nullptr),
      _dataPath(std::move(dataPath)),
      _downloadCache(Vesk::ResourceSystem::RuntimeResourceService::DefaultDownloadCache()) {}

InitResourcesTask::InitResourcesTask(Engine::World& world, std::filesystem::path dataPath)
    : HubTask("InitResourcesTask", world),
      _routines(nullptr),
      _dataPath(std::move(dataPath)),
      _downloadCache(Vesk::ResourceSystem::RuntimeResourceService::DefaultDownloadCache()) {}

InitResourcesTask::InitResourcesTask(Vesk::Common::IRoutineProvider& routines,
                                     std::filesystem::path dataPath)
    : InitResourcesTask(routines, std::move(dataPath),
                        Vesk::ResourceSystem::RuntimeResourceService::DefaultDownloadCache()) {}

InitResourcesTask::InitResourcesTask(Vesk::Common::IRoutineProvider& routines,
                                     std::filesystem::path dataPath,
                                     std::filesystem::path downloadCache)
    : HubTask("InitResourcesTask"),
      _routines(&routines),
      _dataPath(std::move(dataPath)),
      _downloadCache(std::move(downloadCache)) {}

void InitResourcesTask::DoStart() {
    auto& services = Container();
    Vesk::Common::IRoutineProvider& routines = _routines ? *_routines : Hub();
    auto resources = Resources::ResourceService::FromManifest(routines, _dataPath, _downloadCache);
    // Comes before LoadUIResources, because the setting affects only pictures loaded after it.
    if (Engine::World* world = GivenWorld()) {
        resources->SetPicturesOnDemand(Engine::ResourceCache::Of(*world).PicturesOnDemand());
    }
    services.SetResources(std::move(resources));
    // Reads the service back from the container, since the local pointer was moved from above.
    services.SetUIResources(LoadUIResources(services.Resources()));
    Done();
}

}  // namespace Stories::Startup
