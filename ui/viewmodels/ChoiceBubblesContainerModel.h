#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the question with its answer bubbles is addressed by.
class IChoiceBubblesContainerModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the question with its answer bubbles. Made by game code for one showing.
// What the window shows comes with the screen itself.
class ChoiceBubblesContainerModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                    public virtual IChoiceBubblesContainerModel {};

}  // namespace Stories::UI::ViewModels
