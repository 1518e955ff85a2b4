#pragma once

#include "framework/startup/ServiceViews.h"
#include "gameplay/transitions/Activators.h"
#include "scheme/Ids.h"
#include "scheme/NodePayloads.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

// The interface the question with its answer bubbles is addressed by.
class IChoiceBubblesContainerModel : public virtual Vesk::UI::IWindowViewModel {};

// The view model of the question with its answer bubbles. Made by game code for one showing. The
// node's links follow the answer taken; one answer is taken per showing. What the window shows
// comes with the screen itself.
class ChoiceBubblesContainerModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                                    public virtual IChoiceBubblesContainerModel,
                                    public virtual Gameplay::Data::IChoiceMatcher {
public:
    ChoiceBubblesContainerModel() = default;
    explicit ChoiceBubblesContainerModel(Logic::Data::CharacterId asker)
        : _characterId(std::move(asker)) {}
    // The node's question; the payload is the story graph's and outlives the model.
    ChoiceBubblesContainerModel(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId,
                                const Logic::Settings::ChoicesData& choices)
        : _characterId(choices.Character()),
          _storyId(std::move(storyId)),
          _sceneId(std::move(sceneId)),
          _choices(&choices) {}

    // The character who asks, whose portrait the bubble is bound to.
    const Logic::Data::CharacterId& Character() const { return _characterId; }
    const Logic::Settings::ChoicesData* Choices() const { return _choices; }
    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }

    // Takes the answer at `index` (from 0) unless one was taken already; true when
    // this call took it.
    bool Select(int index) {
        if (_taken != -1 || index < 0) {
            return false;
        }
        _taken = index;
        return true;
    }
    int Taken() const { return _taken; }
    bool Match(int choiceIndx) const override { return _taken != -1 && choiceIndx == _taken; }

private:
    Logic::Data::CharacterId _characterId;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
    const Logic::Settings::ChoicesData* _choices = nullptr;
    int _taken = -1;
};

}  // namespace Stories::UI::ViewModels
