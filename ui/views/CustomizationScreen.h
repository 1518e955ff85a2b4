#pragma once

#include <memory>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "platform/core/Event.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/views/BasicWindow.h"

namespace Stories::UI::Views {

// The window of the customization screen on which the heroine's looks are chosen (template kind
// "CustomizationScreen"). The choice of items is not built yet: the screen shows the
// look the heroine wears, its "Accept" button takes it (the node's accept link) and its
// "Back" button, offered only when the node has a back link, takes that link. While
// shown it offers a headless player the one answer "accept", as a tap on the button
// would.
class CustomizationScreen final : public BasicWindow<ViewModels::ICustomizationScreenModel>,
                                  public Play::IChoiceInput {
public:
    static constexpr int kAcceptChoice = 0;
    static constexpr int kBackChoice = 1;

    // Play::IChoiceInput
    std::vector<Play::AnswerInfo> Answers() override;
    void Choose(int index) override;

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::ICustomizationScreenModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    void OnDisable() override;
    void OnDisposing() override;

private:
    void Take(int choice);

    std::vector<Engine::Subscription> _clicks;
    Engine::Subscription _offer;
    Engine::GameObject* _back = nullptr;
};

}  // namespace Stories::UI::Views
