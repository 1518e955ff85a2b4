#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the customization screen on which the heroine's looks are chosen is addressed by.
class ICustomizationScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the customization screen on which the heroine's looks are chosen. Made by game
// code for one showing. What the window shows comes with the screen itself.
class CustomizationScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                 public virtual ICustomizationScreenModel {};

}  // namespace Stories::UI::ViewModels
