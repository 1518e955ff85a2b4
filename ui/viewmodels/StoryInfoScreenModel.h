#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/startup/ServiceViews.h"
#include "localization/LocaleString.h"
#include "scheme/GameNode.h"
#include "scheme/Ids.h"
#include "ui/framework/WindowModels.h"

namespace Stories::UI::ViewModels {

using StoryText = std::shared_ptr<const Vesk::Localization::ILocaleString>;

// One story as the home window shows it.
struct StoryData {
    Logic::Data::StoryId Id;
    StoryText Name;
    StoryText Desc;
    StoryText Genre;
    // The image key of the story's pictures in the UI resources.
    std::string Icon;
};

// The optional strip of stories; the model leaves it empty (both members none).
struct HorizontalPanelContainerData {
    std::optional<std::vector<StoryData>> Content;
    StoryText Title;
};

// The interface the story info screen: the home window with start, resume and restart is addressed
// by.
class IStoryInfoModel : public virtual Vesk::UI::IWindowViewModel {
public:
    virtual const StoryData& Story() const = 0;
    virtual const HorizontalPanelContainerData& HorizontalPanelContainer() const = 0;
    // Plays the story on from its saved node, or shows its last screen when the story
    // stands there.
    virtual void Start() = 0;
    // Plays the story again from its start node, forgetting the player's name, looks
    // and last screen.
    virtual void Restart() = 0;
    virtual void OpenSettings() = 0;
    // 0 for a story at its start node, 0.5 for one under way.
    virtual float GetProgress() = 0;
    virtual bool IsLastScreenOn() = 0;
    virtual void GoToSocial() = 0;
    virtual void GoToChat() = 0;
};

// The view model of the story info screen: the home window with start, resume and restart. Made by
// the start-game scenario, shown again when the player leaves a scene. Initialising it makes
// the scheme's first story the current one and brings up the main screen.
class StoryInfoScreenModel : public Vesk::UI::CreatingWindowModel<Startup::ILogicServices>,
                             public virtual IStoryInfoModel {
public:
    const StoryData& Story() const override { return _story; }
    const HorizontalPanelContainerData& HorizontalPanelContainer() const override {
        return _horizontalPanelContainer;
    }
    void Start() override;
    void Restart() override;
    void OpenSettings() override;
    float GetProgress() override;
    bool IsLastScreenOn() override;
    void GoToSocial() override;
    void GoToChat() override;

    // Every story of the scheme, in the scheme's order.
    const std::vector<StoryData>& Stories() const { return _stories; }
    const Logic::Data::StoryId& CurrentStory() const { return _currStory; }

protected:
    // Fails with std::logic_error for a scheme without a story.
    void OnIniting() override;

private:
    StoryData _story;
    HorizontalPanelContainerData _horizontalPanelContainer;
    std::vector<StoryData> _stories;
    Logic::Data::StoryId _currStory;
    const Logic::Settings::GameNode* _startNode = nullptr;
};

}  // namespace Stories::UI::ViewModels
