#pragma once

#include "ui/viewmodels/FadeScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the fade of the screen between scenes (template kind "FadeScreen").
class FadeScreen final : public BasicWindow<ViewModels::FadeScreenModel> {};

}  // namespace Stories::UI::Views
