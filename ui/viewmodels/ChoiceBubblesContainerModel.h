#pragma once

#include <cstdint>
#include <memory>

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "localization/LocaleString.h"
#include "scheme/Enums.h"
#include "scheme/Ids.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the question with its answer bubbles is addressed by.
class IChoiceBubblesContainerModel : public virtual Vesk::UI::IWindowViewModel {
public:
    // Seconds after the window became active before an answer can be taken.
    virtual float InputAvailabilityDelay() const = 0;
    // The asker's name with the player's name put in; null when unknown.
    virtual std::shared_ptr<const Vesk::Localization::ILocaleString> Name() const = 0;
    virtual Logic::Settings::Sex PhraseAuthorSex() const = 0;
    // The node's question and answers; null for a bubble made without them.
    virtual const Logic::Settings::ChoicesData* Data() const = 0;
    // Takes the answer at `choice` (from 0) when the player can pay for it and no
    // answer was taken at this visit of the node yet; true when this call took it.
    virtual bool Select(int choice) = 0;
};

// The view model of a question node: one answer per visit of the node, paid for
// from the crystal balance through the logic's commands. Made by the choice node
// action; the node's choice links follow the answer taken.
class ChoiceBubblesContainerModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                    public virtual IChoiceBubblesContainerModel,
                                    public virtual Gameplay::Data::IChoiceMatcher {
public:
    ChoiceBubblesContainerModel() = default;
    // A bubble of `asker` without answers (the scenarios' own tests make these).
    explicit ChoiceBubblesContainerModel(Logic::Data::CharacterId asker)
        : _characterId(std::move(asker)) {}
    // The node's question; the payload is the story graph's and outlives the model.
    ChoiceBubblesContainerModel(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
                                const Logic::Settings::ChoicesData& data)
        : _characterId(data.Character()),
          _storyId(std::move(storyId)),
          _sceneId(std::move(sceneId)),
          _data(&data) {}

    float InputAvailabilityDelay() const override { return _inputAvailabilityDelay; }
    std::shared_ptr<const Vesk::Localization::ILocaleString> Name() const override { return _name; }
    Logic::Settings::Sex PhraseAuthorSex() const override { return _sex; }
    const Logic::Settings::ChoicesData* Data() const override { return _data; }
    bool Select(int choice) override;
    // Whether the balance pays for the answer (from 0); false for one outside the
    // question or in a resource the balance does not hold.
    bool CanPay(int choice) const;
    bool Match(int choiceIndx) const override {
        return choiceIndx != -1 && choiceIndx == _currentChoiceIndx;
    }

    // The character who asks, whose portrait the bubble is bound to.
    const Logic::Data::CharacterId& Character() const { return _characterId; }
    const Logic::Settings::ChoicesData* Choices() const { return _data; }
    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }
    // The answer taken; -1 until one is.
    int Taken() const { return _currentChoiceIndx; }

protected:
    void OnIniting() override;

private:
    Logic::Data::CharacterId _characterId;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
    const Logic::Settings::ChoicesData* _data = nullptr;
    float _inputAvailabilityDelay = 0;
    std::shared_ptr<const Vesk::Localization::ILocaleString> _name;
    Logic::Settings::Sex _sex = Logic::Settings::Sex::Male;
    std::int32_t _currentChoiceIndx = -1;
};

}  // namespace Stories::UI::ViewModels
