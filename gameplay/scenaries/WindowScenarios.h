#pragma once

// The two scenarios through which the game opens and closes a window: they show
// or hide the window of a view-model class and wait until its animation is over.
//
//   co_await executor.ExecuteAsync(std::make_shared<ShowWindowScenario<FadeScreenModel>>());
//   executor.Execute(std::make_shared<HideWindowScenario<DialogViewModel>>(model));

#include <memory>
#include <string>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "platform/core/Log.h"
#include "ui/framework/TypeId.h"

namespace Stories::Scenaries {

using Startup::ILogicServices;

namespace Detail {
// Set by a window's callback; shared, since the framework may call back after the
// scenario that asked was stopped.
using Flag = std::shared_ptr<bool>;
inline Flag MakeFlag() {
    return std::make_shared<bool>(false);
}
}  // namespace Detail

// Shows the window of T: of the given view model (bound first), or of the one
// bound under T already (a view model made at start).
template <class T>
class ShowWindowScenario final : public Vesk::Execution::Scenario<ILogicServices> {
public:
    ShowWindowScenario() = default;
    ShowWindowScenario(std::shared_ptr<T> viewModel, bool instImmedialty)
        : _viewModel(std::move(viewModel)),
          _given(_viewModel != nullptr),
          _instImmedialty(instImmedialty) {}

    void SetEnvironment(ILogicServices& environment) override { _ui = &environment.UI(); }

    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override {
        auto& facade = _ui->Interface();
        if (_given) {
            facade.template BindToView<T>(_viewModel);
        } else {
            _viewModel = facade.template GetViewModel<T>();
        }
        if (!_viewModel) {
            // The framework cannot address a window without its view model; showing
            // nothing is the honest outcome, and the caller goes on.
            Engine::Log::Error("No view model of " + Vesk::UI::TypeOf<T>().Name() +
                               " to show its window");
            co_return;
        }
        auto shown = Detail::MakeFlag();
        facade.ShowWindow(
            _viewModel, [shown] { *shown = true; }, _instImmedialty);
        while (!*shown) {
            co_await Engine::EndOfFrame{};
        }
    }

    const std::shared_ptr<T>& ViewModel() const { return _viewModel; }

private:
    UI::IUIService* _ui = nullptr;
    std::shared_ptr<T> _viewModel;
    bool _given = false;
    bool _instImmedialty = false;
};

// Hides the window of T: of the given view model (unbound once hidden), or of the
// one bound under T; with none bound there is nothing to hide.
template <class T>
class HideWindowScenario final : public Vesk::Execution::Scenario<ILogicServices> {
public:
    HideWindowScenario() = default;
    explicit HideWindowScenario(bool immediatly) : _immediatly(immediatly) {}
    explicit HideWindowScenario(std::shared_ptr<T> viewModel)
        : _viewModel(std::move(viewModel)), _given(_viewModel != nullptr) {}

    void SetEnvironment(ILogicServices& environment) override { _ui = &environment.UI(); }

    Engine::Routine Run(Vesk::Common::IRoutineProvider&) override {
        auto& facade = _ui->Interface();
        if (!_given) {
            _viewModel = facade.template GetViewModel<T>();
            if (!_viewModel) {
                co_return;
            }
        }
        auto hidden = Detail::MakeFlag();
        facade.HideWindow(
            _viewModel, [hidden] { *hidden = true; }, _immediatly);
        while (!*hidden) {
            co_await Engine::NextFrame{};
        }
        if (_given) {
            facade.template UnbindFromView<T>(_viewModel);
        }
    }

private:
    UI::IUIService* _ui = nullptr;
    std::shared_ptr<T> _viewModel;
    bool _given = false;
    bool _immediatly = false;
};

}  // namespace Stories::Scenaries
