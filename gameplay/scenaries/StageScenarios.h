#pragma once

// The small presentation scenarios of a scene: the tap-to-continue prompt, the
// pop-up message, the name input, and the starts of a stage's interactive object
// and of its minigame.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "framework/startup/Services.h"
#include "gameplay/interactive/IInteractive.h"
#include "minigames/IMinigame.h"
#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/viewmodels/NameWindowModel.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"

namespace Stories::Scenaries {

// Shows the tap-to-continue prompt when the player comes back to a scene that
// waits for nothing else, then calls back. Shows nothing and does not call back
// while a window is open that the prompt would only get in the way of (the story
// info, name, thank-you, choice and customization windows), outside a scene, or
// while a link waits for the end of the stage animation.
class TapToContinueScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    TapToContinueScenario(std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> model,
                          std::function<void()> callback);

    void SetEnvironment(Startup::ILogicServices& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    bool SomethingElseIsAsked();

    std::shared_ptr<UI::ViewModels::ITapToContinueScreenModel> _model;
    std::function<void()> _callback;
    Startup::ILogicServices* _services = nullptr;
};

// Shows a short message on the message window (showing the window first when it
// is not shown).
class PopUpMessageScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    explicit PopUpMessageScenario(UI::ViewModels::MessageData data);
    // A text in the given colour.
    PopUpMessageScenario(Engine::Color color, std::string message);
    // A title in the given colour over a picture (an image key of the UI resources).
    PopUpMessageScenario(Engine::Color color, std::string title, std::string image);

    void SetEnvironment(Startup::ILogicServices& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

    const UI::ViewModels::MessageData& Data() const { return _data; }

private:
    UI::ViewModels::MessageData _data;
    Startup::ILogicServices* _services = nullptr;
    std::shared_ptr<UI::ViewModels::MessageScreenModel> _model;
};

// Asks the player for the heroine's name, unless the player has one: then the
// node passes at once and no window is shown.
class TryInputNameScenario final : public Vesk::Execution::Scenario<Startup::ILogicServices> {
public:
    explicit TryInputNameScenario(std::shared_ptr<UI::ViewModels::NameWindowModel> model);

    void SetEnvironment(Startup::ILogicServices& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    std::shared_ptr<UI::ViewModels::NameWindowModel> _model;
    Startup::ILogicServices* _services = nullptr;
};

// Activates the stage's interactive object of a tag with the node's model.
class StartInteractiveScenario final : public Vesk::Execution::Scenario<Startup::Services> {
public:
    StartInteractiveScenario(Interactive::InteractiveModelPtr model, std::string interactiveTag);

    void SetEnvironment(Startup::Services& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    Interactive::InteractiveModelPtr _model;
    std::string _tag;
    Startup::Services* _services = nullptr;
};

// Starts the stage's minigame with the node's model, once the minigame's data
// file (at the node's logic path) has been read.
class StartMinigameScenario final : public Vesk::Execution::Scenario<Startup::Services> {
public:
    StartMinigameScenario(Minigames::MinigameModelPtr model, std::string logicPath);

    void SetEnvironment(Startup::Services& environment) override;
    Engine::Routine Run(Vesk::Common::IRoutineProvider& routines) override;

private:
    Minigames::MinigameModelPtr _model;
    std::string _logicPath;
    Startup::Services* _services = nullptr;
};

}  // namespace Stories::Scenaries
