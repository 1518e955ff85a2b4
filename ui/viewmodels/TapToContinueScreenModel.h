#pragma once

#include <functional>
#include <memory>

#include "framework/startup/ServiceViews.h"
#include "localization/LocaleString.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the tap-to-continue prompt is addressed by.
class ITapToContinueScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    using Label = std::shared_ptr<const Vesk::Localization::ILocaleString>;
    // What the prompt says.
    virtual Label GetLabel() const = 0;
    // None selects the default label ("tap_to_continue").
    virtual void SetLabel(Label label) = 0;
    // Run when the prompt closes (none allowed).
    virtual void SetCloseAction(std::function<void()> closeAction) = 0;
};

// The view model of the tap-to-continue prompt. Made at start by the window table and kept for the
// whole run. What the window shows comes with the screen itself.
class TapToContinueScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                                 public virtual ITapToContinueScreenModel {
public:
    TapToContinueScreenModel() : _label(DefaultLabel()) {}

    Label GetLabel() const override { return _label; }
    void SetLabel(Label label) override { _label = label ? std::move(label) : DefaultLabel(); }
    void SetCloseAction(std::function<void()> closeAction) override {
        _closeAction = std::move(closeAction);
    }

protected:
    void OnClosing() override {
        if (_closeAction) {
            _closeAction();
        }
    }

private:
    static Label DefaultLabel() {
        return Vesk::Localization::LocalesDictionary::Create("tap_to_continue");
    }

    Label _label;
    std::function<void()> _closeAction;
};

}  // namespace Stories::UI::ViewModels
