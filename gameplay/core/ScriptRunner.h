#pragma once

// Walks one scene of a story in real time: started on a node that starts a scene
// (or on a resume point), it follows the node's links frame by frame, and hands
// back the first node of the next scene, a final node when the story has run out
// of links, or none when the player left.

#include <functional>
#include <memory>

#include "framework/common/Delegate.h"
#include "framework/common/Observable.h"
#include "framework/startup/ServiceViews.h"
#include "gameplay/core/GameNodeHandler.h"
#include "gameplay/core/IGameSceneData.h"
#include "logic/Query.h"
#include "platform/core/Handle.h"
#include "scheme/GameNode.h"
#include "scheme/GameNodeTransition.h"

namespace Stories::Gameplay::Core {

class ScriptRunner {
public:
    // The stage data of the node that plays, with each character dressed in the
    // look the logic gives it now.
    class ScriptSceneData final : public Data::IGameSceneData {
    public:
        explicit ScriptSceneData(Logic::Query& query) : _query(query) {}

        Vesk::Common::ObservableProperty<Data::GameAnimationPtr>& Animation() override {
            return _animation;
        }
        Vesk::Common::ObservableProperty<const Data::GameDialogData*>& Dialog() override {
            return _dialog;
        }
        Vesk::Common::ObservableCollection<Data::VariantCharacterPtr>& Characters() override {
            return _characters;
        }
        Engine::Subscription PhraseUpdated(SpeakerHandler handler) override {
            return _phraseUpdated.Subscribe(std::move(handler));
        }
        Engine::Subscription PhraseStopped(SpeakerHandler handler) override {
            return _phraseStopped.Subscribe(std::move(handler));
        }
        void NextDialogPhrase() override;
        void StopSpeechAnimation() override;
        void Fill(Data::GameAnimationPtr animation, const Data::GameDialogData* dialog,
                  const std::vector<Data::VariantCharacterPtr>& characters) override;

    private:
        const Data::VariantCharacterData& Speaker() const;

        Logic::Query& _query;
        Vesk::Common::ObservableProperty<Data::GameAnimationPtr> _animation;
        Vesk::Common::ObservableProperty<const Data::GameDialogData*> _dialog;
        Vesk::Common::ObservableCollection<Data::VariantCharacterPtr> _characters;
        Engine::Event<const Data::VariantCharacterData&> _phraseUpdated;
        Engine::Event<const Data::VariantCharacterData&> _phraseStopped;
    };

    // Called once per Play: with the next scene's first node, a final node
    // (IsFinalNode) when the story ended, or null when the player left. The node
    // stays valid while the runner lives.
    using Finished = std::function<void(const Logic::Settings::GameNode* node)>;

    // The links' transitions read the game time and input of the hub's world and
    // the animator of the active stage.
    explicit ScriptRunner(Startup::ILogicServices& services);
    ScriptRunner(Startup::ILogicServices& services,
                 std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> transitions);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;
    ~ScriptRunner();

    // Starts walking the scene of `entry` (its node, or the scene a resume point
    // gives it).
    void Play(Logic::Query& query, Logic::Data::StoryId storyId,
              const Logic::Settings::ResumePoint& entry, Finished finished);
    // Ends the walk and hands `node` (or a final node when null) to `finished`.
    void Stop(const Logic::Settings::GameNode* node);
    void ChangeNode(const Logic::Settings::ResumePoint& node);
    // Ends the walk and hands null to `finished`.
    void BackToMenu();
    bool CheckCurentAnimationEnd();
    // Leaves the frame update.
    void Dispose();

    Vesk::Common::ObservableProperty<Data::GameSceneDataPtr>& GameSceneData() {
        return _gameSceneData;
    }
    Data::GameNodeHandler& Handler() { return _handler; }
    bool IsPlaying() const { return _playing; }
    const Logic::Data::StoryId& StoryId() const { return _storyId; }

    // The factory the game's links are made with: transitions over the world of
    // the services' hub and the animator of the active stage.
    static std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> GameTransitions(
        Startup::ILogicServices& services);

private:
    void Update();
    void Finish(const Logic::Settings::GameNode* node);

    Startup::ILogicServices& _services;
    Vesk::Common::IUpdateProvider& _updateProvider;
    // The hub is a scene object and may go first (the world shutting down).
    Engine::Handle<Engine::Object> _updateProviderAlive;
    bool _updateProviderIsObject = false;
    Vesk::Execution::IExecutor& _executor;
    Logic::ICommands& _commands;
    Data::GameNodeHandler _handler;
    Vesk::Common::ObservableProperty<Data::GameSceneDataPtr> _gameSceneData;
    Vesk::Common::Action _update;
    Logic::Data::StoryId _storyId;
    Finished _finished;
    std::unique_ptr<Logic::Settings::GameNode> _finalNode;
    bool _playing = false;
};

}  // namespace Stories::Gameplay::Core
