#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the window in which the player types the heroine's name is addressed by.
class INameWindowModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the window in which the player types the heroine's name. Made by game code for
// one showing. What the window shows comes with the screen itself.
class NameWindowModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual INameWindowModel {};

}  // namespace Stories::UI::ViewModels
