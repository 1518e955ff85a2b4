#pragma once

#include "ui/viewmodels/DialogViewModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of a dialog phrase in a bubble beside the speaker (template kind "DialogView").
class DialogView final : public BasicWindow<ViewModels::IDialogViewModel> {};

}  // namespace Stories::UI::Views
