#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the settings screen is addressed by.
class ISettingsScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the settings screen. Made at start by the window table and kept for the whole
// run. What the window shows comes with the screen itself.
class SettingsScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                            public virtual ISettingsScreenModel {};

}  // namespace Stories::UI::ViewModels
