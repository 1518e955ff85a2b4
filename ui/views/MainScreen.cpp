/*
 * Keeps the main screen in step with its model through subscriptions: a new state picks the
 * animation and the sound icon, and a new balance is passed to the counters. Waking wires the
 * buttons and applies the saved sound setting; initialising attaches the model and makes the
 * counters from the balance of that moment. The parts have to be set before either step. Whether
 * sound is on is not stored here: it is read from the audio controller each time the icon is
 * worked out. Button click sounds find their controller through the same world lookup as the
 * screen.
 */
#include "ui/views/MainScreen.h"

#include <cctype>

#include "audio/AudioController.h"
#include "platform/core/Log.h"
#include "platform/ui/Template.h"
#include "ui/views/Wiring.h"

namespace Stories::UI::Views {

namespace {

using ViewModels::MainScreenState;

using Wiring::Held;

// Looked up at each use and not cached, so a provider added to the world later is still found. The
// result can be null, and callers test for that.
Audio::IAudioController* WorldController(Engine::World& world) {
    if (auto* provider = world.FindService<Audio::AudioControllerProvider>()) {
        return provider->Controller();
    }
    return nullptr;
}

}  // namespace

void ResourcePanel::Initialize(const Logic::Data::ResourceId& resourceId, int value) {
    _resourceId = resourceId;
    // The first value takes the same path as later changes, so the text is formatted in one place.
    ResourceChanged(value);
}

void ResourcePanel::ResourceChanged(int value) {
    if (_text) {
        _text->SetText(std::to_string(value));
    }
}

std::string ResourcePanel::Shown() const {
    return _text ? _text->GetText() : std::string();
}

void ButtonClickSound::Awake() {
    // The button has to be on the same object; without one nothing is subscribed and the component
    // stays silent.
    if (auto* button = GetGameObject().GetComponent<Engine::Button>()) {
        _click = button->OnClick().Subscribe([this] { Play(); });
    }
}

void ButtonClickSound::Play() {
    // A controller set by hand wins over the world's. The choice is made at the click, so it may
    // be set after waking.
    Audio::IAudioController* controller = _controller ? _controller : WorldController(GetWorld());
    if (controller && !_sound.empty()) {
        controller->Play(Audio::AudioId(_sound), false, 0, 0);
    }
}

std::string MainScreen::SoundIconKeyOf(MainScreenState state, bool soundOn) {
    // A state named "Start" with the sound on gives "Start_True" here and "start_true" after the
    // loop. The keys of the template's sprite list must be in lower case to match.
    std::string key =
        std::string(ViewModels::MainScreenStateName(state)) + "_" + (soundOn ? "True" : "False");
    for (char& c : key) {
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, which a plain char can hold.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

void MainScreen::SetParts(Parts parts) {
    // Later code reaches these objects through the handles, which test false once the object is
    // gone. From _parts it reads only the template and sprite lists, so don't use the raw pointers
    // there instead.
    _panelContainer = parts.panelContainer ? parts.panelContainer->GetHandle()
                                           : Engine::Handle<Engine::GameObject>();
    _animator = Held(parts.animator);
    _homeButton = Held(parts.homeButton);
    _soundButton = Held(parts.soundButton);
    _soundButtonIcon = Held(parts.soundButtonIcon);
    _parts = std::move(parts);
}

Audio::IAudioController* MainScreen::AudioController() {
    if (_audio) {
        return _audio;
    }
    return WorldController(GetWorld());
}

void MainScreen::Awake() {
    Window::Awake();
    // The steps below run once, however often the window wakes. A repeat would put the saved sound
    // setting back over the current one.
    if (_woken) {
        return;
    }
    _woken = true;
    if (_homeButton) {
        _home = _homeButton->OnClick().Subscribe([this] { OnHomeButton(); });
    }
    if (_soundButton) {
        _sound = _soundButton->OnClick().Subscribe([this] { OnSoundButton(); });
    }
    ApplySavedSound();
    UpdateSoundIcon();
}

void MainScreen::ApplySavedSound() {
    auto* audio = AudioController();
    if (!audio) {
        return;
    }
    const bool mute = !audio->IsSavedVolumeOn();
    audio->Mute(Audio::AudioType::Music, mute);
    audio->Mute(Audio::AudioType::Sound, mute);
    UpdateSoundIcon();
}

void MainScreen::UpdateSoundIcon() {
    auto* audio = AudioController();
    // The icon follows the Sound channel alone, and a missing controller counts as sound on.
    const bool soundOn = audio ? !audio->IsMuted(Audio::AudioType::Sound) : true;
    // Stored before the image is tested, so SoundIconKey() is up to date even when the template
    // has no icon.
    _soundIconKey = SoundIconKeyOf(_state, soundOn);
    if (!_soundButtonIcon) {
        return;
    }
    // The first matching key wins. If none matches, the previous sprite stays and a warning is
    // logged.
    for (const auto& [key, sprite] : _parts.soundSprites) {
        if (key == _soundIconKey) {
            _soundButtonIcon->SetSprite(sprite);
            return;
        }
    }
    Engine::Log::Warning("The main screen has no sound icon \"" + _soundIconKey + "\"");
}

const Engine::Sprite* MainScreen::SoundIcon() const {
    return _soundButtonIcon ? _soundButtonIcon->GetSprite().get() : nullptr;
}

void MainScreen::OnHomeButton() {
    if (_viewModel) {
        _viewModel->BackButton();
    }
}

void MainScreen::OnSoundButton() {
    auto* audio = AudioController();
    if (!audio) {
        return;
    }
    // Mute when the sound is on, unmute when it is off; music and sound go together.
    const bool mute = !audio->IsMuted(Audio::AudioType::Sound);
    // Both channels get the same value, worked out from Sound alone, so one click brings them
    // together if they differed: with music muted and sound on, both end up muted.
    audio->Mute(Audio::AudioType::Music, mute);
    audio->Mute(Audio::AudioType::Sound, mute);
    UpdateSoundIcon();
}

void MainScreen::OnIniting(std::shared_ptr<ViewModels::IMainScreenModel> viewModel) {
    _viewModel = std::move(viewModel);
    // The current state arrives at once.
    _stateToken = _viewModel->State().Subscribe([this](MainScreenState s) { OnStateChanged(s); });
    _viewModel->SubscribeOnResourceDictChange();
    // The first delivery finds no counters yet and changes nothing.
    _balanceToken = _viewModel->Resources().Subscribe(
        [this](const ViewModels::BalancePtr& balance) { OnBalanceChanged(balance); });
    if (_homeButton) {
        _homeButton->Select();
    }
    const auto& balance = _viewModel->Resources().Value();
    if (!balance || !_panelContainer) {
        return;
    }
    for (const auto& [id, value] : *balance) {
        // A resource that already has a counter, for instance from an earlier initialisation,
        // doesn't get a second one.
        if (_resourcePanels.Find(id)) {
            continue;
        }
        std::shared_ptr<Engine::Template> source;
        // There is no early exit, so the last entry counts if a key occurs twice, unlike the
        // search for sound icons.
        for (const auto& [key, made] : _parts.resourceTemplates) {
            if (key == id.ToString()) {
                source = made;
            }
        }
        if (!source) {
            Engine::Log::Warning("The main screen has no counter for \"" + id.ToString() + "\"");
            continue;
        }
        Engine::GameObject& copy = Engine::Instantiate(*source, *_panelContainer);
        // The counters stand in reverse order of the balance.
        copy.SetAsFirstSibling();
        auto* panel = copy.GetComponent<ResourcePanel>();
        if (!panel) {
            Engine::Log::Warning("The counter template of \"" + id.ToString() +
                                 "\" has no ResourcePanel");
            continue;
        }
        panel->Initialize(id, value);
        _resourcePanels.Insert(id, Engine::Object::HandleTo(*panel));
    }
}

void MainScreen::OnStateChanged(MainScreenState state) {
    // Has to be set before UpdateSoundIcon, which builds its key from it. The animation state uses
    // the name as it is, without the lower-casing of the icon key.
    _state = state;
    if (_animator) {
        _animator->Play(std::string(ViewModels::MainScreenStateName(state)));
    }
    UpdateSoundIcon();
}

void MainScreen::OnBalanceChanged(const ViewModels::BalancePtr& balance) {
    if (!balance) {
        return;
    }
    for (const auto& [id, value] : *balance) {
        // Two tests: the first is for an entry in the map, the second for a counter that still
        // exists behind its handle. Resources without a counter are passed over.
        if (auto* panel = _resourcePanels.Find(id); panel && *panel) {
            (*panel)->ResourceChanged(value);
        }
    }
}

ResourcePanel* MainScreen::Panel(const Logic::Data::ResourceId& id) const {
    if (auto* panel = _resourcePanels.Find(id); panel && *panel) {
        return panel->Get();
    }
    return nullptr;
}

void MainScreen::OnDisposing() {
    // The subscriptions go before the model, so no change is delivered to a window without one.
    // The button subscriptions stay, which is why OnHomeButton tests the model.
    _stateToken.Reset();
    _balanceToken.Reset();
    _viewModel.reset();
}

void RegisterMainScreenKinds(Engine::ComponentRegistry& registry) {
    registry.Register<ResourcePanel>("ResourcePanel",
                                     [](ResourcePanel& panel, const Engine::TemplateSettings& s) {
                                         panel.SetText(s.Component<Engine::Text>("text"));
                                     });
    registry.Register<ButtonClickSound>("ButtonClickSound",
                                        [](ButtonClickSound& c, const Engine::TemplateSettings& s) {
                                            c.SetSound(s.String("sound"));
                                        });
    // The factory only hands over the parts; the buttons are wired in Awake and the counters made
    // in OnIniting.
    registry.Register<MainScreen>(
        "MainScreen", [](MainScreen& view, const Engine::TemplateSettings& s) {
            MainScreen::Parts parts;
            parts.resourceTemplates = s.TemplateMap("resourceTemplates");
            parts.panelContainer = s.Object("panelContainer");
            parts.animator = s.Component<Engine::Animator>("animator");
            parts.homeButton = s.Component<Engine::Button>("homeButton");
            parts.soundButton = s.Component<Engine::Button>("soundButton");
            parts.soundButtonIcon = s.Component<Engine::Image>("soundButtonIcon");
            parts.soundSprites = s.SpriteMap("soundSprites");
            view.SetParts(std::move(parts));
        });
}

}  // namespace Stories::UI::Views
