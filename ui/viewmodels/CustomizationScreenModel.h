#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "platform/core/Handle.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"
#include "ui/viewmodels/CustomizationData.h"

namespace Engine {
class GameObject;
}
namespace Stories::Gameplay::Entity {
class IAvatar;
}

namespace Stories::UI::ViewModels {

class MainScreenModel;

using CustomizationList = std::vector<CustomizationData>;

// The interface the customization screen on which the heroine's looks are chosen is addressed by.
class ICustomizationScreenModel : public virtual Vesk::UI::IWindowViewModel {
public:
    using CustomizeMode = Logic::Settings::CustomizeMode;

    virtual Vesk::Common::ObservableProperty<CustomizeMode>& Mode() = 0;
    virtual const CustomizationList& BodyColors() const = 0;
    virtual const Logic::Data::SkinId& BodyColorDefaultSkin() const = 0;
    virtual void SetBodyColor(const CustomizationData& data) = 0;
    virtual const CustomizationList& Hairs() const = 0;
    virtual const Logic::Data::SkinId& HairsDefaultSkin() const = 0;
    virtual void SetHair(const CustomizationData& data) = 0;
    virtual void SetDefaultHair(const CustomizationData& data) = 0;
    virtual const CustomizationList& HairColors() const = 0;
    virtual const Logic::Data::SkinId& HairColorDefaultSkin() const = 0;
    virtual void SetHairColor(const CustomizationData& data) = 0;
    virtual const CustomizationList& EyesColors() const = 0;
    virtual const Logic::Data::SkinId& EyesColorDefaultSkin() const = 0;
    virtual void SetEyesColor(const CustomizationData& data) = 0;
    virtual const CustomizationList& EmotionCircles() const = 0;
    virtual const Logic::Data::SkinId& EmotionCircleDefaultSkin() const = 0;
    virtual void SetEmotionCircle(const CustomizationData& data) = 0;
    virtual const CustomizationList& Frames() const = 0;
    virtual const Logic::Data::SkinId& FrameDefaultSkin() const = 0;
    virtual void SetFrame(const CustomizationData& data) = 0;
    virtual bool CanBack() const = 0;
    virtual float SwipeFactor() const = 0;
    // Buys (when needed) and stores the item selected last; true when this call
    // took it. Once per visit of the screen: a second tap neither stores nor pays.
    virtual bool Accept() = 0;
    // Leaves without storing anything (when no item was accepted yet).
    virtual void StepBack() = 0;
    virtual void PrepareAvatarForCustomization(Engine::GameObject& placeholder) = 0;
    // The look items recorded as bought (emotion circles and frames).
    virtual std::vector<std::string> GetBoughtItems() const = 0;
};

// The view model of a customize node: the heroine's look in one of six modes. The
// item under the carousel's centre is put on the stage character at once; Accept
// buys and stores it through the logic's commands. The node's links follow the
// option the player leaves with (0: accepted, 1: back).
class CustomizationScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                 public virtual ICustomizationScreenModel,
                                 public virtual Gameplay::Data::IChoiceMatcher {
public:
    static constexpr int kAcceptChoice = 0;
    static constexpr int kBackChoice = 1;

    CustomizationScreenModel() = default;
    // The node's payload is the story graph's and outlives the model.
    explicit CustomizationScreenModel(const Logic::Settings::CustomizeData& data)
        : _characterId(data.Character()),
          _currentMode(data.Mode()),
          _canBack(data.CanBack()),
          _data(&data) {}
    // A screen of `character` in `mode` without a node (tests, tools).
    CustomizationScreenModel(Logic::Data::CharacterId character, CustomizeMode mode, bool canBack)
        : _characterId(std::move(character)), _currentMode(mode), _canBack(canBack) {}

    const Logic::Settings::CustomizeData* Payload() const { return _data; }
    const Logic::Data::CharacterId& Character() const { return _characterId; }
    CustomizeMode CurrentMode() const { return _currentMode; }
    bool Match(int choiceIndx) const override {
        return choiceIndx != -1 && choiceIndx == _currentChoiceIndx;
    }
    // The option taken: -1 until accepted (0) or stepped back (1).
    int Taken() const { return _currentChoiceIndx; }
    // The price of the item selected last; none until an item is selected.
    const std::optional<Logic::CostData>& SelectedCost() const { return _costData; }
    // The entry selected last (none until one is).
    const std::optional<CustomizationData>& Selected() const { return _selected; }
    // Whether the balance pays for the item selected last.
    bool CanPaySelected() const;
    // Whether the mode has items to offer (a catalogue that could not be read has none).
    bool HasItems() const;

    // The ids chosen so far, per part (empty until set).
    const Logic::Data::BodyColorId& ChosenBodyColor() const { return _bodyColorId; }
    const Logic::Data::HairId& ChosenHair() const { return _hairId; }
    const Logic::Data::HairColorId& ChosenHairColor() const { return _hairColorId; }
    const Logic::Data::EyesColorId& ChosenEyesColor() const { return _eyeColorId; }
    const Logic::Data::EmotionCircleId& ChosenEmotionCircle() const { return _emothinCircleId; }
    const Logic::Data::FrameId& ChosenFrame() const { return _frameId; }

    // ICustomizationScreenModel
    Vesk::Common::ObservableProperty<CustomizeMode>& Mode() override { return _mode; }
    const CustomizationList& BodyColors() const override { return _bodyColors; }
    const Logic::Data::SkinId& BodyColorDefaultSkin() const override {
        return _bodyColorDefaultSkin;
    }
    void SetBodyColor(const CustomizationData& data) override;
    const CustomizationList& Hairs() const override { return _hairs; }
    const Logic::Data::SkinId& HairsDefaultSkin() const override { return _hairsDefaultSkin; }
    void SetHair(const CustomizationData& data) override;
    void SetDefaultHair(const CustomizationData& data) override;
    const CustomizationList& HairColors() const override { return _hairColors; }
    const Logic::Data::SkinId& HairColorDefaultSkin() const override {
        return _hairColorDefaultSkin;
    }
    void SetHairColor(const CustomizationData& data) override;
    const CustomizationList& EyesColors() const override { return _eyesColors; }
    const Logic::Data::SkinId& EyesColorDefaultSkin() const override {
        return _eyesColorDefaultSkin;
    }
    void SetEyesColor(const CustomizationData& data) override;
    const CustomizationList& EmotionCircles() const override { return _emotionCircles; }
    const Logic::Data::SkinId& EmotionCircleDefaultSkin() const override {
        return _emotionCircleDefaultSkin;
    }
    void SetEmotionCircle(const CustomizationData& data) override;
    const CustomizationList& Frames() const override { return _frames; }
    const Logic::Data::SkinId& FrameDefaultSkin() const override { return _frameDefaultSkin; }
    void SetFrame(const CustomizationData& data) override;
    bool CanBack() const override { return _canBack; }
    float SwipeFactor() const override;
    bool Accept() override;
    void StepBack() override;
    void PrepareAvatarForCustomization(Engine::GameObject& placeholder) override;
    std::vector<std::string> GetBoughtItems() const override;

    // Sets the mode's lists and first choices (what binding does for the node's
    // mode). Throws std::out_of_range "Unhandled mode: N" for a value outside the six.
    void Reset(CustomizeMode mode);
    // Takes the avatar out of its customization pose and out of the screen.
    void BackToNormalAvatar();

protected:
    void OnIniting() override;
    void OnClosing() override;

private:
    // Puts `change` of the stage character's look on the stage at once.
    void ChangeLook(
        const std::function<Logic::Settings::LookSkin(Logic::Settings::LookSkin)>& change);
    void Select(const CustomizationData& data, bool freeWhenBought);
    Gameplay::Entity::IAvatar* Avatar() const;
    // The stored part, or the one the character wears by default when none is stored.
    Logic::Data::BodyColorId WornBodyColor() const;
    Logic::Data::HairId WornHair() const;
    Logic::Settings::LookSkin CurrentLook() const;

    Logic::Data::CharacterId _characterId;
    CustomizeMode _currentMode = CustomizeMode::BodyColor;
    bool _canBack = false;
    const Logic::Settings::CustomizeData* _data = nullptr;

    Vesk::Common::ObservableProperty<CustomizeMode> _mode;
    Logic::Data::SkinId _bodyColorDefaultSkin, _hairsDefaultSkin, _hairColorDefaultSkin,
        _eyesColorDefaultSkin, _emotionCircleDefaultSkin, _frameDefaultSkin;
    CustomizationList _bodyColors, _hairs, _hairColors, _eyesColors, _emotionCircles, _frames;

    Logic::Data::BodyColorId _bodyColorId;
    Logic::Data::HairId _hairId;
    Logic::Data::HairColorId _hairColorId;
    Logic::Data::EyesColorId _eyeColorId;
    Logic::Data::EmotionCircleId _emothinCircleId;
    Logic::Data::FrameId _frameId;

    std::int32_t _currentChoiceIndx = -1;
    std::optional<Logic::CostData> _costData;
    std::optional<CustomizationData> _selected;
    std::shared_ptr<MainScreenModel> _mainScreenModel;
    // Where this screen put the portrait; a screen opened next takes it into its own
    // before this one goes.
    Engine::Handle<Engine::GameObject> _avatarPlaceholder;
    bool _offerless = false;
};

}  // namespace Stories::UI::ViewModels
