#pragma once

// Hooks between the game and a headless player (`stories play`, tests, tools).
//
// The game reports what a player would see through the observer, and the window
// that takes a player's input while it is shown offers that input here, so that a
// script or the auto-player can answer, type a name or tap where a tap is awaited
// without knowing where the window drew its buttons. In the shipped game nobody
// listens and nothing is asked: every call below is a check of an empty list.
//
//   Stories::Play::Hooks::Get().Phrase("mia", "Mia", "Hello");
//   auto offered = Stories::Play::Hooks::Get().OfferChoice(*this);  // while shown

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Input.h"
#include "platform/core/JsonValue.h"

namespace Stories::Play {

// One answer of a question as the player sees it.
struct AnswerInfo {
    std::string text;
    int cost = 0;            // crystals; 0 for a free answer
    bool affordable = true;  // the balance pays for it
};

// What a player would see, as it happens. Every member does nothing by default,
// so an observer takes only what it needs.
class IObserver {
public:
    virtual ~IObserver() = default;
    // A node was entered (action: its action's type name, "" for none).
    virtual void Node(const std::string& /*story*/, const std::string& /*scene*/,
                      const std::string& /*node*/, const std::string& /*action*/) {}
    // A phrase is shown: the speaker's character id ("" for none), the shown name
    // and the shown text.
    virtual void Phrase(const std::string& /*speaker*/, const std::string& /*name*/,
                        const std::string& /*text*/) {}
    virtual void Question(const std::vector<AnswerInfo>& /*answers*/) {}
    // An analytics event was handed to a service ("Platform", "Social",
    // "CustomEvents", "Attribution") in that service's form.
    virtual void Analytics(const std::string& /*service*/, const std::string& /*name*/,
                           const Engine::JsonValue& /*params*/) {}
    // An answer was picked (index from 1); accepted is false when it was refused
    // (not paid for, or the node already took an answer).
    virtual void Answer(int /*index*/, int /*cost*/, bool /*accepted*/) {}
    // A narration text is shown at a position ("up", "middle" or "down").
    virtual void Narration(const std::string& /*text*/, const std::string& /*position*/) {}
    // The episode ended: the story ran out of links.
    virtual void EpisodeEnded() {}
    // The fade screen runs: type "Open" (covering) or "Hide" (uncovering), the
    // colour id and the seconds it takes (0: at once).
    virtual void Fade(const std::string& /*type*/, const std::string& /*color*/,
                      float /*seconds*/) {}
    // The player's name was typed and taken.
    virtual void NameEntered(const std::string& /*name*/) {}
    // A web address was opened in the system browser.
    virtual void Link(const std::string& /*url*/) {}
    // The thank-you screen is shown, offering `bounty` crystals (0 once taken).
    virtual void ThankYou(int /*bounty*/) {}
    // A local notification was scheduled at the platform to fire `delay` seconds
    // from now, or (scheduled false) cancelled there.
    virtual void Notification(bool /*scheduled*/, int /*id*/, double /*delay*/) {}
    // The story leaves `node` by its link number `index` (from 0, in the
    // node's order) for `target`: which of several links to one node was taken.
    virtual void LinkFollowed(const std::string& /*node*/, int /*index*/,
                              const std::string& /*target*/) {}
    // The customization screen offers its items of `mode` ("BodyColor", ...): each
    // item's id with the crystals it costs now (0 for a free or bought one).
    virtual void Customization(const std::string& /*mode*/,
                               const std::vector<std::pair<std::string, int>>& /*items*/) {}
    // A look item was stored for a character: the part ("bodyColor", "hair",
    // "hairColor", "eyeColor", "emotionCircle", "frame"), the item and what it cost.
    virtual void Look(const std::string& /*character*/, const std::string& /*part*/,
                      const std::string& /*item*/, int /*cost*/) {}
    // A run of a minigame ended: the notes hit, the notes of the song and the
    // result the run gives (0 bad, 1 normal, 2 good).
    virtual void Minigame(int /*hits*/, int /*notes*/, int /*result*/) {}
};

// The question shown now: its answers, and picking one as a tap on it would.
class IChoiceInput {
public:
    virtual ~IChoiceInput() = default;
    virtual std::vector<AnswerInfo> Answers() = 0;
    // `index` counts from 1.
    virtual void Choose(int index) = 0;
    // False while the question does not take answers yet (its click delay).
    virtual bool Ready() { return true; }
};

// The name window shown now: the name it proposes, and typing and confirming one.
class INameInput {
public:
    virtual ~INameInput() = default;
    virtual std::string PredefinedName() = 0;
    virtual void Enter(const std::string& name) = 0;
};

// Something that waits for a tap, and where: a point in reference coordinates
// (1080 x 1920, origin top left), or none for "anywhere".
class ITapInput {
public:
    virtual ~ITapInput() = default;
    virtual std::optional<Engine::Vector2> TapPoint() = 0;
};

// The customization screen shown now: where its carousel takes a drag, and
// choosing the item under the carousel's centre as a tap on "Choose" would.
class ICustomizationInput {
public:
    virtual ~ICustomizationInput() = default;
    // The middle of the carousel in reference coordinates (1080 x 1920, origin top
    // left); none while it is not laid out, or while a press there would not reach
    // it (something in front takes it).
    virtual std::optional<Engine::Vector2> DragPoint() = 0;
    // The carousel is built and has come to rest on an item.
    virtual bool Settled() = 0;
    // The item at the centre: its id and its price now.
    virtual std::optional<std::pair<std::string, int>> Centred() = 0;
    // Whether the balance pays for the centred item.
    virtual bool CanChoose() = 0;
    // As a tap on "Choose"; false when nothing was taken.
    virtual bool Choose() = 0;
    // Whether the screen offers its back button, and a tap on it (false when not
    // offered or when the screen has already been left).
    virtual bool CanBack() = 0;
    virtual bool Back() = 0;
};

// The rhythm game being played: how far the song is, and where to tap the next
// note while a tap there scores it.
class IRhythmInput {
public:
    virtual ~IRhythmInput() = default;
    // The notes of the run so far that are settled: hit, or gone past unhit.
    virtual int NotesSettled() = 0;
    virtual int NotesInRun() = 0;
    // The first note not yet settled, in reference coordinates (1080 x 1920,
    // origin top left), while a tap on it there scores it; none until then.
    virtual std::optional<Engine::Vector2> NextNoteTapPoint() = 0;
};

class Hooks {
public:
    static Hooks& Get() {
        static Hooks hooks;
        return hooks;
    }

    [[nodiscard]] Engine::Subscription Observe(IObserver& observer) {
        return Add(_observers, &observer);
    }
    // Offered while the window is shown; drop the token when it hides. The last
    // offer is the one in use.
    [[nodiscard]] Engine::Subscription OfferChoice(IChoiceInput& input) {
        return Add(_choices, &input);
    }
    [[nodiscard]] Engine::Subscription OfferName(INameInput& input) { return Add(_names, &input); }
    [[nodiscard]] Engine::Subscription OfferTap(ITapInput& input) { return Add(_taps, &input); }
    [[nodiscard]] Engine::Subscription OfferCustomization(ICustomizationInput& input) {
        return Add(_customizations, &input);
    }
    [[nodiscard]] Engine::Subscription OfferRhythm(IRhythmInput& input) {
        return Add(_rhythms, &input);
    }

    IChoiceInput* Choice() const { return _choices.empty() ? nullptr : _choices.back(); }
    INameInput* Name() const { return _names.empty() ? nullptr : _names.back(); }
    ITapInput* Tap() const { return _taps.empty() ? nullptr : _taps.back(); }
    ICustomizationInput* Customization() const {
        return _customizations.empty() ? nullptr : _customizations.back();
    }
    IRhythmInput* Rhythm() const { return _rhythms.empty() ? nullptr : _rhythms.back(); }

    // Set by a headless player that draws nothing and waits for nobody: what only
    // paces the eye (typing word by word, the delay before a tap counts) is done
    // at once. What the game shows and reports in the end stays the same. Off in
    // the shipped game.
    void SetFastForward(bool fastForward) { _fastForward = fastForward; }
    bool FastForward() const { return _fastForward; }

    void Node(const std::string& story, const std::string& scene, const std::string& node,
              const std::string& action) {
        Each([&](IObserver& o) { o.Node(story, scene, node, action); });
    }
    void Phrase(const std::string& speaker, const std::string& name, const std::string& text) {
        Each([&](IObserver& o) { o.Phrase(speaker, name, text); });
    }
    void Question(const std::vector<AnswerInfo>& answers) {
        Each([&](IObserver& o) { o.Question(answers); });
    }
    void Analytics(const std::string& service, const std::string& name,
                   const Engine::JsonValue& params) {
        if (!_observers.empty()) {
            Each([&](IObserver& o) { o.Analytics(service, name, params); });
        }
    }
    void Answer(int index, int cost, bool accepted) {
        Each([&](IObserver& o) { o.Answer(index, cost, accepted); });
    }
    void Narration(const std::string& text, const std::string& position) {
        Each([&](IObserver& o) { o.Narration(text, position); });
    }
    void EpisodeEnded() {
        Each([](IObserver& o) { o.EpisodeEnded(); });
    }
    void Fade(const std::string& type, const std::string& color, float seconds) {
        Each([&](IObserver& o) { o.Fade(type, color, seconds); });
    }
    void NameEntered(const std::string& name) {
        Each([&](IObserver& o) { o.NameEntered(name); });
    }
    void Link(const std::string& url) {
        Each([&](IObserver& o) { o.Link(url); });
    }
    void ThankYou(int bounty) {
        Each([&](IObserver& o) { o.ThankYou(bounty); });
    }
    void Notification(bool scheduled, int id, double delay) {
        Each([&](IObserver& o) { o.Notification(scheduled, id, delay); });
    }
    void LinkFollowed(const std::string& node, int index, const std::string& target) {
        if (!_observers.empty()) {
            Each([&](IObserver& o) { o.LinkFollowed(node, index, target); });
        }
    }
    void Customization(const std::string& mode,
                       const std::vector<std::pair<std::string, int>>& items) {
        Each([&](IObserver& o) { o.Customization(mode, items); });
    }
    void Look(const std::string& character, const std::string& part, const std::string& item,
              int cost) {
        Each([&](IObserver& o) { o.Look(character, part, item, cost); });
    }
    void Minigame(int hits, int notes, int result) {
        Each([&](IObserver& o) { o.Minigame(hits, notes, result); });
    }

    // The save file's writer counts each write that has landed on disk, from its
    // own thread: a headless player compares the count at the end of a frame
    // instead of looking at the file. In the shipped game it is one increment a
    // save that nobody reads.
    void SaveWritten() { _savesWritten.fetch_add(1, std::memory_order_release); }
    std::uint64_t SavesWritten() const { return _savesWritten.load(std::memory_order_acquire); }

private:
    Hooks() = default;

    template <class T>
    Engine::Subscription Add(std::vector<T*>& list, T* item) {
        list.push_back(item);
        return Engine::Subscription([&list, item] {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (*it == item) {
                    list.erase(it);
                    return;
                }
            }
        });
    }
    void Each(const std::function<void(IObserver&)>& call) {
        // A copy: an observer may stop observing while it is told.
        auto observers = _observers;
        for (auto* o : observers) {
            call(*o);
        }
    }

    std::vector<IObserver*> _observers;
    std::vector<IChoiceInput*> _choices;
    std::vector<INameInput*> _names;
    std::vector<ITapInput*> _taps;
    bool _fastForward = false;
    std::vector<ICustomizationInput*> _customizations;
    std::vector<IRhythmInput*> _rhythms;
    std::atomic<std::uint64_t> _savesWritten{0};
};

}  // namespace Stories::Play
