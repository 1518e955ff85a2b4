#pragma once

#include "framework/common/Interfaces.h"
#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the loading screen is addressed by: what it shows while the game
// starts.
class ILoadingScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // The start-up's weighted progress, 0 to 1 (the last one read once the source
    // is taken away; 0 before any source is given).
    virtual float GetProgress() = 0;
    // The source of the progress: the running initializer. It must outlive the
    // model or be taken away first (SetInitializer(nullptr)).
    virtual void SetInitializer(Vesk::Common::IProgressProvider* initializer) = 0;
    // Start-up failed: the screen says so instead of going on with a progress that
    // will never rise (the details are the log's).
    virtual void ReportFailure() = 0;
    virtual bool Failed() const = 0;
};

// The view model of the loading screen: an overlay in front of everything while the
// game starts. Made at start by the window table and kept for the whole run.
class LoadingScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                           public virtual ILoadingScreenModel {
public:
    float GetProgress() override {
        if (_initializer != nullptr) {
            _lastProgress = _initializer->GetProgress();
        }
        return _lastProgress;
    }
    void SetInitializer(Vesk::Common::IProgressProvider* initializer) override {
        if (_initializer != nullptr) {
            _lastProgress = _initializer->GetProgress();
        }
        _initializer = initializer;
    }
    void ReportFailure() override { _failed = true; }
    bool Failed() const override { return _failed; }

private:
    Vesk::Common::IProgressProvider* _initializer = nullptr;
    float _lastProgress = 0;
    bool _failed = false;
};

}  // namespace Stories::UI::ViewModels
