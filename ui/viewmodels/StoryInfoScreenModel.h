#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the story info screen: the home window with start, resume and restart is addressed
// by.
class IStoryInfoModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the story info screen: the home window with start, resume and restart. Made by
// game code for one showing. What the window shows comes with the screen itself.
class StoryInfoScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                             public virtual IStoryInfoModel {};

}  // namespace Stories::UI::ViewModels
