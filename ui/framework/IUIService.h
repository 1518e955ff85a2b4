#pragma once

// The one UI service of the game, held by the service container: showing, hiding
// and finding windows, and the back operations of the window stack.

#include <functional>

#include "platform/core/Event.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIDisplayable.h"
#include "ui/framework/UIFacade.h"
#include "ui/framework/UIViewSettings.h"

namespace Stories::UI {

using Vesk::UI::TypeId;
using Vesk::UI::UIDisplayableData;
using Vesk::UI::UIViewType;

class IUIService {
public:
    using ShownHandler = std::function<void(const UIDisplayableData&, UIViewType)>;
    using HiddenHandler = std::function<void(const TypeId&)>;

    virtual ~IUIService() = default;

    // Raised after every accepted show, with the window's record (its ViewObject
    // set) and kind. Handlers may drop their own token while being called: a
    // raise goes to the subscribers as they were when it began.
    [[nodiscard]] virtual Engine::Subscription AddViewShown(ShownHandler handler) = 0;
    // Raised after every hide with the view-model interface id.
    [[nodiscard]] virtual Engine::Subscription AddViewHidden(HiddenHandler handler) = 0;

    // The framework facade: BindToView, UnbindFromView, GetViewModel, ShowWindow,
    // HideWindow.
    virtual Vesk::UI::IUIFacade& Interface() = 0;
    // The number of dialogs and screens shown now.
    virtual int GetTotalUICount() = 0;
    template <class T>
    std::shared_ptr<T> GetUIViewModel() {
        return Interface().GetViewModel<T>();
    }
    // Activates or deactivates the UI root's object.
    virtual void SetEnable(bool isEnable) = 0;

    // Whether a window whose view-model interface is implemented by T is shown:
    // IsViewShown<ChoiceBubblesContainerModel>() holds while the choice window is.
    template <class T>
    bool IsViewShown() {
        return IsShown(Vesk::UI::TypeOf<T>());
    }
    // The same for a type id; std::invalid_argument "<full name> is not
    // IWindowViewModel!" for a type that is no window view model.
    virtual bool IsViewShown(const TypeId& type) = 0;
    // The same without the check.
    virtual bool IsShown(const TypeId& type) = 0;

    // Back navigation (the back button asks these in this order: persistents,
    // the overlay, then the screen).
    virtual bool TryBackAllPersistent() = 0;
    virtual bool TryBackCurentScreen() = 0;
    virtual bool TryBackCurentOverlay() = 0;
    virtual void ReturnToFirstScreen() = 0;
};

}  // namespace Stories::UI
