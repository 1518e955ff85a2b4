#pragma once

// The actions a node starts: each makes the view model (or model) that presents
// the node, hands it to a presentation scenario that the executor runs in the
// background, and returns it at once as the activator of the node's links.

#include <memory>
#include <string>
#include <utility>

#include "framework/execution/Scenario.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/core/IGameSceneData.h"
#include "gameplay/transitions/Activators.h"
#include "scheme/NodePayloads.h"

namespace Stories::Gameplay::Data::Actions {

// Key: the previous node's bubble of the same character stays on screen. Value:
// that character's emotion did not change either.
using BubbleContinuation = std::pair<bool, bool>;

class IGameNodeAction {
public:
    virtual ~IGameNodeAction() = default;
    // Starts presenting the node; returns what its links wait on.
    virtual std::shared_ptr<IActivator> Start() = 0;
};

class GameNodeActionCreator {
public:
    template <class T>
    class GameNodeAction : public IGameNodeAction {
    public:
        GameNodeAction(const T& data, Vesk::Execution::IExecutor& executor)
            : data(data), executor(executor) {}

    protected:
        // The payload is the story graph's, which outlives the action.
        const T& data;
        Vesk::Execution::IExecutor& executor;
    };

    class GameNodeDialogAction final : public GameNodeAction<Logic::Settings::GameDialogData> {
    public:
        GameNodeDialogAction(const Logic::Settings::GameDialogData& data,
                             Vesk::Execution::IExecutor& executor, Logic::Data::StoryId storyId,
                             Logic::Data::SceneId sceneId, GameSceneDataPtr sceneData,
                             BubbleContinuation currentBubbleExistWithSameEmotion);
        std::shared_ptr<IActivator> Start() override;

    private:
        Logic::Data::StoryId _storyId;
        Logic::Data::SceneId _sceneId;
        GameSceneDataPtr _sceneData;
        BubbleContinuation _continuation;
    };

    class GameNodeCustomizeAction final : public GameNodeAction<Logic::Settings::CustomizeData> {
    public:
        using GameNodeAction::GameNodeAction;
        std::shared_ptr<IActivator> Start() override;
    };

    class GameNodeNarrationAction final : public GameNodeAction<Logic::Settings::NarrationData> {
    public:
        GameNodeNarrationAction(const Logic::Settings::NarrationData& data,
                                Vesk::Execution::IExecutor& executor,
                                Startup::ILogicServices& services);
        std::shared_ptr<IActivator> Start() override;

    private:
        Startup::ILogicServices& _services;
    };

    class GameNodeInteractiveAction final : public GameNodeAction<std::string> {
    public:
        GameNodeInteractiveAction(const std::string& data, Vesk::Execution::IExecutor& executor,
                                  Startup::ILogicServices& services);
        std::shared_ptr<IActivator> Start() override;

    private:
        Startup::ILogicServices& _services;
    };

    class GameNodeMinigameAction final : public GameNodeAction<Logic::Settings::MinigameData> {
    public:
        GameNodeMinigameAction(const Logic::Settings::MinigameData& data,
                               Vesk::Execution::IExecutor& executor,
                               Startup::ILogicServices& services);
        std::shared_ptr<IActivator> Start() override;

    private:
        Startup::ILogicServices& _services;
    };

    class GameNodeChoicesAction final : public GameNodeAction<Logic::Settings::ChoicesData> {
    public:
        GameNodeChoicesAction(const Logic::Settings::ChoicesData& data,
                              Vesk::Execution::IExecutor& executor, Logic::Data::StoryId storyId,
                              Logic::Data::SceneId sceneId,
                              BubbleContinuation currentBubbleExistWithSameEmotion);
        std::shared_ptr<IActivator> Start() override;

    private:
        Logic::Data::StoryId _storyId;
        Logic::Data::SceneId _sceneId;
        BubbleContinuation _continuation;
    };

    class GameNodeInputNameAction final : public GameNodeAction<std::string> {
    public:
        using GameNodeAction::GameNodeAction;
        std::shared_ptr<IActivator> Start() override;
    };

    class GameNodeFadeScreenAction final : public GameNodeAction<Logic::Settings::FadeScreenData> {
    public:
        GameNodeFadeScreenAction(const Logic::Settings::FadeScreenData& data,
                                 Vesk::Execution::IExecutor& executor, UI::IUIService& ui);
        std::shared_ptr<IActivator> Start() override;

    private:
        UI::IUIService& _ui;
    };

    explicit GameNodeActionCreator(Startup::ILogicServices& services) : _services(services) {}

    void SetContext(Logic::Data::StoryId storyId, Logic::Data::SceneId sceneId) {
        _storyId = std::move(storyId);
        _sceneId = std::move(sceneId);
    }
    const Logic::Data::StoryId& StoryId() const { return _storyId; }
    const Logic::Data::SceneId& SceneId() const { return _sceneId; }

    // The action of `actionData`'s type with that type's payload. Throws
    // std::invalid_argument "Unhandled type <type>" for a type that is no action,
    // and names the node's fault when the payload of its type is absent.
    std::unique_ptr<IGameNodeAction> Create(const GameSceneDataPtr& sceneData,
                                            const Logic::Settings::GameNodeActionData& actionData,
                                            BubbleContinuation currentBubbleExistWithSameEmotion);

private:
    Startup::ILogicServices& _services;
    Logic::Data::StoryId _storyId;
    Logic::Data::SceneId _sceneId;
};

}  // namespace Stories::Gameplay::Data::Actions
