/*
 * Runs start-up as a queue of tasks that fills a Services container, then reports the outcome to
 * the loading screen, the callbacks and the events. Entry::Awake calls Create, which makes the
 * single instance and calls Initialize; that builds an InitData table, subscribes to the
 * initializer and starts it. The run ends in OnInitDone or OnInitError, and both go through
 * Dispose before raising their event. Reload repeats the run on the same Reloader: a coroutine
 * drops the queue, loads the first scene again and calls Initialize once more.
 */
#include "framework/startup/boot/Reloader.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "audio/InitAudioTask.h"
#include "device/DeviceTasks.h"
#include "framework/common/FrameEventProvider.h"
#include "framework/startup/CreateServicesTask.h"
#include "framework/startup/InitABTesting.h"
#include "framework/startup/InitConfigTask.h"
#include "framework/startup/InitResourcesTask.h"
#include "framework/startup/StartupLog.h"
#include "framework/startup/StartupTasks.h"
#include "framework/startup/boot/BootTasks.h"
#include "gameplay/scenaries/flow/GameFlow.h"
#include "gameplay/scenaries/flow/StartGameScenario.h"
#include "input/InputModuleTask.h"
#include "localization/Localization.h"
#include "localization/game/InitLocaleTask.h"
#include "localization/game/StaticLocalizer.h"
#include "platform/core/Notifications.h"
#include "platform/core/Platform.h"
#include "platform/ui/Resources.h"
#include "resources/UIResourcesLocalized.h"
#include "statistics/InitStatisticsTask.h"
#include "ui/framework/IUIService.h"
#include "ui/startup/InitTermsOfUseTask.h"
#include "ui/viewmodels/LoadingScreenModel.h"

namespace Stories::Startup {

namespace {

std::unique_ptr<Reloader> instance;

// Reads the text out of a stored exception by rethrowing it. A null failure is answered before
// that, since std::rethrow_exception must not be given a null pointer; a thrown object not derived
// from std::exception gives the same general text.
std::string Message(const Vesk::Initialize::Failure& failure) {
    if (!failure) {
        return "an unknown error";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "an unknown error";
}

// The localized pictures of the bundled data, read before the resource service
// exists (the language comes first in start-up).
Localization::ImageSourceLoader BundledLocalizedImages(Engine::World& world) {
    // The returned loader is called after this function has ended, so both lambdas carry a copied
    // pointer, and the world has to outlive them.
    Engine::World* w = &world;
    return [w]() -> std::shared_ptr<const Vesk::Localization::IImageGettable> {
        auto text = Engine::Resources::Load<Engine::TextAsset>(*w, "UI/UIResourcesLocalized");
        if (!text) {
            LogError("The bundled data has no UI/UIResourcesLocalized");
            return nullptr;
        }
        return Resources::UIResourcesLocalized::Parse(
            text->Text(), "UI/UIResourcesLocalized.json", [w](std::string_view path) {
                return Engine::Resources::Load<Engine::Sprite>(*w, path);
            });
    };
}

// Converts a concrete task to the interface that keys a dependency entry. The pointer shares
// ownership, so _dependencies and _order refer to the same task object.
template <class T>
std::shared_ptr<Vesk::Initialize::IContextable<>> AsContextable(const std::shared_ptr<T>& task) {
    return task;
}

}  // namespace

const char* ToString(ReloadReason reason) {
    switch (reason) {
        case ReloadReason::Error:
            return "Error";
        case ReloadReason::Language:
            return "Language";
    }
    // Reached only by a value outside the enumerators.
    return "Error";
}

std::string TaskTypeName(const Vesk::Initialize::IInitTask& task) {
    const char* mangled = typeid(task).name();
    int status = 0;
    // Given no buffer, __cxa_demangle allocates the result with malloc, so it is copied into
    // `name` and then released with free. When demangling fails the mangled name is used, and free
    // accepts the null pointer.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return name;
}

InitData::InitData(Engine::World& world, Services& services,
                   std::weak_ptr<Vesk::Common::IProgressProvider> progress,
                   const BootOptions& options) {
    const auto folder = Engine::PersistentDataPath();
    auto createServices = std::make_shared<CreateServicesTask>(services);
    auto components = std::make_shared<InitComponentsTask>(world);
    auto locale = std::make_shared<Localization::InitLocaleTask>(
        Localization::BundledTextLoader(world), BundledLocalizedImages(world));
    auto ui = std::make_shared<InitUITask>(world, progress, options.onUIReady);
    auto camera = std::make_shared<InitCameraTask>(world);
    auto resources = std::make_shared<InitResourcesTask>(world, Engine::AssetsPath());
    auto device = std::make_shared<InitDeviceProviderTask>();
    auto audio = std::make_shared<Audio::InitAudioTask>();
    auto config = std::make_shared<InitConfigTask>(folder);
    Statistics::InitStatisticsTask::Options statisticsOptions;
    // Opened from a notification (the platform tells which): the statistics say so.
    Engine::World* w = &world;
    // The launch intent is looked up when the statistics ask for it, not while the table is being
    // built.
    statisticsOptions.launchNotification = [w] {
        return w->Service<Engine::NotificationService>().LaunchIntent();
    };
    auto statistics = std::make_shared<Statistics::InitStatisticsTask>(statisticsOptions);
    Engine::RemoteConfigService::Options remote;
    remote.url = options.remoteConfig;
    remote.keptValues = folder / std::string(Engine::RemoteConfigService::kKeptValuesFile);
    auto abTesting = std::make_shared<InitABTesting>(std::move(remote));
    auto settings = std::make_shared<LoadGameSettingsTask>(options.storyScheme);
    auto state = std::make_shared<LoadGameStateTask>(folder);
    auto logic = std::make_shared<InitLogicTask>(world, folder, options.story);
    auto overrideState = std::make_shared<OverrideGameStateTask>();
    auto execution = std::make_shared<InitExecutionTask>();
    auto sceneInitializer = std::make_shared<InitSceneInitializerTask>(world);
    auto input = std::make_shared<Logic::Input::InputModuleTask>(world);
    auto terms = std::make_shared<InitTermsOfUseTask>();
    auto sleep = std::make_shared<InitSleepTask>(world);
    auto notifications = std::make_shared<InitNotificationSenderTask>(world);

    // Each task stands after the tasks it depends on in the table below; for example `logic`
    // follows both `state` and `settings`, and `audio` follows `device`. Keep this when inserting
    // a task.
    _order = {createServices, components, locale,        ui,         camera,           resources,
              device,         audio,      config,        statistics, abTesting,        settings,
              state,          logic,      overrideState, execution,  sceneInitializer, input,
              terms,          sleep,      notifications};
    // Maps a task to its prerequisites. `createServices`, `locale` and `device` have no entry
    // because they wait for nothing; the other tasks name at least `createServices`, whose
    // container they need.
    _dependencies = {
        {AsContextable(components), {createServices}},
        {AsContextable(ui), {createServices, components}},
        {AsContextable(camera), {createServices}},
        {AsContextable(resources), {createServices, components}},
        {AsContextable(audio), {createServices, device}},
        {AsContextable(config), {createServices}},
        {AsContextable(statistics), {createServices}},
        {AsContextable(abTesting), {createServices}},
        {AsContextable(settings), {createServices}},
        {AsContextable(state), {createServices}},
        {AsContextable(logic), {createServices, state, settings}},
        {AsContextable(overrideState), {createServices, state}},
        {AsContextable(execution), {createServices, components}},
        {AsContextable(sceneInitializer), {createServices}},
        {AsContextable(input), {createServices}},
        {AsContextable(terms), {createServices}},
        {AsContextable(sleep), {createServices}},
        {AsContextable(notifications), {createServices}},
    };
}

// Runs once per reloader, before the first Initialize, so the language override and the static
// localizers are in place when the tasks start. Reload does not come through here and so does not
// apply the options' language again. The scene active now is the one that Reloading loads later.
Reloader::Reloader(Engine::World& world, BootOptions options)
    : _world(&world), _options(std::move(options)), _firstScene(world.ActiveScene().Name()) {
    Localization::SetLanguageOverride(Localization::ParseLanguageOption(_options.lang));
    Localization::RegisterStaticLocalizers(world);
    if (_options.notification) {
        // Told before start-up cancels what the last run scheduled.
        world.Service<Engine::NotificationService>().OpenedFrom(*_options.notification);
    }
}

// The initializer's callbacks hold `this`, so a queue still running is dropped before the members
// go.
Reloader::~Reloader() {
    Dispose();
}

Reloader& Reloader::Create(Engine::World& world, BootOptions options) {
    if (!instance) {
        // `instance` is set before Initialize because tasks may complete inside it, and code they
        // call can then already find the reloader. The constructor is private, hence plain `new`
        // instead of std::make_unique. When a reloader exists, `options` are ignored.
        instance.reset(new Reloader(world, std::move(options)));
        instance->Initialize();
    }
    return *instance;
}

bool Reloader::IsExist() {
    return instance != nullptr;
}

Reloader* Reloader::Instance() {
    return instance.get();
}

// Only the queue goes; the reloader and its partly filled container stay. After stopping a run
// midway, Running() and Finished() are both false and Failure() is empty.
void Reloader::StopInit() {
    if (instance) {
        instance->Dispose();
    }
}

void Reloader::Release() {
    instance.reset();
}

void Reloader::Dispose() {
    if (_initializer) {
        // Kept until the next start-up: a raise of the initializer may be what
        // brought us here.
        auto initializer = std::move(_initializer);
        // The subscriptions go before the initializer is disposed, so nothing raised during
        // disposal reaches OnInitDone or OnInitError. The move above left _initializer null, which
        // makes a repeated Dispose do nothing.
        _doneSubscription.Reset();
        _errorSubscription.Reset();
        initializer->Dispose();
        _spent.push_back(std::move(initializer));
    }
}

float Reloader::Progress() const {
    // Gives 1 after a failure or StopInit as well, so success has to be read from Finished().
    return _initializer ? _initializer->GetProgress() : 1.0f;
}

void Reloader::Initialize() {
    Dispose();
    if (_services) {
        // Moving the unique_ptr leaves the container at its address, so references taken during
        // the earlier start-up remain valid.
        _retired.push_back(std::move(_services));
    }
    _services = std::make_unique<Services>();
    _finished = false;
    _failure.clear();

    std::shared_ptr<Vesk::Initialize::IInitializer<Vesk::Initialize::IInitTask>> initializer =
        Vesk::Initialize::InitializerCreator::Create(Vesk::Initialize::InitType::Queue, *_world);
    // The member and both subscriptions are set before Start, since the queue may finish inside
    // that call and OnInitDone then disposes _initializer.
    _initializer = initializer;
    _doneSubscription =
        initializer->AddDone([this](Vesk::Common::IEnvironmental* e) { OnInitDone(e); });
    _errorSubscription = initializer->AddError(
        [this](Vesk::Initialize::IInitTask& task, Vesk::Initialize::Failure failure) {
            OnInitError(task, std::move(failure));
        });
    // InitData takes the initializer as a weak_ptr, so the table reads its progress without owning
    // the queue.
    InitData data(*_world, *_services, initializer, _options);
    // The tasks that complete at once may run the whole queue inside Start;
    // `initializer` keeps it alive while they do.
    initializer->Start(data);
}

void Reloader::OnInitDone(Vesk::Common::IEnvironmental* environment) {
    // Anything but the container is a programming error: a failed conversion.
    auto& logicServices = dynamic_cast<ILogicServices&>(*environment);
    auto& services = dynamic_cast<Services&>(logicServices);
    // Set before the callbacks below, which therefore see Finished() as true; Running() stays true
    // until Dispose.
    _finished = true;
    LogDebug(
        std::string("Start-up done: language ") +
        (Vesk::Localization::Localization::CurrentLanguage() == Vesk::Localization::Language::Ru
             ? "Ru"
             : "En") +
        ", configuration loaded");
    LetGoOfTheLoadingScreen(false);
    // The home window starts the story through the world's game flow: in place
    // before the start-game scenario shows it.
    Scenaries::InstallGameFlow(*_world);
    logicServices.Executor().Execute(std::make_shared<Scenaries::StartGameScenario>());
    // The options are kept, so this runs again after each reload that succeeds.
    if (_options.onDone) {
        _options.onDone(services);
    }
    // Comes before the event so that its handlers see Running() false and Progress() at 1.
    Dispose();
    _done.Invoke(services);
}

void Reloader::OnInitError(Vesk::Initialize::IInitTask& task, Vesk::Initialize::Failure failure) {
    const std::string name = TaskTypeName(task);
    const std::string message = Message(failure);
    LogError("Initializations failed on " + name + " with message " + message + " and stack:\n " +
             "(no stack trace is kept)");
    // For example, InitConfigTask throwing "bad file" leaves "Stories::Startup::InitConfigTask
    // with message bad file". _finished stays false, and the container is kept until the next
    // Initialize retires it.
    _failure = name + " with message " + message;
    LetGoOfTheLoadingScreen(true);
    Dispose();
    _failed.Invoke(name, message);
}

void Reloader::LetGoOfTheLoadingScreen(bool failed) {
    // A task can fail before the UI service is in the container; there is no loading screen to
    // tell then.
    if (!_services || !_services->HasUI()) {
        return;
    }
    if (auto loading = _services->UI().GetUIViewModel<UI::ViewModels::LoadingScreenModel>()) {
        // The screen keeps the last progress read; the queue goes now.
        loading->SetInitializer(nullptr);
        if (failed) {
            loading->ReportFailure();
        }
    }
}

Engine::Routine Reloader::Reloading() {
    Dispose();
    // Lets the frame that asked for the reload finish before its scene is replaced.
    co_await Engine::EndOfFrame{};
    // When the world does not have the scene, loading is skipped and start-up still runs again.
    if (_world->HasScene(_firstScene)) {
        co_await _world->LoadSceneAsync(_firstScene);
    }
    co_await Engine::EndOfFrame{};
    Initialize();
    // The host object survives scene loads, so it has to be removed by hand, and last, because it
    // carries this very routine.
    if (auto* object = _world->Find("Reloader")) {
        object->Destroy();
    }
}

void Reloader::Reload(ReloadReason reason) {
    if (!instance) {
        return;
    }
    // The reason is only logged; both reasons take the same path.
    LogDebug(std::string("Reloading by ") + ToString(reason));
    auto& world = *instance->_world;
    auto& object = world.CreateObject("Reloader");
    // Without this, loading the scene would destroy the host and the routine with it, and
    // Initialize would not be reached.
    world.DontDestroyOnLoad(object);
    auto& host = object.AddComponent<Vesk::Common::FrameEventProvider>();
    host.StartRoutine(instance->Reloading());
}

void Entry::Place(Engine::World& world, BootOptions options) {
    auto& object = world.CreateObject("Entry");
    // Awake runs when the component is added: the options must be in before.
    object.SetActive(false);
    auto& entry = object.AddComponent<Entry>();
    entry._options = std::move(options);
    // Activation runs Awake, which moves the options out and destroys the object, so nothing may
    // use `entry` after this.
    object.SetActive(true);
}

// When a reloader already exists, as when a reload brings the scene's Entry back, Create changes
// nothing and the Entry just removes itself.
void Entry::Awake() {
    Reloader::Create(GetWorld(), std::move(_options));
    GetGameObject().Destroy();
}

}  // namespace Stories::Startup
