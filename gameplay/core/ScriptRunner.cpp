/*
 * Walks a scene node by node. Play drops any earlier walk, subscribes Update to the frame provider
 * and enters the first node through ChangeNode; from then on Update lets the handler examine the
 * links and call back into ChangeNode, Stop or BackToMenu. ScriptSceneData carries what the stage
 * shows, and GameTransitions builds the link factory over the hub's world and the active stage's
 * animator. Both endings clear the handler, leave the frame update and only then report through
 * Finish.
 */
#include "gameplay/core/ScriptRunner.h"

#include <stdexcept>

#include "framework/common/PlayHooks.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "gameplay/transitions/TransitionContext.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "scheme/Enums.h"

namespace Stories::Gameplay::Core {

using Logic::Settings::GameNode;
using Logic::Settings::ResumePoint;

// --- scene data ------------------------------------------------------------------

void ScriptRunner::ScriptSceneData::Fill(Data::GameAnimationPtr animation,
                                         const Data::GameDialogData* dialog,
                                         const std::vector<Data::VariantCharacterPtr>& characters) {
    _animation.SetValue(std::move(animation));
    _dialog.SetValue(dialog);
    // The stage shows copies: the graph's variants are shared by every visit and
    // keep no look of their own.
    std::vector<Data::VariantCharacterPtr> dressed;
    dressed.reserve(characters.size());
    for (const auto& variant : characters) {
        auto copy = std::make_shared<Logic::Settings::VariantCharacterData>(*variant);
        // Without a look from the logic, the copy keeps the skin it took from the node's variant.
        if (auto look = _query.GetLook(variant->Id())) {
            copy->MergeSkin(std::move(*look));
        }
        dressed.push_back(std::move(copy));
    }
    // The old characters are cleared only once all the new copies are ready, so a look query that
    // throws leaves them on the stage.
    _characters.Clear();
    for (auto& variant : dressed) {
        _characters.Add(std::move(variant));
    }
}

const Data::VariantCharacterData& ScriptRunner::ScriptSceneData::Speaker() const {
    const auto* dialog = _dialog.Value();
    if (!dialog) {
        throw std::invalid_argument("The node has no dialog, so no one speaks");
    }
    // Searches the dressed copies rather than the graph's variants, so listeners receive the
    // speaker in the look the stage shows, including one swapped in during the node.
    for (const auto& variant : _characters) {
        if (variant->Id() == dialog->Character()) {
            return *variant;
        }
    }
    throw std::invalid_argument("The speaker " + dialog->Character().ToString() +
                                " is not among the node's characters");
}

void ScriptRunner::ScriptSceneData::NextDialogPhrase() {
    // Looked up before the subscriber count is checked: a node without a dialog, or with an absent
    // speaker, throws even when nobody listens.
    const auto& speaker = Speaker();
    if (_phraseUpdated.Count() > 0) {
        _phraseUpdated.Invoke(speaker);
    }
}

void ScriptRunner::ScriptSceneData::StopSpeechAnimation() {
    // A voice line may end after its node has moved on to one where nobody
    // speaks: there is nothing left to stop.
    if (!_dialog.Value()) {
        return;
    }
    const auto& speaker = Speaker();
    if (_phraseStopped.Count() > 0) {
        _phraseStopped.Invoke(speaker);
    }
}

// --- the game's transitions ------------------------------------------------------------

namespace {

// The stage's animator as a transition holds it: gone with the stage.
class StageAnimator final : public Engine::IAnimatorState {
public:
    explicit StageAnimator(Engine::Animator& animator) : _animator(animator.GetHandle()) {}
    std::optional<Engine::AnimatorStateInfo> CurrentState(int layer) const override {
        // The handle is resolved again at each call, so a destroyed animator gives an empty result
        // instead of a dangling pointer.
        auto* component = _animator.Get();
        if (!component) {
            return std::nullopt;
        }
        return static_cast<Engine::Animator*>(component)->CurrentState(layer);
    }
    const Engine::Component* Target() const { return _animator.Get(); }

private:
    Engine::Handle<Engine::Component> _animator;
};

}  // namespace

std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> ScriptRunner::GameTransitions(
    Startup::ILogicServices& services) {
    using namespace Data::Transitions;
    auto* hub = dynamic_cast<Engine::Component*>(&services.UpdateProvider());
    if (!hub) {
        throw std::invalid_argument(
            "The script runner needs the update hub of a world for its links' time and input");
    }
    // A shared slot, because the lambda below may be copied: all its copies then use the same
    // cached wrapper.
    auto cache = std::make_shared<std::shared_ptr<StageAnimator>>();
    // The lambda keeps this bare pointer, so the services must outlive the transition factory.
    auto* scenes = &services;
    auto stage = [scenes, cache]() -> StageAnimatorRef {
        auto* scene = scenes->SceneInitializer().GetActiveScene();
        auto* component = dynamic_cast<Engine::Component*>(scene);
        auto* animator = component ? component->GetComponent<Engine::Animator>() : nullptr;
        if (!animator) {
            cache->reset();
            return {};
        }
        // The wrapper is reused while it targets the same animator. After a stage change Target()
        // gives null or the old animator, the comparison fails, and a new wrapper is made.
        if (!*cache || (*cache)->Target() != animator) {
            *cache = std::make_shared<StageAnimator>(*animator);
        }
        return *cache;
    };
    auto context = std::make_shared<WorldTransitionContext>(hub->GetWorld(), std::move(stage));
    return std::make_shared<ChoicesGameNodeTransitionCreator>(std::move(context));
}

// --- the runner ----------------------------------------------------------------------

ScriptRunner::ScriptRunner(Startup::ILogicServices& services)
    : ScriptRunner(services, GameTransitions(services)) {}

ScriptRunner::ScriptRunner(
    Startup::ILogicServices& services,
    std::shared_ptr<const Logic::Settings::GameNodeTransitionCreator> transitions)
    : _services(services),
      _updateProvider(services.UpdateProvider()),
      _executor(services.Executor()),
      _commands(services.Logic().Commands()),
      _handler(services, std::move(transitions)),
      _update(Vesk::Common::Action::Bind(this, &ScriptRunner::Update)) {
    // Only a provider that is an engine object can be watched through a handle; for another kind,
    // Dispose takes it to be still there.
    if (auto* object = dynamic_cast<Engine::Object*>(&_updateProvider)) {
        _updateProviderAlive = Engine::Object::HandleTo(*object);
        _updateProviderIsObject = true;
    }
}

ScriptRunner::~ScriptRunner() {
    Dispose();
}

void ScriptRunner::Play(Logic::Query& query, Logic::Data::StoryId storyId, const ResumePoint& entry,
                        Finished finished) {
    // A runner played again while it walks starts over: one frame subscription.
    Dispose();
    // Overwrites the callback of a walk that was cut short by this Play, so that earlier callback
    // is not called.
    _finished = std::move(finished);
    _storyId = storyId;
    _handler.SetContext(std::move(storyId), entry.Scene());
    _updateProvider.SubscribeUpdate(_update);
    _playing = true;
    // Each Play gets a new data object, published before ChangeNode because the handler is given
    // it there to fill. Observers therefore see an empty stage first.
    _gameSceneData.SetValue(std::make_shared<ScriptSceneData>(query));
    ChangeNode(entry);
}

void ScriptRunner::ChangeNode(const ResumePoint& point) {
    const GameNode& node = point.Node();
    _handler.Clear(node);
    // Only nodes that the configured save flags count as storable are recorded; passing through
    // others leaves the saved position unchanged.
    if (node.IsStorable(_services.Config().SaveFlags)) {
        _commands.ChangeNode(_storyId, node.Id());
    }
    Engine::Log::Debug("------Change node: " + node.Id());
    // Reported before the node shows anything, so that its windows and texts
    // come after it.
    const auto* action = node.Action();
    Play::Hooks::Get().Node(
        _storyId.ToString(), _handler.SceneId().ToString(), node.Id(),
        action ? std::string(Logic::Settings::EnumName(action->Type())) : std::string());
    _handler.Handle(point, _gameSceneData.Value());
}

void ScriptRunner::Update() {
    if (!_playing) {
        return;
    }
    _handler.UpdateLinks([this](const GameNode& node) { ChangeNode(node); },
                         [this](const GameNode* node) { Stop(node); }, [this] { BackToMenu(); });
}

void ScriptRunner::Stop(const GameNode* node) {
    _handler.Clear();
    // Saves the node that is handed on, so the stored position already points into the next scene
    // before the callback runs.
    if (node && node->IsStorable(_services.Config().SaveFlags)) {
        _commands.ChangeNode(_storyId, node->Id());
    }
    // Must come before Finish: the callback may call Play on this same runner, and a later Dispose
    // would end that new walk.
    Dispose();
    if (!node) {
        // Made once and owned by the runner, since the callback receives a bare pointer that has
        // to stay valid after it returns.
        if (!_finalNode) {
            _finalNode = GameNode::CreateFinalNode();
        }
        node = _finalNode.get();
    }
    Finish(node);
}

void ScriptRunner::BackToMenu() {
    _handler.Clear();
    Dispose();
    Finish(nullptr);
}

void ScriptRunner::Finish(const GameNode* node) {
    // Called at most once per Play: the callback may start the next Play.
    auto finished = std::move(_finished);
    // Cleared before the call, since the callback may start a Play that stores a new one, which
    // clearing afterwards would erase. A moved-from std::function has no specified content, hence
    // the explicit null.
    _finished = nullptr;
    if (finished) {
        finished(node);
    }
}

bool ScriptRunner::CheckCurentAnimationEnd() {
    return _handler.CheckCurentAnimationEnd();
}

void ScriptRunner::Dispose() {
    // The flag makes repeated calls harmless: Stop, Play and the destructor may each come here,
    // but only the first call after a Play unsubscribes.
    if (_playing) {
        _playing = false;
        if (!_updateProviderIsObject || _updateProviderAlive.IsAlive()) {
            _updateProvider.UnSubscribeUpdate(_update);
        }
    }
}

}  // namespace Stories::Gameplay::Core
