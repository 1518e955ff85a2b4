#pragma once

// The view-model side of the binding. View models are shared (the framework, the
// window it is shown in and the links that wait on it hold one), so they are made
// with std::make_shared.

#include <memory>

namespace Vesk::UI {

class IUIFacade;

// Marker of every view model.
class IUIViewModel : public std::enable_shared_from_this<IUIViewModel> {
public:
    virtual ~IUIViewModel() = default;
};

using ViewModelPtr = std::shared_ptr<IUIViewModel>;

// A view model that has a window. Interfaces that a window is addressed by derive
// from it virtually, so that one class may implement both such an interface and
// one of the window-model bases.
class IWindowViewModel : public virtual IUIViewModel {
public:
    // Hides the window (and, for a view model made for one use, unbinds it).
    virtual void Close() = 0;
    // The facade that Close() goes through.
    virtual void SetCloser(IUIFacade& uiFacade) = 0;
    // The back action: true when this view model handled it.
    virtual bool TryBack() = 0;
};

using WindowViewModelPtr = std::shared_ptr<IWindowViewModel>;

}  // namespace Vesk::UI
