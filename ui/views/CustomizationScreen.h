#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "platform/core/Event.h"
#include "ui/viewmodels/CustomizationScreenModel.h"
#include "ui/views/BasicWindow.h"
#include "ui/views/CustomizationCarousel.h"

namespace Engine {
class Button;
class ComponentRegistry;
class Template;
class Text;
class ToggleGroup;
}  // namespace Engine

namespace Stories::UI::Views {

// The window of the customization screen on which the heroine's looks are chosen
// (template kind "CustomizationScreen"): the heroine's portrait, large, over a
// carousel of the items of the node's mode. The item under the centre is put on the
// heroine at once; "Choose" buys and stores it, "Back" (offered when the node has a
// back link) leaves without storing. While shown it offers a headless player its
// carousel and its "Choose".
class CustomizationScreen final : public BasicWindow<ViewModels::ICustomizationScreenModel>,
                                  public Play::ICustomizationInput {
public:
    using CustomizeMode = Logic::Settings::CustomizeMode;

    struct Parts {
        Engine::Button* acceptButton = nullptr;
        Engine::GameObject* backButton = nullptr;
        std::shared_ptr<Engine::Template> bodyColorTemplate, hairTemplate, hairColorTemplate,
            clothesTemplate, frameTemplate, eyeTemplate;
        Engine::ToggleGroup* skinGroup = nullptr;
        CustomizationCarousel* carousel = nullptr;
        Engine::Text* currentModeLabel = nullptr;
        Engine::Text* chooseButtonLabel = nullptr;
        Engine::GameObject* avatarPlaceHolder = nullptr;
    };
    void SetParts(Parts parts) { _parts = std::move(parts); }
    const Parts& GetParts() const { return _parts; }
    CustomizationCarousel* Carousel() const { return _parts.carousel; }

    // Play::ICustomizationInput
    std::optional<Engine::Vector2> DragPoint() override;
    bool Settled() override;
    std::optional<std::pair<std::string, int>> Centred() override;
    bool CanChoose() override;
    bool Choose() override;
    bool CanBack() override;
    bool Back() override;

protected:
    void Awake() override;
    void OnIniting(std::shared_ptr<ViewModels::ICustomizationScreenModel> viewModel) override;
    Engine::Routine OnShowing() override;
    Engine::Routine OnShowingWithoutAnimation() override;
    void OnDisable() override;
    void OnDisposing() override;

private:
    void OnMode(CustomizeMode mode);
    void Offer();
    ViewModels::CustomizationScreenModel* Model() const;

    Parts _parts;
    std::vector<Engine::Subscription> _clicks;
    Engine::Subscription _mode;
    Engine::Subscription _offer;
    CustomizeMode _shownMode = CustomizeMode::BodyColor;
};

void RegisterCustomizationScreen(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
