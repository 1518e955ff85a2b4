#include "ui/framework/UIFacade.h"

#include "ui/framework/UIInitializer.h"
#include "ui/framework/UIManager.h"
#include "ui/framework/UIModel.h"

namespace Vesk::UI {

UIFacade::UIFacade(IUIData& data, Common::IUpdateProvider& updater, IUIDisplayable& displayable,
                   IUIInitializer& initializer)
    : _init(&initializer) {
    // The facade is the closer of every view model, so it must be known before
    // the first one is initialised.
    initializer.SetFacade(*this);
    _model = std::make_shared<UIModel>(data, initializer);
    _data = &data;
    _uiManager = std::make_unique<UIManager>(updater, _model, displayable);
}

UIFacade::~UIFacade() {
    UICreator::Forget(this);
}

ViewModelPtr UIFacade::GetViewModel(const TypeId& viewModelClass) {
    return _model->Bound(viewModelClass);
}

void UIFacade::BindViewModel(ViewModelPtr viewModel) {
    if (!viewModel) {
        return;
    }
    IUIViewModel& model = *viewModel;
    _model->Bind(TypeId::Of(typeid(model)), viewModel);
    _init->InitViewModel(model);
}

void UIFacade::UnbindViewModel(const ViewModelPtr& viewModel) {
    if (!viewModel) {
        return;
    }
    IUIViewModel& model = *viewModel;
    TypeId viewModelClass = TypeId::Of(typeid(model));
    if (_model->IsExisted(viewModelClass)) {
        return;
    }
    // Only this very view model leaves: a later instance of the same class bound
    // since (the next dialog) stays bound, or its window could no longer be found
    // to be hidden.
    auto bound = _model->Bound(viewModelClass);
    if (bound && bound != viewModel) {
        return;
    }
    _model->Bind(viewModelClass, nullptr);
}

void UIFacade::ShowWindow(WindowViewModelPtr viewModel, Common::Action callback, bool immediatly) {
    _uiManager->ShowWindow(std::move(viewModel), std::move(callback), immediatly);
}

void UIFacade::HideWindow(WindowViewModelPtr viewModel, Common::Action callback, bool immediatly) {
    _uiManager->HideWindow(std::move(viewModel), std::move(callback), immediatly);
}

void UIFacade::Dispose() {
    _model->Dispose();
    _uiManager->Dispose();
    UICreator::Forget(this);
}

}  // namespace Vesk::UI
