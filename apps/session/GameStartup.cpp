/*
 * Prepares a service container and queues the steps that load a game run into it. BuildServices
 * goes first: it puts in the frame hub that the GameStartup constructor reads back and hands to
 * several steps. The constructor then applies the language, makes the remote configuration
 * service, builds the seven steps and starts the queue with their order and prerequisites. The
 * result comes back through two subscriptions, one logging success and calling `done`, the other
 * logging the failed step and calling `failed`. Container and world are held by reference, so both
 * must outlive the steps.
 */
#include "apps/session/GameStartup.h"

#include <exception>

#include "audio/InitAudioTask.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/execution/Executor.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/InitABTesting.h"
#include "framework/startup/InitConfigTask.h"
#include "framework/startup/InitResourcesTask.h"
#include "localization/Localization.h"
#include "localization/game/InitLocaleTask.h"
#include "localization/game/StaticLocalizer.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

namespace Stories::Session {
namespace {

// Names a step for the error log by trying each concrete type in turn. The last name is a
// fallback, not a test: a step type added to the queue without a branch here would be logged as
// CreateServicesTask.
std::string TaskName(Vesk::Initialize::IInitTask& task) {
    if (dynamic_cast<Localization::InitLocaleTask*>(&task)) {
        return "InitLocaleTask";
    }
    if (dynamic_cast<Startup::InitConfigTask*>(&task)) {
        return "InitConfigTask";
    }
    if (dynamic_cast<Startup::InitABTesting*>(&task)) {
        return "InitABTesting";
    }
    if (dynamic_cast<Startup::InitResourcesTask*>(&task)) {
        return "InitResourcesTask";
    }
    if (dynamic_cast<Audio::InitAudioTask*>(&task)) {
        return "InitAudioTask";
    }
    if (dynamic_cast<Startup::InitSceneInitializerTask*>(&task)) {
        return "InitSceneInitializerTask";
    }
    return "CreateServicesTask";
}

}  // namespace

void BuildServices(Startup::Services& services, Engine::World& world) {
    // The hub is a component of an object in `world`, so the world owns it and the container only
    // refers to it.
    auto& hub =
        world.CreateObject("UpdateProvider").AddComponent<Vesk::Common::FrameEventProvider>();
    services.SetCommon(hub);
    services.SetExecutor(Vesk::Execution::ExecuteCreator::Create<Startup::Services>(hub, services));
}

GameStartup::GameStartup(Startup::Services& services, Engine::World& world, const StartupOptions& o,
                         std::function<void()> done, std::function<void()> failed) {
    Localization::SetLanguageOverride(Localization::ParseLanguageOption(o.lang));
    Localization::RegisterStaticLocalizers(world);
    // Expects the container's update provider to be the concrete hub type that BuildServices puts
    // in; the pointer is dereferenced below without a check.
    auto* hub = dynamic_cast<Vesk::Common::FrameEventProvider*>(&services.UpdateProvider());
    Engine::RemoteConfigService::Options remote;
    remote.url = o.remoteConfig;
    // The path is built here, so a change of the persistent data folder has to come before this
    // constructor.
    remote.keptValues =
        Engine::PersistentDataPath() / std::string(Engine::RemoteConfigService::kKeptValuesFile);
    _remote = std::make_unique<Engine::RemoteConfigService>(std::move(remote),
                                                            Startup::PostThroughHub(*hub));

    auto create = std::make_shared<Startup::CreateServicesTask>(services);
    auto resources = std::make_shared<Startup::InitResourcesTask>(*hub, Engine::AssetsPath());
    auto scenes = std::make_shared<Startup::InitSceneInitializerTask>(*hub, world);
    auto audio = std::make_shared<Audio::InitAudioTask>();
    // The image loader looks up the resources when it is called, not now: no step has run yet to
    // fill the container.
    Startup::Services* container = &services;
    auto locale = std::make_shared<Localization::InitLocaleTask>(
        Localization::BundledTextLoader(world),
        [container]() -> std::shared_ptr<const Vesk::Localization::IImageGettable> {
            return Startup::LoadLocalizedImages(container->Resources());
        });
    auto config = std::make_shared<Startup::InitConfigTask>(Engine::PersistentDataPath());
    auto ab = std::make_shared<Startup::InitABTesting>(*_remote);
    _initializer = std::make_unique<Vesk::Initialize::QueueInitializer>(world);
    // Both subscriptions are made before Start, so that an outcome reported during that call is
    // not missed.
    _done = _initializer->AddDone([done = std::move(done)](Vesk::Common::IEnvironmental*) {
        Engine::Log::Debug(
            std::string("Start-up done: language ") +
            (Vesk::Localization::Localization::CurrentLanguage() == Vesk::Localization::Language::Ru
                 ? "Ru"
                 : "En") +
            ", configuration loaded");
        if (done) {
            done();
        }
    });
    _error =
        _initializer->AddError([failed = std::move(failed)](Vesk::Initialize::IInitTask& task,
                                                            Vesk::Initialize::Failure failure) {
            // The failure arrives as an exception pointer, and rethrowing it is how its message is
            // read. Something thrown that is not a std::exception keeps this default text.
            std::string what = "an unknown error";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
            }
            Engine::Log::Error("Initializations failed on " + TaskName(task) + ": " + what);
            if (failed) {
                failed();
            }
        });
    Vesk::Initialize::InitDependencies dependencies;
    dependencies.Order() = {create, resources, scenes, audio, locale, config, ab};
    // Five steps name `create` as their prerequisite; `create` itself and `locale` have no entry.
    // A new step goes into the order above, and here too if it needs another one finished first.
    dependencies.Dependencies() = {{resources, {create}},
                                   {scenes, {create}},
                                   {audio, {create}},
                                   {config, {create}},
                                   {ab, {create}}};
    _initializer->Start(dependencies);
}

// Members are destroyed in reverse order of declaration: the subscriptions, then the queue, and
// last the remote configuration service that the `ab` step was given.
GameStartup::~GameStartup() = default;

}  // namespace Stories::Session
