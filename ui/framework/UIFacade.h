#pragma once

// The framework's door: binding view models to views, showing and hiding their
// windows.

#include <memory>

#include "framework/common/Delegate.h"
#include "framework/common/Interfaces.h"
#include "ui/framework/IUIData.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIDisplayable.h"
#include "ui/framework/UIViewModel.h"

namespace Vesk::UI {

class UIModel;
class UIManager;
class IUIInitializer;

class IUIViewModelManager {
public:
    virtual ~IUIViewModelManager() = default;

    // The view model bound under class T (the concrete class), or null (also when
    // the bound one is not a T).
    template <class T>
    std::shared_ptr<T> GetViewModel() {
        return std::dynamic_pointer_cast<T>(GetViewModel(TypeOf<T>()));
    }
    // Registers the view model under its own class, replacing an earlier one,
    // and hands it its data and closer.
    template <class T>
    void BindToView(const std::shared_ptr<T>& viewModel) {
        BindViewModel(viewModel);
    }
    // Forgets the view model of that class, unless the class is made at start or
    // another instance of it has been bound since.
    template <class T>
    void UnbindFromView(const std::shared_ptr<T>& viewModel) {
        UnbindViewModel(viewModel);
    }

    virtual ViewModelPtr GetViewModel(const TypeId& viewModelClass) = 0;
    virtual void BindViewModel(ViewModelPtr viewModel) = 0;
    virtual void UnbindViewModel(const ViewModelPtr& viewModel) = 0;
};

class IUIManager {
public:
    virtual ~IUIManager() = default;
    // `callback` (none allowed) runs once the window has shown, or at once when
    // the policy refuses it.
    virtual void ShowWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                            bool immediatly = false) = 0;
    // `callback` (none allowed) runs once the window has hidden, or at once when
    // there is nothing to hide.
    virtual void HideWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                            bool immediatly = false) = 0;
};

class IUIFacade : public IUIViewModelManager, public IUIManager {
public:
    virtual void Dispose() = 0;
};

class UIFacade final : public IUIFacade {
public:
    // Loads every window template of the table and makes the view models that
    // live for the whole run. `updater` must also host routines.
    UIFacade(IUIData& data, Common::IUpdateProvider& updater, IUIDisplayable& displayable,
             IUIInitializer& initializer);
    ~UIFacade() override;
    UIFacade(const UIFacade&) = delete;
    UIFacade& operator=(const UIFacade&) = delete;

    using IUIViewModelManager::GetViewModel;
    ViewModelPtr GetViewModel(const TypeId& viewModelClass) override;
    void BindViewModel(ViewModelPtr viewModel) override;
    void UnbindViewModel(const ViewModelPtr& viewModel) override;

    void ShowWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                    bool immediatly = false) override;
    void HideWindow(WindowViewModelPtr viewModel, Common::Action callback = {},
                    bool immediatly = false) override;

    void Dispose() override;

    UIModel& Model() { return *_model; }

private:
    IUIInitializer* _init;
    std::shared_ptr<UIModel> _model;
    IUIData* _data;
    std::unique_ptr<UIManager> _uiManager;
    std::unique_ptr<IUIInitializer> _ownedInitializer;
    friend class UICreator;
};

}  // namespace Vesk::UI
