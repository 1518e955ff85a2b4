#pragma once

// The window of the tap-to-continue prompt (template kind "TapToContinueScreen"):
// its label says what the model's label says, read at every show (the cached
// window is initialised once, the label may change between shows) and again when
// the language's table changes; the first key, button or tap after the show
// closes it through the model, which runs the model's close action once.
//
//   {"type": "TapToContinueScreen", "label": {"ref": "Prompt/Label"}}

#include <cstdint>
#include <limits>

#include "platform/ui/Text.h"
#include "ui/viewmodels/TapToContinueScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

class TapToContinueScreen final : public BasicWindow<ViewModels::ITapToContinueScreenModel> {
public:
    void SetLabel(Engine::Text* label);
    Engine::Text* Label() const { return _label.Get(); }

protected:
    void OnIniting(std::shared_ptr<ViewModels::ITapToContinueScreenModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    void Update() override;

private:
    void ShowLabel();
    Engine::Routine ToFrontAndShow(bool animated);

    Engine::Handle<Engine::Text> _label;
    std::uint64_t _labelVersion = std::numeric_limits<std::uint64_t>::max();
    // The frame of the show: the tap that opened the prompt does not close it.
    std::uint64_t _shownFrame = 0;
    bool _closed = false;
};

void RegisterTapToContinueScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
