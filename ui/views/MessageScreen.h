#pragma once

#include "ui/viewmodels/MessageScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the pop-up message window (template kind "MessageScreen").
class MessageScreen final : public BasicWindow<ViewModels::MessageScreenModel> {};

}  // namespace Stories::UI::Views
