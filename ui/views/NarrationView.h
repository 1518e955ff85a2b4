#pragma once

#include "ui/viewmodels/NarrationModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of a line of narration (template kind "NarrationView").
class NarrationView final : public BasicWindow<ViewModels::NarrationModel> {};

}  // namespace Stories::UI::Views
