#pragma once

// The two bases of window view models. TEnvironment is the data view models
// receive (the service container's logic side in the game).
//
// A creating model is made by game code for one use: bound, shown, and closed
// (hidden and unbound at once). An existing model is one of the classes the
// window table makes at start: it lives for the whole run and stays bound.

#include <memory>
#include <stdexcept>

#include "framework/common/Interfaces.h"
#include "platform/core/Log.h"
#include "ui/framework/UIFacade.h"
#include "ui/framework/UIViewModel.h"

namespace Vesk::UI {

template <class TEnvironment>
class WindowModelBase : public virtual IWindowViewModel,
                        public Common::IDataSettable<TEnvironment> {
public:
    void SetCloser(IUIFacade& uiFacade) override { _uiFacade = &uiFacade; }
    void SetData(TEnvironment& data) override {
        Environment = &data;
        OnIniting();
    }
    bool TryBack() override { return false; }

protected:
    virtual void OnIniting() {}
    virtual void OnClosing() {}

    // This view model as shared; it must have been made with std::make_shared.
    WindowViewModelPtr Self() {
        auto self = std::dynamic_pointer_cast<IWindowViewModel>(weak_from_this().lock());
        if (!self) {
            throw std::logic_error("A window view model is shared: make it with std::make_shared");
        }
        return self;
    }
    bool HasCloser() const {
        if (!_uiFacade) {
            Engine::Log::Warning("Close: the view model was never bound, so it has no window");
        }
        return _uiFacade != nullptr;
    }

    TEnvironment* Environment = nullptr;
    IUIFacade* _uiFacade = nullptr;
};

template <class TEnvironment>
class CreatingWindowModel : public WindowModelBase<TEnvironment> {
public:
    // Hides the window (over the next frames) and unbinds the view model at once.
    void Close() override {
        this->OnClosing();
        if (!this->HasCloser()) {
            return;
        }
        auto self = this->Self();
        this->_uiFacade->HideWindow(self, {}, false);
        this->_uiFacade->UnbindViewModel(self);
    }
};

template <class TEnvironment>
class ExistingWindowModel : public WindowModelBase<TEnvironment> {
public:
    // Hides the window; the view model stays bound.
    void Close() override {
        this->OnClosing();
        if (!this->HasCloser()) {
            return;
        }
        this->_uiFacade->HideWindow(this->Self(), {}, false);
    }
};

}  // namespace Vesk::UI
