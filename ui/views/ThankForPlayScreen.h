#pragma once

#include "ui/viewmodels/ThankForPlayScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the thank-you screen at the end of a story (template kind "ThankForPlayScreen").
class ThankForPlayScreen final : public BasicWindow<ViewModels::IThankForPlayScreenModel> {};

}  // namespace Stories::UI::Views
