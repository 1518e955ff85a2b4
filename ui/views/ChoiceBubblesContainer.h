#pragma once

#include "ui/viewmodels/ChoiceBubblesContainerModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the question with its answer bubbles (template kind "ChoiceBubblesContainer").
class ChoiceBubblesContainer final : public BasicWindow<ViewModels::IChoiceBubblesContainerModel> {
};

}  // namespace Stories::UI::Views
