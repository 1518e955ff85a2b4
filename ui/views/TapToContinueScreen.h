#pragma once

#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the tap-to-continue prompt (template kind "TapToContinueScreen").
class TapToContinueScreen final : public BasicWindow<ViewModels::ITapToContinueScreenModel> {};

}  // namespace Stories::UI::Views
