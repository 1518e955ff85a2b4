#pragma once

#include "ui/viewmodels/TermsOfUseScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the terms-of-use screen: an overlay the player accepts once (template kind
// "TermsOfUseScreen").
class TermsOfUseScreen final : public BasicWindow<ViewModels::ITermsOfUseScreenModel> {};

}  // namespace Stories::UI::Views
