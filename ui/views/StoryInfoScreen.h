#pragma once

#include "ui/viewmodels/StoryInfoScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the story info screen: the home window with start, resume and restart (template
// kind "StoryInfoScreen").
class StoryInfoScreen final : public BasicWindow<ViewModels::IStoryInfoModel> {};

}  // namespace Stories::UI::Views
