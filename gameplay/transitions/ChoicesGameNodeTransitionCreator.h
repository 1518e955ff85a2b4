#pragma once

// The link transitions of the story graph: wait a number of seconds, wait for a
// tap, wait for the stage animation to end, wait for a given option, and wait for
// the node's window to finish.

#include <memory>
#include <string>
#include <string_view>

#include "gameplay/transitions/Activators.h"
#include "gameplay/transitions/AnimationEndingChecker.h"
#include "gameplay/transitions/TransitionContext.h"
#include "scheme/GameNodeTransition.h"
#include "scheme/JsonValue.h"

namespace Stories::Gameplay::Data::Transitions {

class ChoicesGameNodeTransitionCreator final : public Logic::Settings::GameNodeTransitionCreator {
public:
    // Follows its link once the game time is past the activation time plus the delay.
    class DelayTransition final : public IActivatableGameNodeTransition {
    public:
        DelayTransition(std::shared_ptr<const ITransitionContext> context, float delay);
        void Activate(const std::shared_ptr<IActivator>& activator) override;
        bool Match() override;
        float Delay() const { return _delay; }

    private:
        std::shared_ptr<const ITransitionContext> _context;
        float _delay;
        double _delayedTime = 0;
    };

    // Follows its link in the frame in which the primary pointer goes down.
    class ClickTransition final : public Logic::Settings::IGameNodeTransition {
    public:
        explicit ClickTransition(std::shared_ptr<const ITransitionContext> context);
        bool Match() override;

    private:
        std::shared_ptr<const ITransitionContext> _context;
    };

    // Follows its link once the stage has played the named animation state through.
    class AnimEndTransition final : public IActivatableGameNodeTransition {
    public:
        AnimEndTransition(std::shared_ptr<const ITransitionContext> context, std::string animName);
        void Activate(const std::shared_ptr<IActivator>& activator) override;
        bool Match() override;
        const std::string& AnimationName() const { return _animName; }

    private:
        std::shared_ptr<const ITransitionContext> _context;
        std::string _animName;
        StageAnimatorRef _animator;
        Utilities::AnimationEndingChecker _checker;
        // The state was last seen playing once (not looping) before its end.
        bool _playingOnce = false;
    };

    // Follows its link when the node's matcher reports its option as taken. An
    // activator that is no matcher leaves the previous matcher in place.
    class ChoiceTransition final : public IActivatableGameNodeTransition {
    public:
        explicit ChoiceTransition(int choiceIndx) : _choiceIndx(choiceIndx) {}
        void Activate(const std::shared_ptr<IActivator>& activator) override;
        bool Match() override;
        int ChoiceIndex() const { return _choiceIndx; }

    private:
        int _choiceIndx;
        std::shared_ptr<IChoiceMatcher> _matcher;
    };

    // Follows its link when the node's window or model may be passed. An activator
    // that is not passable leaves the previous one in place.
    class PassthroughTransition final : public IActivatableGameNodeTransition {
    public:
        void Activate(const std::shared_ptr<IActivator>& activator) override;
        bool Match() override;

    private:
        std::shared_ptr<IPassable> _passable;
    };

    // The transitions read the game through `context` (a context without a game
    // when null: for tools that only check that each transition can be made).
    explicit ChoicesGameNodeTransitionCreator(
        std::shared_ptr<const ITransitionContext> context = nullptr);

protected:
    // Throws std::invalid_argument: for a kind that is neither a member name (with
    // case) nor a number, "Cannot create transition with name <n> " for a number
    // that is no kind, and "Invalid type <type> of transition value <value>" for a
    // parameter of the wrong type.
    std::unique_ptr<Logic::Settings::IGameNodeTransition> DoCreate(
        std::string_view typeStr, const Scheme::JsonValue& param) const override;

private:
    std::shared_ptr<const ITransitionContext> _context;
};

}  // namespace Stories::Gameplay::Data::Transitions
