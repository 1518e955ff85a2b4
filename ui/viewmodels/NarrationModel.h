#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The view model of a line of narration, which is also the id its window is addressed by.
// Made by game code for one showing. What the window shows comes with the screen itself.
class NarrationModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices> {};

}  // namespace Stories::UI::ViewModels
