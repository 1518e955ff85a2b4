#pragma once

// The window of the loading screen (template kind "LoadingScreen"): the start-up's
// progress as a ring and a percentage (truncated: 0.999 reads 99%), one of the
// seventeen loading hints picked at random, and the localized logo. If start-up
// fails, the ring and the hint give way to a short message that the game could
// not start. Showing plays "IN" and waits two seconds; hiding plays "OUT" to its
// end, then deactivates the window.
//
//   {"type": "LoadingScreen", "progress": {"ref": "Progress/Fill"},
//    "percent": {"ref": "Progress/Percent"}, "hint": {"ref": "HintCard/Hint"},
//    "hintGroup": {"ref": "HintCard"}, "logo": {"ref": "Logo/Emblem"}, "anim": {"ref": "."},
//    "failure": {"ref": "Failure"}, "progressGroup": {"ref": "Progress"}}
// "hintGroup" (optional: the hint's own object) is what goes with the hint when
// start-up fails, such as the card it is written on.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/ui/Animator.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"
#include "ui/viewmodels/LoadingScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Engine {
class ComponentRegistry;
}

namespace Stories::UI::Views {

// "{0}%" of the progress times 100, truncated towards zero (0.999 gives "99%").
std::string ProgressLabel(float progress);

class LoadingScreen final : public BasicWindow<ViewModels::ILoadingScreenModel> {
public:
    static constexpr int kHintCount = 17;
    static constexpr float kShowSeconds = 2;

    struct Parts {
        Engine::Image* progress = nullptr;
        Engine::Text* percent = nullptr;
        Engine::Text* hint = nullptr;
        Engine::GameObject* hintGroup = nullptr;
        Engine::Image* logo = nullptr;
        Engine::Animator* anim = nullptr;
        Engine::GameObject* failure = nullptr;
        Engine::GameObject* progressGroup = nullptr;
    };
    void SetParts(const Parts& parts);

    // Which hint to show, given their number: random by default.
    void SetHintPicker(std::function<int(int count)> picker) { _pickHint = std::move(picker); }
    // The hint shown (1 to 17).
    int HintNumber() const { return _hint; }

protected:
    void OnIniting(std::shared_ptr<ViewModels::ILoadingScreenModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    Engine::Routine OnHiding() override;
    void Update() override;

private:
    void ShowHint();
    void ShowProgress();

    Parts _parts;
    std::function<int(int)> _pickHint;
    int _hint = 0;
    std::uint64_t _hintVersion = std::numeric_limits<std::uint64_t>::max();
};

void RegisterLoadingScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
