#pragma once

#include <memory>

#include "framework/startup/ServiceViews.h"
#include "ui/framework/Window.h"

namespace Stories::UI::Views {

// A window that keeps its view model and draws what its template authors: the
// windows of the table whose screens bring no behaviour of their own yet.
template <class TViewModel>
class BasicWindow : public Vesk::UI::Window<TViewModel, Startup::IViewServices> {
public:
    const std::shared_ptr<TViewModel>& ViewModel() const { return _viewModel; }
    // How often the window was initialised (once per created window).
    int InitCount() const { return _initCount; }

protected:
    void OnIniting(std::shared_ptr<TViewModel> viewModel) override {
        _viewModel = std::move(viewModel);
        ++_initCount;
    }
    void OnDisposing() override { _viewModel.reset(); }

private:
    std::shared_ptr<TViewModel> _viewModel;
    int _initCount = 0;
};

}  // namespace Stories::UI::Views
