#pragma once

#include "ui/viewmodels/SettingsScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the settings screen (template kind "SettingsScreen").
class SettingsScreen final : public BasicWindow<ViewModels::ISettingsScreenModel> {};

}  // namespace Stories::UI::Views
