#pragma once

// The window of the story info screen: the home window with start, resume and
// restart (template kind "StoryInfoScreen"). It shows the story's picture, name,
// description and genre, a play button labelled for a new or a started story, a
// start-again button with its confirmation panel (play does nothing while the
// panel is up), the settings and the two community links.
//
//   {"type": "StoryInfoScreen", "icon": {"ref": "Icon"}, "playButton": {"ref": "Play"},
//    "restartButton": {"ref": "AreYouSure/Card/Restart"}, "name": {"ref": "Name"},
//    "desc": {"ref": "Desc"}, "genre": {"ref": "Genre/Text"},
//    "firstPlayLabel": {"ref": "Play/FirstPlay"}, "continuePlayLabel": {"ref":
//    "Play/ContinuePlay"}, "settingsButton": {"ref": "Settings"}, "doyouwantstartagain": {"ref":
//    "StartAgain"}, "dontWantToStart1": {"ref": "AreYouSure/Dim"}, "dontWantToStart2": {"ref":
//    "AreYouSure/Card/Cancel"}, "chat": {"ref": "Chat"}, "social": {"ref": "Social"}, "animator":
//    {"ref": "."}, "areYouSurePanel": {"ref": "AreYouSure"}, "showStoriesButton": null}

#include <memory>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"
#include "ui/components/TapOffer.h"
#include "ui/framework/Window.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class StoryInfoScreen final
    : public Vesk::UI::Window<ViewModels::IStoryInfoModel, Startup::IViewServices> {
public:
    struct Parts {
        Engine::Image* icon = nullptr;
        Engine::Button* playButton = nullptr;
        Engine::Button* restartButton = nullptr;
        Engine::Button* showStoriesButton = nullptr;
        Engine::Text* name = nullptr;
        Engine::Text* desc = nullptr;
        Engine::Text* genre = nullptr;
        Engine::GameObject* firstPlayLabel = nullptr;
        Engine::GameObject* continuePlayLabel = nullptr;
        Engine::Button* settingsButton = nullptr;
        Engine::Button* doyouwantstartagain = nullptr;
        Engine::Button* dontWantToStart1 = nullptr;
        Engine::Button* dontWantToStart2 = nullptr;
        Engine::Button* chat = nullptr;
        Engine::Button* social = nullptr;
        Engine::Animator* animator = nullptr;
        Engine::GameObject* areYouSurePanel = nullptr;
    };
    void SetParts(const Parts& parts);

    // The buttons' actions, as a tap on each does them.
    void OnPlay();
    void OnRestart();
    void OnStartAgain();
    void OnDontWantToStart();
    void OpenSidePanel();
    void HideSidePanel();

    // What a player sees of the window now.
    const std::shared_ptr<ViewModels::IStoryInfoModel>& ViewModel() const { return _viewModel; }
    bool IsConfirmationShown() const;
    bool IsContinueLabelShown() const;
    bool IsFirstPlayLabelShown() const;
    bool IsStartAgainShown() const;
    bool IsSidePanelOpen() const { return _isOpen; }
    // Whether a tap on play would do anything now.
    bool PlayListens() const { return static_cast<bool>(_play); }

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::IStoryInfoModel> viewModel) override;
    void OnDisposing() override;

private:
    void ListenToPlay();
    // A headless player's tap is awaited on play while play listens.
    void OfferPlay();
    // Play and restart drop the play, restart, side-panel and settings listeners:
    // the story is under way, and this window is made anew when it shows again.
    void RemoveListeners();

    Engine::Handle<Engine::Image> _icon;
    Engine::Handle<Engine::Button> _playButton;
    Engine::Handle<Engine::Button> _restartButton;
    Engine::Handle<Engine::Button> _showStoriesButton;
    Engine::Handle<Engine::Text> _name;
    Engine::Handle<Engine::Text> _desc;
    Engine::Handle<Engine::Text> _genre;
    Engine::Handle<Engine::GameObject> _firstPlayLabel;
    Engine::Handle<Engine::GameObject> _continuePlayLabel;
    Engine::Handle<Engine::Button> _settingsButton;
    Engine::Handle<Engine::Button> _doyouwantstartagain;
    Engine::Handle<Engine::Button> _dontWantToStart1;
    Engine::Handle<Engine::Button> _dontWantToStart2;
    Engine::Handle<Engine::Button> _chat;
    Engine::Handle<Engine::Button> _social;
    Engine::Handle<Engine::Animator> _animator;
    Engine::Handle<Engine::GameObject> _areYouSurePanel;

    std::shared_ptr<ViewModels::IStoryInfoModel> _viewModel;
    bool _isOpen = false;
    bool _woken = false;
    Engine::Subscription _play;
    Engine::Subscription _restart;
    Engine::Subscription _showStories;
    Engine::Subscription _settings;
    Engine::Subscription _startAgain;
    Engine::Subscription _dontWant1;
    Engine::Subscription _dontWant2;
    Engine::Subscription _chatClick;
    Engine::Subscription _socialClick;
    Engine::Subscription _outsideClick;
    Components::TapOffer _playOffer;
};

void RegisterStoryInfoScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
