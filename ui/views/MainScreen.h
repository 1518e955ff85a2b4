#pragma once

// The window of the main screen: the persistent layer over the home and game
// screens (template kind "MainScreen"), with the home button, the sound switch and
// one counter per resource of the balance. It plays the animation state named
// after the model's state, and its sound icon shows the state and whether the
// sound is on.
//
//   {"type": "MainScreen", "resourceTemplates": {"crystals": "UI/Start/ResourcePanel"},
//    "panelContainer": {"ref": "Bar/Panels"}, "animator": {"ref": "."},
//    "homeButton": {"ref": "Bar/Buttons/Home"}, "soundButton": {"ref": "Bar/Buttons/Sound"},
//    "soundButtonIcon": {"ref": "Bar/Buttons/Sound/Icon"},
//    "soundSprites": {"start_true": "Sprites/Windows/IconSound", ...}}
//   {"type": "ResourcePanel", "text": {"ref": "Text"}}
//   {"type": "ButtonClickSound", "sound": "tap"}

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"
#include "scheme/OrderedMap.h"
#include "ui/framework/Window.h"
#include "ui/viewmodels/MainScreenModel.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

// One counter of the balance: the amount of one resource as a decimal integer.
class ResourcePanel final : public Engine::Component {
public:
    void SetText(Engine::Text* text) {
        _text = text ? Engine::Object::HandleTo(*text) : Engine::Handle<Engine::Text>();
    }
    void Initialize(const Logic::Data::ResourceId& resourceId, int value);
    void ResourceChanged(int value);

    const Logic::Data::ResourceId& ResourceId() const { return _resourceId; }
    // What the counter reads now.
    std::string Shown() const;

private:
    Engine::Handle<Engine::Text> _text;
    Logic::Data::ResourceId _resourceId;
};

// Plays a sound from the audio library when the button on its own object is clicked.
class ButtonClickSound final : public Engine::Component {
public:
    void SetSound(std::string sound) { _sound = std::move(sound); }
    // The controller that plays it; by default the world's audio controller.
    void SetAudioController(Audio::IAudioController* controller) { _controller = controller; }
    const std::string& Sound() const { return _sound; }

protected:
    void Awake() override;

private:
    void Play();

    std::string _sound;
    Audio::IAudioController* _controller = nullptr;
    Engine::Subscription _click;
};

class MainScreen final
    : public Vesk::UI::Window<ViewModels::IMainScreenModel, Startup::IViewServices> {
public:
    struct Parts {
        std::vector<std::pair<std::string, std::shared_ptr<Engine::Template>>> resourceTemplates;
        Engine::GameObject* panelContainer = nullptr;
        Engine::Animator* animator = nullptr;
        Engine::Button* homeButton = nullptr;
        Engine::Button* soundButton = nullptr;
        Engine::Image* soundButtonIcon = nullptr;
        std::vector<std::pair<std::string, std::shared_ptr<Engine::Sprite>>> soundSprites;
    };
    void SetParts(Parts parts);
    // The controller the sound switch acts on; by default the environment's.
    void SetAudioController(Audio::IAudioController* controller) { _audio = controller; }

    void OnHomeButton();
    void OnSoundButton();

    // What a player sees of the window now.
    ViewModels::MainScreenState State() const { return _state; }
    // The key of the sound icon shown ("start_true", "scene_false", ...).
    const std::string& SoundIconKey() const { return _soundIconKey; }
    const Engine::Sprite* SoundIcon() const;
    // The counter of a resource; null when none was made for it.
    ResourcePanel* Panel(const Logic::Data::ResourceId& id) const;
    std::size_t PanelCount() const { return _resourcePanels.Size(); }
    const std::shared_ptr<ViewModels::IMainScreenModel>& ViewModel() const { return _viewModel; }

    // "{state}_{sound on}" in lower case: start_true, scene_false, ...
    static std::string SoundIconKeyOf(ViewModels::MainScreenState state, bool soundOn);

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::IMainScreenModel> viewModel) override;
    void OnDisposing() override;

private:
    Audio::IAudioController* AudioController();
    void ApplySavedSound();
    void UpdateSoundIcon();
    void OnStateChanged(ViewModels::MainScreenState state);
    void OnBalanceChanged(const ViewModels::BalancePtr& balance);

    Parts _parts;
    Engine::Handle<Engine::GameObject> _panelContainer;
    Engine::Handle<Engine::Animator> _animator;
    Engine::Handle<Engine::Button> _homeButton;
    Engine::Handle<Engine::Button> _soundButton;
    Engine::Handle<Engine::Image> _soundButtonIcon;
    Audio::IAudioController* _audio = nullptr;

    ViewModels::MainScreenState _state = ViewModels::MainScreenState::Start;
    std::shared_ptr<ViewModels::IMainScreenModel> _viewModel;
    Scheme::OrderedMap<Logic::Data::ResourceId, Engine::Handle<ResourcePanel>> _resourcePanels;
    std::string _soundIconKey;
    bool _woken = false;
    Engine::Subscription _home;
    Engine::Subscription _sound;
    Engine::Subscription _stateToken;
    Engine::Subscription _balanceToken;
};

void RegisterMainScreenKinds(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
