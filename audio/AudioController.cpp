/*
 * Routes audio requests to the music or sound system by looking the id up in the library and
 * taking the system of the element's type. Awake builds the mixer groups and switches and
 * registers the controller with the provider; Init then supplies the library, clip loader,
 * language folders and stored volumes, so it has to come after Awake. Volume is kept as one of two
 * decibel levels on each system's mixer group, beside a per-type switch that can overrule Mute.
 * The free functions at the end build the controller from its template and run the whole start-up.
 */
#include "audio/AudioController.h"

#include <stdexcept>

#include "localization/Localization.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"

namespace Stories::Audio {

// ---- provider ---------------------------------------------------------------

void AudioControllerProvider::Initialize(IAudioController& controller) {
    // Controller() gives null once a held engine object is gone, so a new controller can take over
    // even if the old one never called Forget.
    if (Controller()) {
        Engine::Log::Error("Try to reinitialize AudioController!!!");
        return;
    }
    _controller = &controller;
    _alive.Reset();
    _isObject = false;
    // The interface does not require an engine object. One that is not is held by bare pointer
    // with no check that it still exists, so it must be passed to Forget before it is destroyed.
    if (auto* object = dynamic_cast<Engine::Object*>(&controller)) {
        _alive = Engine::Object::HandleTo(*object);
        _isObject = true;
    }
}

IAudioController* AudioControllerProvider::Controller() const {
    // An empty handle alone is ambiguous: it can mean a destroyed object or a controller that
    // never was one. _isObject tells the two apart.
    if (_isObject && !_alive) {
        return nullptr;
    }
    return _controller;
}

void AudioControllerProvider::Forget(const IAudioController& controller) {
    // Compared by address, so destroying a refused second controller does not drop the first.
    if (_controller == &controller) {
        _controller = nullptr;
        _alive.Reset();
        _isObject = false;
    }
}

// ---- controller -------------------------------------------------------------

std::string_view AudioController::VolumeKey(AudioType type) {
    switch (type) {
        case AudioType::Sound:
            return "sound";
        case AudioType::Music:
            return "music";
        default:
            // Types without a system get an empty key, which IsSavedVolumeOn tests for.
            return {};
    }
}

void AudioController::SetSystems(MusicSystem* music, SoundSystem* sound) {
    // A null system becomes an empty handle, and the methods below then skip that type or answer
    // with a default.
    _music = music ? Engine::Object::HandleTo(*music) : Engine::Handle<MusicSystem>{};
    _sound = sound ? Engine::Object::HandleTo(*sound) : Engine::Handle<SoundSystem>{};
}

void AudioController::SetMasterGroup(std::string name, float volumeDb) {
    // Only stored here. Awake applies the name and level to the mixer, so a call after Awake
    // changes nothing that is heard.
    _masterGroup = std::move(name);
    _masterVolumeDb = volumeDb;
}

void AudioController::Awake() {
    auto& provider = GetWorld().Service<AudioControllerProvider>();
    if (provider.Controller()) {
        // A second controller is refused (logged) and leaves the first one's
        // volumes alone.
        provider.Initialize(*this);
        // Leaves _volumeSwitches empty, so on the refused controller Mute and SetAudioVol do
        // nothing and IsMuted answers false.
        return;
    }
    auto& mixer = GetWorld().Service<Engine::AudioMixer>();
    Engine::AudioMixerGroup& master = mixer.Group(_masterGroup);
    master.SetVolumeDb(_masterVolumeDb);
    if (auto* music = _music.Get()) {
        // Created as a child of the master group, so the master level acts on music and sound
        // together while each keeps its own level.
        Engine::AudioMixerGroup& own = mixer.Group("Music", &master);
        own.SetVolumeDb(kUnmutedDb);
        music->SetMixerGroups(&master, &own);
    }
    if (auto* sound = _sound.Get()) {
        Engine::AudioMixerGroup& own = mixer.Group("Sound", &master);
        own.SetVolumeDb(kUnmutedDb);
        sound->SetMixerGroups(&master, &own);
    }
    // Both types start switched on, even one without a system; stored volumes are not consulted
    // until Init.
    _volumeSwitches = {{AudioType::Music, true}, {AudioType::Sound, true}};
    // Registered last, so whoever gets the controller from the provider finds its groups and
    // switches already set.
    provider.Initialize(*this);
}

void AudioController::OnDestroy() {
    if (auto* provider = GetWorld().FindService<AudioControllerProvider>()) {
        provider->Forget(*this);
    }
}

void AudioController::Init(Stories::IResourceService& storage, AudioLibrary library,
                           std::shared_ptr<Device::IDeviceProvider> device) {
    Init(ResourceClipLoader(storage), std::move(library), std::move(device));
}

void AudioController::Init(ClipLoader loader, AudioLibrary library,
                           std::shared_ptr<Device::IDeviceProvider> device) {
    _library = std::move(library);
    _device = std::move(device);
    using Vesk::Localization::Localization;
    // The language names are read once, here; the systems keep these folders until Init runs
    // again.
    std::string language(Stories::Localization::LanguageName(Localization::CurrentLanguage()));
    std::string fallback(Stories::Localization::LanguageName(Localization::DefaultLanguage()));
    // The casts to the common base let both systems share one list; a missing one is a null entry
    // and is skipped.
    for (AudioSystem* system :
         {static_cast<AudioSystem*>(_music.Get()), static_cast<AudioSystem*>(_sound.Get())}) {
        if (system) {
            system->SetClipLoader(loader);
            system->SetLanguageFolders(language, fallback);
        }
    }
    // SetVolumeDb ignores a system without a mixer group, so the groups from Awake must be in
    // place by now or the stored levels are lost on this run.
    RestoreVolumes();
}

AudioSystem* AudioController::SystemOf(AudioType type) const {
    switch (type) {
        case AudioType::Music:
            return _music.Get();
        case AudioType::Sound:
            return _sound.Get();
        default:
            return nullptr;
    }
}

float AudioController::VolumeDb(AudioType type) const {
    AudioSystem* system = SystemOf(type);
    // A system that has no mixer group yet also reads as muted.
    return system && system->MixerGroup() ? system->MixerGroup()->VolumeDb() : kMutedDb;
}

void AudioController::SetVolumeDb(AudioType type, float db) {
    AudioSystem* system = SystemOf(type);
    if (system && system->MixerGroup()) {
        system->MixerGroup()->SetVolumeDb(db);
    }
}

// Sets group levels only and leaves the switches on, so a type restored as muted can still be
// raised by Mute(type, false).
void AudioController::RestoreVolumes() {
    Engine::Preferences& preferences = GetWorld().PlayerPrefs();
    for (AudioType type : {AudioType::Music, AudioType::Sound}) {
        std::string_view key = VolumeKey(type);
        // Without a stored key the level set in Awake stays. A stored -30 is below -25 and comes
        // back as -80; a stored -10 comes back as -25.
        if (preferences.HasKey(key)) {
            // Only the two levels are ever stored; anything else is read as
            // the nearer of them.
            SetVolumeDb(type,
                        preferences.GetFloat(key, kUnmutedDb) < kUnmutedDb ? kMutedDb : kUnmutedDb);
        }
    }
}

AudioSpeaker* AudioController::Load(const AudioId& id, bool loop, SpeakerCallback callback) {
    const AudioElement* element = _library.Find(id);
    if (!element) {
        Engine::Log::Error("Undefined audio id " + id.Value());
        return nullptr;
    }
    AudioSystem* system = SystemOf(element->Type());
    // Reached when the manifest lists an element under a type other than Music and Sound, or when
    // the template gave no system for its type.
    if (!system) {
        Engine::Log::Error("Unhandled AudioType: " + ToString(element->Type()));
        return nullptr;
    }
    return system->Load(*element, loop, std::move(callback));
}

// Same lookup as Load, but an unknown id is only a warning here. Callers must expect null for an
// unknown id or a type without a system.
AudioSpeaker* AudioController::Play(const AudioId& id, bool loop, float delay, float fadeIn) {
    const AudioElement* element = _library.Find(id);
    if (!element) {
        Engine::Log::Warning("AudioId not found!");
        return nullptr;
    }
    AudioSystem* system = SystemOf(element->Type());
    if (!system) {
        Engine::Log::Error("Unhandled AudioType: " + ToString(element->Type()));
        return nullptr;
    }
    return system->Play(*element, loop, delay, fadeIn);
}

bool AudioController::Has(const AudioId& id) const {
    return _library.Find(id) != nullptr;
}

void AudioController::Mute(AudioType type, bool mute) {
    auto found = _volumeSwitches.find(type);
    // A type switched off by SetAudioVol ignores Mute in both directions, so Mute(type, false)
    // cannot make it audible again.
    if (found == _volumeSwitches.end() || !found->second) {
        return;
    }
    SetVolumeDb(type, mute ? kMutedDb : kUnmutedDb);
}

void AudioController::SetAudioVol(AudioType type, bool vol) {
    auto found = _volumeSwitches.find(type);
    if (found == _volumeSwitches.end()) {
        return;
    }
    // The switch is recorded even when the type has no system. Nothing is written to the
    // preferences here; that happens in IsMuted.
    found->second = vol;
    SetVolumeDb(type, vol ? kUnmutedDb : kMutedDb);
}

void AudioController::StopAllSoundEffect(float fadeOut) {
    if (auto* sound = _sound.Get()) {
        sound->ReleaseAllSpeakers(fadeOut);
    }
}

void AudioController::StopAllMusic() {
    if (auto* music = _music.Get()) {
        // MusicSystem stops music one priority at a time, so each of the three has to be asked.
        for (AudioPriority priority :
             {AudioPriority::High, AudioPriority::Low, AudioPriority::Normal}) {
            music->StopMusicWithFade(priority, MusicSystem::kDefaultFadeTime);
        }
    }
}

void AudioController::StopMusicCollection() {
    if (auto* music = _music.Get()) {
        for (AudioPriority priority :
             {AudioPriority::High, AudioPriority::Low, AudioPriority::Normal}) {
            music->StopMusicCollectionWithFade(priority, MusicSystem::kDefaultFadeTime);
        }
    }
}

void AudioController::Stop(const AudioId& id, float fadeTime) {
    const AudioElement* element = _library.Find(id);
    if (!element) {
        // Stopping an unknown id is silently ignored, while Play warns about it.
        return;
    }
    if (element->Type() == AudioType::Music) {
        if (auto* music = _music.Get()) {
            // The id is not handed on: music is stopped by the priority of its element, sound by
            // the id itself.
            music->StopMusicWithFade(element->Priority(), fadeTime);
        }
    } else if (element->Type() == AudioType::Sound) {
        if (auto* sound = _sound.Get()) {
            sound->Stop(id, fadeTime);
        }
    }
}

bool AudioController::IsMuted(AudioType type) {
    auto found = _volumeSwitches.find(type);
    // Checked before the write below, so a type that is switched off or has no system leaves its
    // stored volume as it was.
    if (found == _volumeSwitches.end() || !found->second || !SystemOf(type)) {
        return false;
    }
    float volume = VolumeDb(type);
    Engine::Preferences& preferences = GetWorld().PlayerPrefs();
    // Asking also stores: the current level goes into the preferences, where RestoreVolumes finds
    // it at the next Init.
    preferences.SetFloat(VolumeKey(type), volume);
    // A failed save is logged and must not stop the caller from getting its answer.
    try {
        preferences.Save();
    } catch (const std::exception& error) {
        Engine::Log::Error(std::string("The sound setting is not saved: ") + error.what());
    }
    // Strictly below: -80 counts as muted, exactly -25 does not.
    return volume < kUnmutedDb;
}

float AudioController::GetDeviceVolume() {
    // -1 tells the caller that no device was given.
    return _device ? _device->GetStreamVolume() : -1.0f;
}

void AudioController::PlayCollection(const std::vector<AudioId>& ids, bool loop, float delay,
                                     float fadeIn, bool shuffle) {
    // Holds pointers to elements owned by _library, so they are valid only until Init replaces it.
    // Unknown ids are dropped with a warning and the rest keep their order.
    std::vector<const AudioElement*> elements;
    for (const auto& id : ids) {
        if (const AudioElement* element = _library.Find(id)) {
            elements.push_back(element);
        } else {
            Engine::Log::Warning("AudioId not found!");
        }
    }
    // All types are checked before anything plays, so one wrong element rejects the whole
    // collection. For an unknown id, a music id and a sound id, the first is dropped, the third
    // logs an error and nothing starts.
    for (const auto* element : elements) {
        if (element->Type() != AudioType::Music) {
            Engine::Log::Error("Different from Music AudioType in Collection: " +
                               ToString(element->Type()));
            return;
        }
    }
    if (auto* music = _music.Get()) {
        music->PlayCollection(elements, loop, delay, fadeIn, shuffle);
    }
}

bool AudioController::IsSavedVolumeOn() {
    // The setting without a type is answered by the Sound key alone.
    return IsSavedVolumeOn(AudioType::Sound);
}

bool AudioController::IsSavedVolumeOn(AudioType type) {
    std::string_view key = VolumeKey(type);
    if (key.empty()) {
        return true;
    }
    // A missing key falls back to -25 and so counts as on, the same threshold RestoreVolumes uses.
    return !(GetWorld().PlayerPrefs().GetFloat(key, kUnmutedDb) < kUnmutedDb);
}

// ---- the template -------------------------------------------------------------

void RegisterAudioComponents(Engine::World& world) {
    // Each lambda copies template settings into its component; the second argument of a setting is
    // the value used when the template leaves it out.
    auto& registry = Engine::ComponentRegistry::Of(world);
    registry.Register<MusicSystem>(
        "MusicSystem", [](MusicSystem& music, const Engine::TemplateSettings& settings) {
            music.SetMinFadeoutTime(settings.Float("minFadeoutTime", 0.2f));
            music.SetChangeMusicWithFade(settings.Bool("changeMusicWithFade", true));
        });
    registry.Register<SoundSystem>(
        "SoundSystem", [](SoundSystem& sound, const Engine::TemplateSettings& settings) {
            sound.SetMinFadeoutTime(settings.Float("minFadeoutTime", 0.2f));
            int maxSpeakers = settings.Int("maxSpeakers", 30);
            if (maxSpeakers < 1 || maxSpeakers > 256) {
                settings.Fail("maxSpeakers", "must be from 1 to 256");
            }
            sound.SetMaxSpeakers(maxSpeakers);
            sound.SetMaxSameSounds(settings.Int("maxSameSounds", 2));
            sound.SetSameLimited(settings.Bool("isSameLimited", false));
        });
    registry.Register<AudioController>(
        "AudioController",
        [](AudioController& controller, const Engine::TemplateSettings& settings) {
            // Awake reads both the systems and the master group, so these settings have to be
            // applied before it runs.
            controller.SetSystems(settings.Component<MusicSystem>("music"),
                                  settings.Component<SoundSystem>("sound"));
            controller.SetMasterGroup(settings.String("masterGroup", "Audio"),
                                      settings.Float("masterVolumeDb", 0.0f));
        });
}

AudioController& FindOrCreateAudioController(Engine::World& world,
                                             Stories::IResourceService* resources) {
    // An existing controller is returned before anything is registered or loaded.
    if (auto* found = world.FindObjectOfType<AudioController>()) {
        return *found;
    }
    // The component types must be known to the registry before the template that uses them is
    // instantiated.
    RegisterAudioComponents(world);
    std::string path(AudioController::kTemplate);
    std::shared_ptr<Engine::Template> source;
    if (resources) {
        // Relies on Get running the callback before it returns: source is a local variable and is
        // tested right below.
        resources->Get<Engine::Template>(path, [&source](std::shared_ptr<Engine::Template> loaded) {
            source = std::move(loaded);
        });
    } else {
        source = Engine::Resources::Load<Engine::Template>(world, path);
    }
    if (!source) {
        throw std::runtime_error("The template " + path + " is missing from the bundled data");
    }
    Engine::GameObject& object = Engine::Instantiate(world, *source);
    world.DontDestroyOnLoad(object);
    auto* controller = object.GetComponentInChildren<AudioController>(true);
    if (!controller) {
        // The instance was already marked to survive scene loads, so it is removed before throwing
        // or it would stay in the world.
        object.Destroy();
        throw std::runtime_error("The template " + path + " holds no AudioController");
    }
    return *controller;
}

AudioLibrary LoadAudioLibrary(Stories::IResourceService& resources) {
    std::string path(AudioController::kManifest);
    std::shared_ptr<Engine::TextAsset> text;
    // As with the template, the callback has to run before Get returns.
    resources.Get<Engine::TextAsset>(
        path, [&text](std::shared_ptr<Engine::TextAsset> loaded) { text = std::move(loaded); });
    if (!text) {
        throw std::runtime_error("The audio manifest " + path + " is missing");
    }
    // The extension is added only to the name used in error messages; the resource is requested
    // without it.
    return AudioLibrary::FromJson(text->Text(), path + ".json");
}

AudioController& InitAudio(Engine::World& world, Stories::IResourceService& resources,
                           std::shared_ptr<Device::IDeviceProvider> device) {
    // Read first, so a missing or malformed manifest throws before any controller object is
    // created.
    AudioLibrary library = LoadAudioLibrary(resources);
    AudioController& controller = FindOrCreateAudioController(world, &resources);
    // A controller found in the scenes is initialised too, which replaces the library it held.
    controller.Init(resources, std::move(library), std::move(device));
    return controller;
}

}  // namespace Stories::Audio
