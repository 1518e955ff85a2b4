/*
 * Turns a link's kind text and JSON parameter into a transition object, and implements how each
 * transition decides that its link may be followed. DoCreate resolves the kind first, then checks
 * the parameter against what that kind needs and throws when it does not fit. Transitions that
 * wait on something take their starting state in Activate, so it has to run on entering the node
 * before Match is polled. Match then reads the shared context or the stored activator and answers
 * for that moment.
 */
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "scheme/Enums.h"

namespace Stories::Gameplay::Data::Transitions {

using Logic::Settings::EnumFromName;
using Logic::Settings::EnumMemberList;
using Logic::Settings::GameNodeTransitionType;
using Logic::Settings::IGameNodeTransition;
using Scheme::JsonValue;

namespace {

std::string ValueText(const JsonValue& value) {
    return value.IsString() ? value.AsString() : value.ToJson();
}

// Marked noreturn so that the branches calling it need no value or return statement after it.
[[noreturn]] void InvalidValue(const JsonValue& value) {
    throw std::invalid_argument("Invalid type " + std::string(value.TypeName()) +
                                " of transition value " + ValueText(value));
}

// JSON integers arrive as 64 bits; this is checked before narrowing, so that a large number is
// refused instead of wrapping round to another value.
bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() &&
           v <= std::numeric_limits<std::int32_t>::max();
}

// A kind by member name (with case), or a numeric text taken as the value.
std::int64_t ParseKind(std::string_view typeStr) {
    // Names are tried first, so digits are read only for text that is no member name.
    if (auto kind = EnumFromName<GameNodeTransitionType>(typeStr)) {
        return static_cast<std::int64_t>(*kind);
    }
    std::string_view digits = typeStr;
    // std::from_chars does not accept a leading plus sign, so it is dropped here: "+3" is read as
    // 3.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing stops at the first character that is no digit, so the end must be reached too:
    // "12abc" yields 12 but is refused. The range check keeps the value within 32 bits.
    if (!digits.empty() && error == std::errc() && end == digits.data() + digits.size() &&
        FitsInt32(value)) {
        return value;
    }
    throw std::invalid_argument("Unknown link transition kind \"" + std::string(typeStr) +
                                "\" (one of " + EnumMemberList<GameNodeTransitionType>() + ")");
}

}  // namespace

ChoicesGameNodeTransitionCreator::ChoicesGameNodeTransitionCreator(
    std::shared_ptr<const ITransitionContext> context)
    : _context(context ? std::move(context) : std::make_shared<NullTransitionContext>()) {}

std::unique_ptr<IGameNodeTransition> ChoicesGameNodeTransitionCreator::DoCreate(
    std::string_view typeStr, const JsonValue& param) const {
    // A number is accepted here even if it names no kind; it then matches no case below and ends
    // in the throw after the switch.
    std::int64_t kind = ParseKind(typeStr);
    switch (static_cast<GameNodeTransitionType>(kind)) {
        case GameNodeTransitionType::Wait: {
            float delay;
            // Whole and fractional seconds are both taken: 2 gives 2.0 and 2.5 stays 2.5. Text, or
            // an integer beyond 32 bits, throws, so delay is set whenever the return is reached.
            if (param.IsDouble()) {
                delay = static_cast<float>(param.AsDouble());
            } else if (param.IsInt() && FitsInt32(param.AsInt())) {
                delay = static_cast<float>(param.AsInt());
            } else {
                InvalidValue(param);
            }
            return std::make_unique<DelayTransition>(_context, delay);
        }
        case GameNodeTransitionType::Click:
            return std::make_unique<ClickTransition>(_context);
        case GameNodeTransitionType::AnimEnd:
            if (!param.IsString()) {
                InvalidValue(param);
            }
            return std::make_unique<AnimEndTransition>(_context, param.AsString());
        case GameNodeTransitionType::Choice: {
            if (param.IsInt() && FitsInt32(param.AsInt())) {
                return std::make_unique<ChoiceTransition>(static_cast<int>(param.AsInt()));
            }
            // A fractional type is fine as long as the value is whole: 2.0 picks option 2, while
            // 2.5 is refused. The bound is tested before the cast, which would be undefined for a
            // value outside int; NaN fails the first comparison and infinity the second.
            if (param.IsDouble() && std::trunc(param.AsDouble()) == param.AsDouble() &&
                std::abs(param.AsDouble()) <= 2147483647.0) {
                return std::make_unique<ChoiceTransition>(static_cast<int>(param.AsDouble()));
            }
            InvalidValue(param);
        }
        case GameNodeTransitionType::Passthrough:
            return std::make_unique<PassthroughTransition>();
    }
    throw std::invalid_argument("Cannot create transition with name " + std::to_string(kind) + " ");
}

// ---- Wait -------------------------------------------------------------------

ChoicesGameNodeTransitionCreator::DelayTransition::DelayTransition(
    std::shared_ptr<const ITransitionContext> context, float delay)
    : _context(std::move(context)), _delay(delay) {}

void ChoicesGameNodeTransitionCreator::DelayTransition::Activate(
    const std::shared_ptr<IActivator>& /*activator*/) {
    // Each entry into the node restarts the wait. Entered at 10 with a delay of 2.5, the link
    // opens after 12.5.
    _delayedTime = _context->GameTime() + _delay;
}

bool ChoicesGameNodeTransitionCreator::DelayTransition::Match() {
    // Strictly later, so even a delay of 0 holds until the game time has moved on from the
    // activation.
    return _context->GameTime() > _delayedTime;
}

// ---- Click ------------------------------------------------------------------

ChoicesGameNodeTransitionCreator::ClickTransition::ClickTransition(
    std::shared_ptr<const ITransitionContext> context)
    : _context(std::move(context)) {}

bool ChoicesGameNodeTransitionCreator::ClickTransition::Match() {
    // Nothing is remembered between calls: a press in a frame in which Match is not asked is lost
    // to this link.
    return _context->PointerWentDown();
}

// ---- AnimEnd ----------------------------------------------------------------

ChoicesGameNodeTransitionCreator::AnimEndTransition::AnimEndTransition(
    std::shared_ptr<const ITransitionContext> context, std::string animName)
    : _context(std::move(context)), _animName(std::move(animName)) {}

void ChoicesGameNodeTransitionCreator::AnimEndTransition::Activate(
    const std::shared_ptr<IActivator>& /*activator*/) {
    // Fetched anew on each entry, since the stage may have changed since the last one. The flag is
    // cleared with it, or an earlier visit could make the link match at once.
    _animator = _context->StageAnimator();
    _playingOnce = false;
}

bool ChoicesGameNodeTransitionCreator::AnimEndTransition::Match() {
    // The lock keeps the animator alive for this call. With the stage gone or no current state the
    // answer is false, even if the animation was seen playing before.
    auto animator = _animator.lock();
    const auto state = animator ? animator->CurrentState(0) : std::nullopt;
    if (!state) {
        return false;
    }
    if (state->name == _animName) {
        // Updated on every poll that sees the state. A non-looping state at 0.6 sets the flag, so
        // leaving it before the next poll counts as played through. A looping state never sets it
        // and matches only when seen at 1 or beyond.
        _playingOnce = !state->loop && state->normalizedTime < 1;
        return _checker.Check(animator.get(), _animName);
    }
    // A state that plays once and moves on by its exit transition the moment it
    // has played through is never seen at its end: seen playing towards it, then
    // left, it has played through (else the story would wait for it for ever).
    return _playingOnce;
}

// ---- Choice -----------------------------------------------------------------

void ChoicesGameNodeTransitionCreator::ChoiceTransition::Activate(
    const std::shared_ptr<IActivator>& activator) {
    // A null activator casts to null as well, so it is treated like one of another type. The
    // stored pointer shares ownership and keeps the matcher alive until another replaces it.
    if (auto matcher = std::dynamic_pointer_cast<IChoiceMatcher>(activator)) {
        _matcher = std::move(matcher);
    }
}

bool ChoicesGameNodeTransitionCreator::ChoiceTransition::Match() {
    // False until an activation has supplied a matcher.
    return _matcher && _matcher->Match(_choiceIndx);
}

// ---- Passthrough ------------------------------------------------------------

void ChoicesGameNodeTransitionCreator::PassthroughTransition::Activate(
    const std::shared_ptr<IActivator>& activator) {
    if (auto passable = std::dynamic_pointer_cast<IPassable>(activator)) {
        _passable = std::move(passable);
    }
}

bool ChoicesGameNodeTransitionCreator::PassthroughTransition::Match() {
    // Asked afresh on every poll, so the link opens as soon as the stored object allows it.
    return _passable && _passable->CanBePassed();
}

}  // namespace Stories::Gameplay::Data::Transitions
