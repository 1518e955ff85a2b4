#pragma once

#include "framework/common/Interfaces.h"
#include "platform/core/Log.h"
#include "ui/framework/UIFacade.h"
#include "ui/framework/UIView.h"
#include "ui/framework/UIViewModel.h"

namespace Vesk::UI {

// Hands view models and views the data they work on.
class IUIInitializer {
public:
    virtual ~IUIInitializer() = default;
    virtual void InitViewModel(IUIViewModel& windowViewModel) = 0;
    virtual void InitView(IWindow& view) = 0;
    virtual void SetFacade(IUIFacade& facade) = 0;
};

// View models receive a TModelData, views a TViewData (in the game both are the
// service container, as its logic and its view side).
template <class TModelData, class TViewData>
class UIInitializer final : public IUIInitializer {
public:
    UIInitializer(TModelData& modelData, TViewData& viewData)
        : _viewModelData(&modelData), _viewData(&viewData) {}

    void SetFacade(IUIFacade& facade) override { _uiFacade = &facade; }

    void InitViewModel(IUIViewModel& viewModel) override {
        auto* settable = dynamic_cast<Common::IDataSettable<TModelData>*>(&viewModel);
        if (!settable) {
            Engine::Log::Error("Error while casting: view isn't IUIViewModelData<TModelData>");
            return;
        }
        settable->SetData(*_viewModelData);
        if (auto* window = dynamic_cast<IWindowViewModel*>(&viewModel); window && _uiFacade) {
            window->SetCloser(*_uiFacade);
        }
    }

    void InitView(IWindow& view) override {
        auto* settable = dynamic_cast<Common::IDataSettable<TViewData>*>(&view);
        if (!settable) {
            Engine::Log::Error("Error while casting: view isn't IUIViewData<TViewData>");
            return;
        }
        settable->SetData(*_viewData);
    }

private:
    TModelData* _viewModelData;
    TViewData* _viewData;
    IUIFacade* _uiFacade = nullptr;
};

// Makes the one facade of the game and remembers the one made last.
class UICreator {
public:
    template <class TModelData, class TViewData>
    static std::unique_ptr<IUIFacade> Create(IUIData& data, Common::IUpdateProvider& updater,
                                             IUIDisplayable& displayable, TModelData& modelData,
                                             TViewData& viewData) {
        auto initializer =
            std::make_unique<UIInitializer<TModelData, TViewData>>(modelData, viewData);
        auto facade = std::make_unique<UIFacade>(data, updater, displayable, *initializer);
        facade->_ownedInitializer = std::move(initializer);
        _facade = facade.get();
        return facade;
    }
    // The facade made last, until it is disposed or Clear is called.
    static IUIFacade* Facade() { return _facade; }
    static void Clear() { _facade = nullptr; }
    // Empties the slot if it holds `facade`.
    static void Forget(IUIFacade* facade) {
        if (_facade == facade) {
            _facade = nullptr;
        }
    }

private:
    static inline IUIFacade* _facade = nullptr;
};

}  // namespace Vesk::UI
