#pragma once

// What the framework asks of the game's stacking policy, and the record of one
// window being shown.

#include <vector>

#include "platform/core/Handle.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIView.h"

namespace Vesk::UI {

struct UIDisplayableData {
    WindowViewModelPtr ViewModel;  // the view model shown
    TypeId ViewId;                 // class of the template's view component
    TypeId ViewModelId;            // the view-model interface the window is addressed by
    // The created window's object: empty when the record is made, set before the
    // policy's Show.
    Engine::Handle<Engine::GameObject> ViewObject;
    IUIView* _uiView = nullptr;  // the template's view (not the created window)

    UIDisplayableData() = default;
    UIDisplayableData(IUIView* templateView, WindowViewModelPtr viewModel, TypeId viewModelId);

    // The template view's context: settings are always read from the template.
    template <class T = IUIViewContext>
    T* GetContext() const {
        return _uiView ? _uiView->GetContext<T>() : nullptr;
    }
    // The template's settings; the defaults for an empty record.
    const IUIViewSettings& Settings() const;
    explicit operator bool() const { return ViewModel != nullptr || _uiView != nullptr; }

    // Field by field over all five fields: records are map keys of the policy.
    bool operator==(const UIDisplayableData& other) const {
        return ViewModel == other.ViewModel && ViewId == other.ViewId &&
               ViewModelId == other.ViewModelId && ViewObject == other.ViewObject &&
               _uiView == other._uiView;
    }
};

// The stacking policy.
class IUIDisplayable {
public:
    virtual ~IUIDisplayable() = default;
    // Forgets the window of an interface id; `data` gets its record (an empty
    // record when none was shown).
    virtual void Hide(const TypeId& id, UIDisplayableData& data) = 0;
    // Records a window that is being shown; `listHideWindows` gets the windows
    // that must close now.
    virtual void Show(const UIDisplayableData& data,
                      std::vector<UIDisplayableData>& listHideWindows) = 0;
    virtual bool CanShow(const UIDisplayableData& data) = 0;
};

}  // namespace Vesk::UI
