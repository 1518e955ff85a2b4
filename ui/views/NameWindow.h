#pragma once

#include "ui/viewmodels/NameWindowModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the window in which the player types the heroine's name (template kind
// "NameWindow").
class NameWindow final : public BasicWindow<ViewModels::INameWindowModel> {};

}  // namespace Stories::UI::Views
