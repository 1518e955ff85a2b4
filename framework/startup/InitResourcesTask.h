#pragma once

#include <filesystem>
#include <memory>

#include "framework/common/Interfaces.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/StartupTasks.h"
#include "resources/UIResourcesLocalized.h"

namespace Stories::Startup {

// Start-up: the resources. Reads "Resources/manifest" of the bundled data (a
// missing manifest fails the task with "Smthg went wrng", a malformed one with
// its place), puts the resource service over it into the container, with the
// hub as its routine provider, then reads "UI/UIResources" and puts the UI
// resource tables in. Missing UI resource tables are logged; views then find
// nothing in them.
class InitResourcesTask final : public HubTask {
public:
    // The hub of the InitComponentsTask context hosts the service's routines.
    explicit InitResourcesTask(std::filesystem::path dataPath);
    // As above, for `world`: when the world decodes its pictures only once they
    // are read (it draws nothing), so do the UI resources.
    InitResourcesTask(Engine::World& world, std::filesystem::path dataPath);
    InitResourcesTask(Vesk::Common::IRoutineProvider& routines, std::filesystem::path dataPath);
    InitResourcesTask(Vesk::Common::IRoutineProvider& routines, std::filesystem::path dataPath,
                      std::filesystem::path downloadCache);

protected:
    void DoStart() override;

private:
    Vesk::Common::IRoutineProvider* _routines;
    std::filesystem::path _dataPath;
    std::filesystem::path _downloadCache;
};

// The UI resource tables of "UI/UIResources", their pictures found through
// `resources`; empty tables (logged) when the file is missing.
std::unique_ptr<Resources::UIResources> LoadUIResources(IResourceService& resources);
// The localized logos of "UI/UIResourcesLocalized"; none (logged) when missing.
std::shared_ptr<Resources::UIResourcesLocalized> LoadLocalizedImages(IResourceService& resources);

}  // namespace Stories::Startup
