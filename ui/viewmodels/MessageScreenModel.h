#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The view model of the pop-up message window, which is also the id its window is addressed by.
// Made at start by the window table and kept for the whole run. What the window shows comes with
// the screen itself.
class MessageScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices> {};

}  // namespace Stories::UI::ViewModels
