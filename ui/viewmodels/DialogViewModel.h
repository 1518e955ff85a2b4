#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface a dialog phrase in a bubble beside the speaker is addressed by.
class IDialogViewModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of a dialog phrase in a bubble beside the speaker. Made by game code for one
// showing. What the window shows comes with the screen itself.
class DialogViewModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                        public virtual IDialogViewModel {};

}  // namespace Stories::UI::ViewModels
