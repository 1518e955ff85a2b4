#pragma once

#include "framework/startup/ServiceViews.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the terms-of-use screen: an overlay the player accepts once is addressed by.
class ITermsOfUseScreenModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the terms-of-use screen: an overlay the player accepts once. Made at start by
// the window table and kept for the whole run. What the window shows comes with the screen itself.
class TermsOfUseScreenModel : public Vesk::UI::ExistingWindowModel<Startup::ILogicServices>,
                              public virtual ITermsOfUseScreenModel {};

}  // namespace Stories::UI::ViewModels
