#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the thank-you screen at the end of a story is addressed by.
class IThankForPlayScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the thank-you screen at the end of a story. Made by game code for one showing.
// What the window shows comes with the screen itself.
class ThankForPlayScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                public virtual IThankForPlayScreenModel {};

}  // namespace Stories::UI::ViewModels
