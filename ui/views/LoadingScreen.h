#pragma once

#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the loading screen: an overlay in front of everything while the game starts
// (template kind "LoadingScreen").
class LoadingScreen final : public BasicWindow<ViewModels::ILoadingScreenModel> {};

}  // namespace Stories::UI::Views
