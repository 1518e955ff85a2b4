#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the tap-to-continue prompt is addressed by.
class ITapToContinueScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the tap-to-continue prompt. Made at start by the window table and kept for the
// whole run. What the window shows comes with the screen itself.
class TapToContinueScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                                 public virtual ITapToContinueScreenModel {};

}  // namespace Stories::UI::ViewModels
