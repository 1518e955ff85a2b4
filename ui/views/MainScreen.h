#pragma once

#include "ui/viewmodels/MainScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the main screen: the persistent layer over the home and game screens (template kind
// "MainScreen").
class MainScreen final : public BasicWindow<ViewModels::IMainScreenModel> {};

}  // namespace Stories::UI::Views
