#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the main screen: the persistent layer over the home and game screens is addressed
// by.
class IMainScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the main screen: the persistent layer over the home and game screens. Made at
// start by the window table and kept for the whole run. What the window shows comes with the screen
// itself.
class MainScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                        public virtual IMainScreenModel {};

}  // namespace Stories::UI::ViewModels
