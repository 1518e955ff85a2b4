#pragma once

#include <functional>

#include "framework/startup/ServiceViews.h"
#include "platform/core/Event.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the terms-of-use screen is addressed by: the player accepts the
// terms of use and the privacy policy before start-up goes on.
class ITermsOfUseScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // What accepting does (start-up's terms step completes); none allowed.
    virtual void Init(std::function<void()> callback) = 0;
    // Closes the window, then runs the callback.
    virtual void Accept() = 0;
    // Raised by the back key: an open document panel closes on it.
    [[nodiscard]] virtual Engine::Subscription AddNotifyOnBack(std::function<void()> handler) = 0;
    virtual bool HasBackListeners() const = 0;
};

// The view model of the terms-of-use screen. Made at start by the window table and
// kept for the whole run. The back key never leaves it: it only closes a document.
class TermsOfUseScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                              public virtual ITermsOfUseScreenModel {
public:
    void Init(std::function<void()> callback) override { _callback = std::move(callback); }
    void Accept() override {
        Close();
        // Taken first: the callback may give the model a new one.
        auto callback = std::move(_callback);
        _callback = nullptr;
        if (callback) {
            callback();
        }
    }
    Engine::Subscription AddNotifyOnBack(std::function<void()> handler) override {
        return _notifyOnBack.Subscribe(std::move(handler));
    }
    bool HasBackListeners() const override { return _notifyOnBack.Count() > 0; }
    bool TryBack() override {
        _notifyOnBack.Invoke();
        return true;
    }

private:
    std::function<void()> _callback;
    Engine::Event<> _notifyOnBack;
};

}  // namespace Stories::UI::ViewModels
