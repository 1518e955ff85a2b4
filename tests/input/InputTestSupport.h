/*
 * Plays the UI service and the scene controller for tests of the back button. A test sets public
 * flags to fix the answers, runs the code it checks, then reads the record: BackStack appends a
 * word to a list for each back request, Scene counts exits. BackStack holds its Facade by value
 * and hands it out through Interface(), so the test and the code under test see the same main
 * screen model.
 */
#pragma once
// Small doubles of the services the back button reaches: the window stack's back
// operations and the scene controller, each recording what it was asked.

#include <stdexcept>
#include <string>
#include <vector>

#include "gameplay/core/ISceneController.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/MainScreenModel.h"

namespace InputTest {

// Hands out the one view model it holds, the main screen's.
class Facade final : public Vesk::UI::IUIFacade {
public:
    std::shared_ptr<Stories::UI::ViewModels::MainScreenModel> mainScreen =
        std::make_shared<Stories::UI::ViewModels::MainScreenModel>();

    // The model is chosen by exact type id; a request for another type gets nullptr.
    Vesk::UI::ViewModelPtr GetViewModel(const Vesk::UI::TypeId& viewModelClass) override {
        if (viewModelClass == Vesk::UI::TypeOf<Stories::UI::ViewModels::MainScreenModel>()) {
            return mainScreen;
        }
        return nullptr;
    }
    void BindViewModel(Vesk::UI::ViewModelPtr) override {}
    void UnbindViewModel(const Vesk::UI::ViewModelPtr&) override {}
    // The callback, if there is one, runs before the call returns, so whatever the caller does
    // after showing a window is already done when the test looks.
    void ShowWindow(Vesk::UI::WindowViewModelPtr, Vesk::Common::Action callback, bool) override {
        if (callback) {
            callback();
        }
    }
    void HideWindow(Vesk::UI::WindowViewModelPtr, Vesk::Common::Action callback, bool) override {
        if (callback) {
            callback();
        }
    }
    void Dispose() override {}
};

// Answers of the window stack's back operations, and what was asked, in order.
class BackStack final : public Stories::UI::IUIService {
public:
    Facade facade;
    bool persistentTakes = false;
    bool overlayTakes = false;
    bool screenSteps = false;
    bool noScreenYet = false;  // TryBackCurentScreen raises, as with an empty stack
    // Grows in call order and is not cleared here: persistent, then overlay, then screen reads as
    // three entries.
    std::vector<std::string> asked;

    Engine::Subscription AddViewShown(ShownHandler) override { return {}; }
    Engine::Subscription AddViewHidden(HiddenHandler) override { return {}; }
    Vesk::UI::IUIFacade& Interface() override { return facade; }
    int GetTotalUICount() override { return 0; }
    void SetEnable(bool) override {}
    bool IsViewShown(const Stories::UI::TypeId&) override { return false; }
    bool IsShown(const Stories::UI::TypeId&) override { return false; }
    bool TryBackAllPersistent() override {
        asked.push_back("persistent");
        return persistentTakes;
    }
    bool TryBackCurentOverlay() override {
        asked.push_back("overlay");
        return overlayTakes;
    }
    bool TryBackCurentScreen() override {
        asked.push_back("screen");
        // The request is recorded before the throw, so "screen" is in the list even when the call
        // raises. This flag wins over screenSteps.
        if (noScreenYet) {
            throw std::logic_error("TryBackCurentScreen: no screen was ever opened");
        }
        return screenSteps;
    }
    void ReturnToFirstScreen() override { asked.push_back("first screen"); }
};

class Scene final : public Stories::Gameplay::Core::ISceneController {
public:
    bool running = false;
    int exits = 0;

    Vesk::Common::ObservableProperty<Stories::Gameplay::Data::GameSceneDataPtr>& Data() override {
        return _data;
    }
    void Init(std::shared_ptr<Stories::Gameplay::Core::ScriptRunner>,
              Stories::Audio::IAudioController&) override {}
    void ChangeCharacter(const Stories::Logic::Data::CharacterId&,
                         const CharacterChanger&) override {}
    // Clears running as well as counting, so CheckScriptRanerExisting answers false afterwards. A
    // call with no scene running still counts.
    void ExitGameScene() override {
        ++exits;
        running = false;
    }
    bool CheckScriptRanerExisting() override { return running; }
    bool CheckCurentAnimationEnd() override { return false; }
    void Dispose() override {}

private:
    Vesk::Common::ObservableProperty<Stories::Gameplay::Data::GameSceneDataPtr> _data;
};

}  // namespace InputTest
