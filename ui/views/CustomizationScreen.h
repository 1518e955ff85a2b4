#pragma once

#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the customization screen on which the heroine's looks are chosen (template kind
// "CustomizationScreen").
class CustomizationScreen final : public BasicWindow<ViewModels::ICustomizationScreenModel> {};

}  // namespace Stories::UI::Views
