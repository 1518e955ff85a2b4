/*
 * Puts one thing in front of the player per scenario: a prompt, a message, a name window, an
 * interactive object or a minigame. SetEnvironment only keeps the address of the services, so it
 * has to come before Run, and the services must outlive the run. Windows are opened by handing a
 * ShowWindowScenario to the executor, which is either awaited or left to run on its own. A stage
 * object or minigame that cannot be found is logged, and the scenario then ends without activating
 * anything.
 */
#include "gameplay/scenaries/StageScenarios.h"

#include "gameplay/entity/IGameScene.h"
#include "gameplay/scenaries/WindowScenarios.h"
#include "platform/core/Log.h"
#include "platform/ui/Resources.h"
#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/viewmodels/ThankForPlayScreenModel.h"

namespace Stories::Scenaries {

using namespace UI::ViewModels;

// --- tap to continue ---------------------------------------------------------

TapToContinueScenario::TapToContinueScenario(std::shared_ptr<ITapToContinueScreenModel> model,
                                             std::function<void()> callback)
    : _model(std::move(model)), _callback(std::move(callback)) {
    // Run uses the model without testing it, so a null one is refused here. The callback, in
    // contrast, may be empty.
    if (!_model) {
        throw std::invalid_argument("The tap-to-continue scenario needs the prompt's view model");
    }
}

void TapToContinueScenario::SetEnvironment(Startup::ILogicServices& environment) {
    _services = &environment;
}

bool TapToContinueScenario::SomethingElseIsAsked() {
    auto& ui = _services->UI();
    return ui.IsViewShown<StoryInfoScreenModel>() || ui.IsViewShown<NameWindowModel>() ||
           ui.IsViewShown<ThankForPlayScreenModel>() ||
           ui.IsViewShown<ChoiceBubblesContainerModel>() ||
           ui.IsViewShown<CustomizationScreenModel>();
}

Engine::Routine TapToContinueScenario::Run(Vesk::Common::IRoutineProvider&) {
    if (SomethingElseIsAsked()) {
        co_return;
    }
    Gameplay::Entity::IGameScene* scene =
        Gameplay::Entity::ActiveGameScene(_services->SceneInitializer());
    // Both early exits in Run skip the callback too, so a caller cannot count on being called
    // back.
    if (!scene || _services->SceneController().CheckCurentAnimationEnd()) {
        co_return;
    }
    // The label is set before the window is shown, so the prompt never opens with the text of an
    // earlier use of the same model. Without an active object the label is null.
    Interactive::IInteractive* active = scene->GetActiveInteractive();
    _model->SetLabel(active ? active->IdleMessage() : nullptr);
    // The template argument is the interface, since the model is bound under exactly that type.
    // Awaiting here delays the callback until the window reports that it is shown.
    co_await _services->Executor().ExecuteAsync(
        std::make_shared<ShowWindowScenario<ITapToContinueScreenModel>>(_model, false));
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (_callback) {
        _callback();
    }
}

// --- pop-up message ------------------------------------------------------------

PopUpMessageScenario::PopUpMessageScenario(MessageData data) : _data(std::move(data)) {}

PopUpMessageScenario::PopUpMessageScenario(Engine::Color color, std::string message) {
    _data.Type = MessageType::SingleText;
    _data.Color = color;
    _data.Message = std::move(message);
}

// The third argument alone selects this overload: two arguments give a SingleText message, three
// an Image one. The text goes into Title here and Message stays unset, which is why the error in
// Run picks its text by type.
PopUpMessageScenario::PopUpMessageScenario(Engine::Color color, std::string title,
                                           std::string image) {
    _data.Type = MessageType::Image;
    _data.Color = color;
    _data.Title = std::move(title);
    _data.Image = std::move(image);
}

void PopUpMessageScenario::SetEnvironment(Startup::ILogicServices& environment) {
    _services = &environment;
}

Engine::Routine PopUpMessageScenario::Run(Vesk::Common::IRoutineProvider&) {
    auto& ui = _services->UI();
    if (!ui.IsViewShown<MessageScreenModel>()) {
        co_await _services->Executor().ExecuteAsync(
            std::make_shared<ShowWindowScenario<MessageScreenModel>>());
    }
    // The model is looked up only after the wait. If none is bound, ShowWindowScenario has logged
    // that and returned normally, so the null case still reaches this point.
    _model = ui.GetUIViewModel<MessageScreenModel>();
    if (!_model) {
        Engine::Log::Error("No message window to show the message \"" +
                           (_data.Type == MessageType::Image ? _data.Title : _data.Message) +
                           "\" on");
        co_return;
    }
    // The data is passed from the member and not moved out, so Data() still answers after the run.
    _model->ShowMessage(_data);
    co_await Engine::NextFrame{};
}

// --- name input --------------------------------------------------------------------

TryInputNameScenario::TryInputNameScenario(std::shared_ptr<NameWindowModel> model)
    : _model(std::move(model)) {
    if (!_model) {
        throw std::invalid_argument("The name input scenario needs the name window's view model");
    }
}

void TryInputNameScenario::SetEnvironment(Startup::ILogicServices& environment) {
    _services = &environment;
}

Engine::Routine TryInputNameScenario::Run(Vesk::Common::IRoutineProvider&) {
    // The model gets the services before it is asked whether the node can be passed.
    _model->SetData(*_services);
    if (_model->CanBePassed()) {
        co_return;
    }
    // Execute is not awaited: this scenario ends at once, without waiting for the window to appear
    // or for a name to be entered. The started scenario shares ownership of the model, so the
    // model outlives this object if need be.
    _services->Executor().Execute(
        std::make_shared<ShowWindowScenario<NameWindowModel>>(_model, false));
}

// --- interactive object --------------------------------------------------------------

StartInteractiveScenario::StartInteractiveScenario(Interactive::InteractiveModelPtr model,
                                                   std::string interactiveTag)
    : _model(std::move(model)), _tag(std::move(interactiveTag)) {
    if (!_model) {
        // The message reads _tag because the parameter interactiveTag has already been moved from.
        throw std::invalid_argument("The interactive scenario of \"" + _tag + "\" needs its model");
    }
}

void StartInteractiveScenario::SetEnvironment(Startup::Services& environment) {
    _services = &environment;
}

Engine::Routine StartInteractiveScenario::Run(Vesk::Common::IRoutineProvider&) {
    if (_model->CanBePassed()) {
        co_return;
    }
    Gameplay::Entity::IGameScene* scene =
        Gameplay::Entity::ActiveGameScene(_services->SceneInitializer());
    if (!scene) {
        Engine::Log::Error("ActiveScene not found!");
        co_return;
    }
    // A pointer carries the result out of the try block, since a reference could not be declared
    // before it is bound. Past the catch it is never null.
    Interactive::IInteractive* found = nullptr;
    try {
        found = &scene->GetInteractive(_tag);
    } catch (const std::exception& e) {
        // A story naming an object its stage lacks: the scenario says so and
        // ends, the node's links wait as for any other unfinished object.
        Engine::Log::Exception(e);
        co_return;
    }
    Interactive::IInteractive& interactive = *found;
    // Activate comes last, so the object starts with its model, services and scene already in
    // place.
    interactive.Bind(_model);
    interactive.SetEnvironment(static_cast<Startup::IViewServices&>(*_services), *scene);
    interactive.Activate();
    co_await Engine::NextFrame{};
}

// --- minigame ---------------------------------------------------------------------------

StartMinigameScenario::StartMinigameScenario(Minigames::MinigameModelPtr model,
                                             std::string logicPath)
    : _model(std::move(model)), _logicPath(std::move(logicPath)) {
    if (!_model) {
        throw std::invalid_argument("The minigame scenario of \"" + _logicPath +
                                    "\" needs its model");
    }
}

void StartMinigameScenario::SetEnvironment(Startup::Services& environment) {
    _services = &environment;
}

Engine::Routine StartMinigameScenario::Run(Vesk::Common::IRoutineProvider&) {
    Gameplay::Entity::IGameScene* scene =
        Gameplay::Entity::ActiveGameScene(_services->SceneInitializer());
    // Having no active scene and having a scene without a minigame are treated alike: both give
    // null here.
    Minigames::IMinigame* minigame = scene ? scene->GetMinigame() : nullptr;
    if (!minigame) {
        Engine::Log::Error("No minigame on scene!");
        co_await Engine::NextFrame{};
        co_return;
    }
    // Shared by this coroutine and the resource callback, which holds its own reference and can
    // therefore still write here after the coroutine is gone. The separate flag is needed because
    // a null text is also an answer: it means the file is missing.
    struct Load {
        bool loaded = false;
        std::shared_ptr<Engine::TextAsset> text;
    };
    auto load = std::make_shared<Load>();
    _services->Resources().Get<Engine::TextAsset>(_logicPath,
                                                  [load](std::shared_ptr<Engine::TextAsset> text) {
                                                      load->text = std::move(text);
                                                      // Set after the text, as the loop below looks at
                                                      // this flag alone.
                                                      load->loaded = true;
                                                  });
    // If the callback has already run inside Get, the loop is skipped and no frame is lost.
    while (!load->loaded) {
        co_await Engine::EndOfFrame{};
    }
    if (!load->text) {
        // A minigame without its data would play nothing; the node's links wait.
        Engine::Log::Error("The minigame's data file \"" + _logicPath +
                           "\" is not in the bundled data");
        co_return;
    }
    // The model reads the file's text before the minigame is bound to it, so Activate finds a
    // filled model.
    _model->Init(load->text->Text());
    minigame->SetData(static_cast<Startup::IViewServices&>(*_services));
    minigame->Bind(_model);
    minigame->Activate();
    co_await Engine::NextFrame{};
}

}  // namespace Stories::Scenaries
