#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the loading screen: an overlay in front of everything while the game starts is
// addressed by.
class ILoadingScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the loading screen: an overlay in front of everything while the game starts.
// Made at start by the window table and kept for the whole run. What the window shows comes with
// the screen itself.
class LoadingScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                           public virtual ILoadingScreenModel {};

}  // namespace Stories::UI::ViewModels
