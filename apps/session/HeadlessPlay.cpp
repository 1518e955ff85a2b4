#include "apps/session/HeadlessPlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "apps/session/WindowWatch.h"
#include "framework/common/PlayHooks.h"
#include "framework/startup/Services.h"
#include "framework/startup/boot/Reloader.h"
#include "platform/audio/AudioCapture.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Display.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Resources.h"
#include "ui/framework/IUIService.h"
#include "ui/viewmodels/TermsOfUseScreenModel.h"

namespace Stories::Session {

const char* ToString(EndReason reason) {
    switch (reason) {
        case EndReason::Script:
            return "script";
        case EndReason::Episode:
            return "episode";
        case EndReason::Stuck:
            return "stuck";
        case EndReason::Frames:
            return "frames";
        case EndReason::Startup:
            return "startup";
    }
    return "script";
}

namespace {

constexpr double kReferenceWidth = 1080;
constexpr double kReferenceHeight = 1920;
// The auto-player taps when nothing has happened for this long and nothing
// told it where a tap is awaited: a wait it cannot see is most often a tap.
constexpr double kAutoTapAfterSeconds = 1.0;
// A drag of the customization carousel moves the pointer this far each frame
// (reference pixels), as a quick swipe of a finger does.
constexpr double kDragPixelsPerFrame = 40;
// The auto-player's drag to the next item when the centred one cannot be paid.
constexpr double kAutoDragPixels = -300;
// A script's `tap` waits this long for the game to say where it waits for one.
constexpr double kScriptTapAfterSeconds = 3.0;

// One field of a transcript line: its JSON and its plain text (what `until`
// compares with: a string without quotes, a number or true/false as written).
struct Field {
    std::string key;
    std::string json;
    std::string plain;
};

Field Str(std::string key, const std::string& value) {
    std::string json;
    Engine::JsonWriter::AppendQuoted(json, value);
    return {std::move(key), std::move(json), value};
}
Field Int(std::string key, std::int64_t value) {
    auto text = std::to_string(value);
    return {std::move(key), text, text};
}
Field Bool(std::string key, bool value) {
    std::string text = value ? "true" : "false";
    return {std::move(key), text, text};
}
// Seconds as a JSON number, to the millisecond (0.75, not 0.75000000298).
Field Seconds(std::string key, float seconds) {
    Engine::JsonWriter json;
    json.Double(std::round(static_cast<double>(seconds) * 1000) / 1000);
    auto text = json.Take();
    return {std::move(key), text, text};
}
Field Raw(std::string key, std::string json) {
    auto plain = json;
    return {std::move(key), std::move(json), std::move(plain)};
}

// The transcript: one JSON object a line, each with the frame, the game time
// and the event.
class Transcript {
public:
    using Listener = std::function<void(const std::string&, const std::vector<Field>&)>;

    Transcript(std::ostream& out, const Engine::World& world) : _out(out), _world(world) {}

    void Emit(const std::string& event, const std::vector<Field>& fields) {
        Engine::JsonWriter json;
        json.BeginObject();
        json.Key("frame").Int(static_cast<std::int64_t>(_world.GetTime().frameCount));
        json.Key("time").Double(Rounded(_world.GetTime().time));
        json.Key("event").String(event);
        for (const auto& f : fields) {
            json.Key(f.key).Raw(f.json);
        }
        json.EndObject();
        _out << json.Text() << '\n';
        ++_count;
        if (_listener) {
            _listener(event, fields);
        }
    }
    void SetListener(Listener listener) { _listener = std::move(listener); }
    std::uint64_t Count() const { return _count; }
    void Flush() { _out.flush(); }

private:
    // Game time is a sum of frame lengths; a millionth of a second is finer
    // than any frame, and the rounding keeps 1/60 steps from printing as
    // 0.30000000000000004.
    static double Rounded(double t) { return std::round(t * 1e6) / 1e6; }

    std::ostream& _out;
    const Engine::World& _world;
    Listener _listener;
    std::uint64_t _count = 0;
};

// Turns what the game reports through the play hooks into transcript lines.
class HookObserver final : public Play::IObserver {
public:
    explicit HookObserver(Transcript& transcript) : _t(transcript) {}

    void Node(const std::string& story, const std::string& scene, const std::string& node,
              const std::string& action) override {
        _t.Emit("node", {Str("story", story), Str("scene", scene), Str("node", node),
                         Str("action", action)});
    }
    void Link(const std::string& url) override { _t.Emit("link", {Str("url", url)}); }
    void Phrase(const std::string& speaker, const std::string& name,
                const std::string& text) override {
        _t.Emit("phrase", {Str("speaker", speaker), Str("name", name), Str("text", text)});
    }
    void Question(const std::vector<Play::AnswerInfo>& answers) override {
        Engine::JsonWriter json;
        json.BeginArray();
        for (const auto& a : answers) {
            json.BeginObject().Key("text").String(a.text).Key("cost").Int(a.cost).EndObject();
        }
        json.EndArray();
        _t.Emit("question", {Raw("answers", json.Take())});
    }
    void Analytics(const std::string& service, const std::string& name,
                   const Engine::JsonValue& params) override {
        _t.Emit("analytics",
                {Str("service", service), Str("name", name), Raw("params", params.ToJson())});
    }
    void Answer(int index, int cost, bool accepted) override {
        _t.Emit("answer", {Int("index", index), Int("cost", cost), Bool("accepted", accepted)});
    }
    void Narration(const std::string& text, const std::string& position) override {
        _t.Emit("narration", {Str("text", text), Str("position", position)});
    }
    void EpisodeEnded() override { episodeEnded = true; }
    void ThankYou(int bounty) override { _t.Emit("thank_you", {Int("bounty", bounty)}); }
    void Fade(const std::string& type, const std::string& color, float seconds) override {
        _t.Emit("fade", {Str("type", type), Str("color", color), Seconds("seconds", seconds)});
    }
    void NameEntered(const std::string& name) override { _t.Emit("name", {Str("name", name)}); }
    void Notification(bool scheduled, int id, double delay) override {
        _t.Emit("notification", {Str("action", scheduled ? "scheduled" : "cancelled"),
                                 Int("id", id), Seconds("delay", static_cast<float>(delay))});
    }
    void LinkFollowed(const std::string& node, int index, const std::string& target) override {
        _t.Emit("follow", {Str("node", node), Int("link", index), Str("to", target)});
    }
    void Customization(const std::string& mode,
                       const std::vector<std::pair<std::string, int>>& items) override {
        Engine::JsonWriter json;
        json.BeginArray();
        for (const auto& [id, cost] : items) {
            json.BeginObject().Key("id").String(id).Key("cost").Int(cost).EndObject();
        }
        json.EndArray();
        _t.Emit("customization", {Str("mode", mode), Raw("items", json.Take())});
    }
    void Look(const std::string& character, const std::string& part, const std::string& item,
              int cost) override {
        _t.Emit("look", {Str("character", character), Str("part", part), Str("item", item),
                         Int("cost", cost)});
    }
    void Minigame(int hits, int notes, int result) override {
        _t.Emit("minigame", {Int("hits", hits), Int("notes", notes), Int("result", result)});
    }

    bool episodeEnded = false;

private:
    Transcript& _t;
};

// Errors logged from any thread (the save file's writer logs from its own),
// reported in the transcript by the main thread at the end of each frame.
class ErrorCollector {
public:
    ErrorCollector() {
        _listening = Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
            if (level != Engine::LogLevel::Error && level != Engine::LogLevel::Exception) {
                return;
            }
            std::lock_guard lock(_mutex);
            _pending.push_back(text);
        });
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(_mutex);
        return std::exchange(_pending, {});
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _pending;
    Engine::Subscription _listening;
};

class Run {
public:
    Run(const PlayOptions& o, std::ostream& out)
        : _o(o),
          _world(MakeClock(o.step, _clock)),
          _transcript(out, _world),
          _hooks(_transcript),
          _random(o.seed),
          _notesRandom(o.seed ^ 0x9E3779B97F4A7C15ull) {}

    PlayResult Go() {
        _observing = Play::Hooks::Get().Observe(_hooks);
        // Played by itself with nothing drawn: nobody watches the time pass.
        _fastForward = !_o.script && !_o.draw;
        Play::Hooks::Get().SetFastForward(_fastForward);
        _transcript.SetListener([this](const std::string& event, const std::vector<Field>& fields) {
            _lastChange = _world.GetTime().time;
            if (event == "node") {
                EnteredNode(fields);
            } else if (event == "question") {
                _question = {};
            } else if (event == "answer") {
                AnswerSeen(fields);
            }
            Matched(event, fields);
        });
        if (!_o.audioOut.empty()) {
            _recording = &Engine::RecordToWav(_world, _o.audioOut);
        }
        if (_o.draw) {
            _display = std::make_unique<Engine::HeadlessDisplay>(_world, _o.width, _o.height);
        } else {
            // Nothing draws: a picture's pixels are decoded only if something reads them.
            Engine::ResourceCache::Of(_world).SetPicturesOnDemand(true);
        }
        // The first scene as the game's: the cameras, the UI root and the event
        // system, then the entry that starts the game.
        _uiRoot = Engine::CreateUIRoot(_world);
        auto& events = Engine::CreateEventSystem(_world);
        // Nothing draws: hovering a still pointer would change only how things look.
        events.SetFollowsStillPointer(_o.draw);
        Startup::BootOptions boot;
        boot.lang = _o.lang;
        boot.storyScheme = _o.scheme;
        boot.story = _o.story;
        boot.notification = _o.notification;
        boot.onUIReady = [this](Startup::Services& services) {
            _services = &services;
            AttachToUI();
        };
        // Start-up hands the game to the start-game scenario (the home window);
        // the run watches the logic from then on.
        boot.onDone = [this](Startup::Services& services) {
            _services = &services;
            if (!_o.startNode.empty()) {
                auto& logic = services.Logic();
                logic.Commands().ChangeNode(logic.Query().GetCurrentStory(), _o.startNode);
            }
            AttachToLogic();
        };
        Startup::Entry::Place(_world, std::move(boot));
        if (auto* reloader = Startup::Reloader::Instance()) {
            _startFailed = reloader->Failed().Subscribe(
                [this](const std::string&, const std::string&) { _startupFailed = true; });
            _startupFailed = !reloader->Failure().empty();
        }

        std::optional<EndReason> end;
        while (!end) {
            if (_o.maxFrames > 0 &&
                static_cast<std::int64_t>(_world.GetTime().frameCount) >= _o.maxFrames) {
                end = EndReason::Frames;
                break;
            }
            if (_o.nodeShot) {
                DriveShot();
            } else if (_o.script) {
                if (!DriveScript()) {
                    end = EndReason::Script;
                    break;
                }
            } else {
                DriveAuto();
            }
            PaceNextFrame();
            _world.Frame();
            AfterFrame();
            if (_o.nodeShot && (_shotTaken || _shotFailed)) {
                end = EndReason::Script;
            } else if (_startupFailed) {
                end = EndReason::Startup;
            } else if (EpisodeEndsTheRun()) {
                end = EndReason::Episode;
            } else if (_world.GetTime().time - _lastChange >= kStuckSeconds) {
                end = EndReason::Stuck;
            } else if (_world.QuitRequested()) {
                end = EndReason::Script;
            }
        }
        Leave();
        Play::Hooks::Get().SetFastForward(false);
        _transcript.Emit("end", {Str("reason", ToString(*end))});
        _transcript.Flush();

        PlayResult result;
        result.reason = *end;
        result.errors = _errorCount;
        result.shotTaken = _shotTaken;
        const bool ended = *end == EndReason::Script || *end == EndReason::Episode;
        result.exitCode = ended && _errorCount == 0 ? kExitPlayed : kExitFailed;
        return result;
    }

private:
    static std::unique_ptr<Engine::Clock> MakeClock(double step, Engine::FixedStepClock*& clock) {
        auto made = std::make_unique<Engine::FixedStepClock>(step);
        clock = made.get();
        return made;
    }

    // The next frame's length: the coarse step when the run may take it and
    // nothing that plays follows the frames one by one.
    void PaceNextFrame() {
        if (_o.coarseStep <= 0) {
            return;
        }
        const auto& hooks = Play::Hooks::Get();
        const bool fine =
            !_fastForward || hooks.Rhythm() || hooks.Customization() || _drag || _recording;
        _clock->SetStep(fine ? _o.step : _o.coarseStep);
    }

    // The end of the story ends a run by itself, and a scripted run with
    // nothing left but waiting for more of the story (`until` lines); a script
    // with more to do goes on past the end (the thank-you screen, back home)
    // and ends with its last line.
    bool EpisodeEndsTheRun() {
        if (!_hooks.episodeEnded || _episodeSeen) {
            return false;
        }
        _episodeSeen = true;
        if (!_o.script) {
            return true;
        }
        for (std::size_t i = _next; i < _o.script->size(); ++i) {
            const auto kind = (*_o.script)[i].kind;
            if (kind != ScriptStep::Kind::Until && kind != ScriptStep::Kind::Auto) {
                return false;
            }
        }
        return true;
    }

    // What start-up has put in the container: its windows and the saved
    // progress are watched from the moment they exist.
    void AttachToUI() {
        if (_services && _services->HasUI() && !_windows) {
            auto& ui = _services->UI();
            _shown = ui.AddViewShown(
                [this](const Vesk::UI::UIDisplayableData& data, Vesk::UI::UIViewType) {
                    _windowsShown.insert(data.ViewModelId.Name());
                    _transcript.Emit("window",
                                     {Str("window", data.ViewModelId.Name()), Bool("shown", true)});
                });
            // The node handler lets go of every bubble window as a node ends, shown
            // or not: only a window that was shown is reported hidden.
            _hidden = ui.AddViewHidden([this](const Vesk::UI::TypeId& id) {
                if (_windowsShown.erase(id.Name()) > 0) {
                    _transcript.Emit("window", {Str("window", id.Name()), Bool("shown", false)});
                }
            });
            // After the window lines: a phrase comes after its window's showing.
            _windows = std::make_unique<WindowWatch>(ui, _world);
        }
    }

    void AttachToLogic() {
        if (_services && _services->HasLogic()) {
            auto& logic = _services->Logic();
            _balance = logic.Data().Resources.SubscribeChanges(
                [this](const std::shared_ptr<Logic::ResourceMap>& balance) {
                    Engine::JsonWriter json;
                    json.BeginObject();
                    if (balance) {
                        for (const auto& [id, amount] : *balance) {
                            json.Key(id.Value()).Int(amount);
                        }
                    }
                    json.EndObject();
                    _transcript.Emit("balance", {Raw("resources", json.Take())});
                });
            // The saver's writer counts the writes that land; the ones before
            // now are not this run's news.
            _savesSeen = Play::Hooks::Get().SavesWritten();
            _watchingSaves = true;
        }
    }

    void AfterFrame() {
        for (auto& message : _errors.Take()) {
            ++_errorCount;
            _transcript.Emit("error", {Str("message", message)});
        }
        if (_watchingSaves) {
            // One line for what landed since the last frame's end, as a look at
            // the file's time would see it.
            const std::uint64_t saves = Play::Hooks::Get().SavesWritten();
            if (saves != _savesSeen) {
                _savesSeen = saves;
                _transcript.Emit("save", {});
            }
        }
        if (_releaseNext) {
            _releaseNext = false;
            _world.Input().PointerReleased(_releaseAt);
            // The next frame takes the release: what the tap did shows after it.
            _settling = true;
        } else {
            _settling = false;
        }
    }

    // The screen the pointer lands on: the drawn picture's, or the reference
    // resolution when nothing is drawn.
    Engine::Vector2 ToPixels(double x, double y) const {
        const Engine::Vector2 screen = Engine::Screen::Size(_world);
        return {static_cast<float>(x * screen.x / kReferenceWidth),
                static_cast<float>(screen.y - y * screen.y / kReferenceHeight)};
    }

    // A press this frame, its release the next: a tap as a finger makes it.
    void TapAt(double x, double y) {
        auto p = ToPixels(x, y);
        _world.Input().PointerMoved(p);
        _world.Input().PointerPressed(p);
        _releaseNext = true;
        _releaseAt = p;
        _lastChange = _world.GetTime().time;
    }

    // A drag as a finger makes it: pressed at `from`, moved `dx` reference pixels
    // over several frames, released in the frame after the last move.
    struct DragPlan {
        Engine::Vector2 from;
        double dx = 0;
        int frames = 1;
        int done = -1;  // -1: not pressed yet
    };

    void StartDrag(Engine::Vector2 from, double dx) {
        DragPlan plan;
        plan.from = from;
        plan.dx = dx;
        plan.frames = std::max(2, static_cast<int>(std::ceil(std::abs(dx) / kDragPixelsPerFrame)));
        _drag = plan;
    }

    void FeedDrag() {
        auto& plan = *_drag;
        const auto at = [&](int step) {
            const double x = plan.from.x + plan.dx * step / plan.frames;
            return ToPixels(std::clamp(x, 0.0, kReferenceWidth), plan.from.y);
        };
        if (plan.done < 0) {
            const auto p = at(0);
            _world.Input().PointerMoved(p);
            _world.Input().PointerPressed(p);
        } else if (plan.done < plan.frames) {
            _world.Input().PointerMoved(at(plan.done + 1));
        } else {
            _world.Input().PointerReleased(at(plan.frames));
            _drag.reset();
            return;
        }
        ++plan.done;
    }
    // The game says where it waits for a tap (or shows the terms).
    bool TapAwaited() const { return TermsShown() || Play::Hooks::Get().Tap(); }

    void TapWhereAwaited() {
        if (TermsShown()) {
            AcceptTerms();
            return;
        }
        std::optional<Engine::Vector2> point;
        if (auto* tap = Play::Hooks::Get().Tap()) {
            point = tap->TapPoint();
        }
        if (point) {
            TapAt(point->x, point->y);
        } else {
            TapAt(kReferenceWidth / 2, kReferenceHeight / 2);
        }
    }

    // Feeds the current script line's input for the coming frame. False when the
    // script has ended.
    bool DriveScript() {
        const auto& steps = *_o.script;
        while (_next < steps.size()) {
            const ScriptStep& step = steps[_next];
            if (_releaseNext || _settling) {
                return true;  // a tap is under way: its release comes first
            }
            if (_drag) {
                FeedDrag();
                return true;  // a drag is under way: the next line waits for its end
            }
            switch (step.kind) {
                case ScriptStep::Kind::Drag: {
                    auto* carousel = Play::Hooks::Get().Customization();
                    if (!carousel || !carousel->Settled() || !carousel->DragPoint()) {
                        return true;  // until the screen is shown and its carousel rests
                    }
                    ++_next;
                    StartDrag(*carousel->DragPoint(), step.x);
                    FeedDrag();
                    return true;
                }
                case ScriptStep::Kind::Choose: {
                    auto* carousel = Play::Hooks::Get().Customization();
                    if (!carousel || !carousel->Settled()) {
                        return true;  // until the screen is shown and its carousel rests
                    }
                    ++_next;
                    _lastChange = _world.GetTime().time;
                    if (!carousel->Choose()) {
                        const auto centred = carousel->Centred();
                        Engine::Log::Error("script line " + std::to_string(step.line) +
                                           ": choose, but " +
                                           (centred ? "the centred item " + centred->first + " (" +
                                                          std::to_string(centred->second) +
                                                          " crystals) was not taken"
                                                    : std::string("no item is selected")));
                        continue;
                    }
                    return true;
                }
                case ScriptStep::Kind::Tap:
                    if (!TapAwaited()) {
                        // Not yet: the text is still typed, or the object not yet
                        // there. What never says it waits for a tap (a tap on the
                        // stage) gets one in the middle after a few quiet seconds.
                        if (!_tapWaitSince) {
                            _tapWaitSince = _world.GetTime().time;
                        }
                        const double now = _world.GetTime().time;
                        if (now - std::max(*_tapWaitSince, _lastChange) < kScriptTapAfterSeconds) {
                            return true;
                        }
                    }
                    _tapWaitSince.reset();
                    TapWhereAwaited();
                    ++_next;
                    return true;
                case ScriptStep::Kind::TapAt:
                    TapAt(step.x, step.y);
                    ++_next;
                    return true;
                case ScriptStep::Kind::Back:
                    _world.Input().BackPressed();
                    _lastChange = _world.GetTime().time;
                    ++_next;
                    return true;
                case ScriptStep::Kind::Answer: {
                    auto* choice = Play::Hooks::Get().Choice();
                    if (!choice) {
                        // A customization screen's options: 1 its "Choose", 2 its "Back".
                        if (auto* carousel = Play::Hooks::Get().Customization()) {
                            if (!carousel->Settled()) {
                                return true;
                            }
                            ++_next;
                            _lastChange = _world.GetTime().time;
                            const bool taken = step.index == 2
                                                   ? carousel->Back()
                                                   : step.index == 1 && carousel->Choose();
                            if (!taken) {
                                Engine::Log::Error(
                                    "script line " + std::to_string(step.line) + ": answer " +
                                    std::to_string(step.index) +
                                    ", but the customization screen did not take it");
                                continue;
                            }
                            return true;
                        }
                        return true;  // until a question is shown
                    }
                    if (!choice->Ready()) {
                        return true;  // until the question takes answers
                    }
                    const auto answers = choice->Answers();
                    ++_next;
                    _lastChange = _world.GetTime().time;
                    if (step.index > static_cast<int>(answers.size())) {
                        Engine::Log::Error("script line " + std::to_string(step.line) +
                                           ": answer " + std::to_string(step.index) +
                                           ", but the question shows " +
                                           std::to_string(answers.size()) + " answers");
                        continue;
                    }
                    choice->Choose(step.index);
                    return true;
                }
                case ScriptStep::Kind::Name: {
                    auto* name = Play::Hooks::Get().Name();
                    if (!name) {
                        return true;  // until the name window is shown
                    }
                    // The step is over before the name is taken, so that an `until`
                    // after it sees the lines the name gives (its `name` line first).
                    ++_next;
                    name->Enter(step.text);
                    _lastChange = _world.GetTime().time;
                    continue;
                }
                case ScriptStep::Kind::Wait:
                    if (!_waitUntil) {
                        _waitUntil = _world.GetTime().time + step.seconds;
                    }
                    // A wait the script asks for is no sign of a stuck game.
                    _lastChange = _world.GetTime().time;
                    if (_world.GetTime().time + 1e-9 >= *_waitUntil) {
                        _waitUntil.reset();
                        ++_next;
                        continue;
                    }
                    return true;
                case ScriptStep::Kind::Until:
                    // Met by a line since the step before it ended.
                    if (_untilMet) {
                        _untilMet = false;
                        ++_next;
                        continue;
                    }
                    return true;
                case ScriptStep::Kind::Auto:
                    // As until, playing by itself meanwhile.
                    if (_untilMet) {
                        _untilMet = false;
                        ++_next;
                        continue;
                    }
                    DriveAuto();
                    return true;
                case ScriptStep::Kind::Shot:
                    Shot(step.text);
                    ++_next;
                    continue;
                case ScriptStep::Kind::Quit:
                    ++_next;
                    _quitByScript = true;
                    return false;
                case ScriptStep::Kind::Pause:
                    // As the phone sends the game to the background and back. The
                    // step is over first, so that an `until` after it sees the lines
                    // the pause gives (the notifications, the pause screen).
                    ++_next;
                    _lastChange = _world.GetTime().time;
                    _world.SetPaused(step.on);
                    return true;
                case ScriptStep::Kind::Focus:
                    ++_next;
                    _lastChange = _world.GetTime().time;
                    _world.SetFocused(step.on);
                    return true;
                case ScriptStep::Kind::Hit:
                case ScriptStep::Kind::Miss:
                    if (PlayNotes(step)) {
                        return true;
                    }
                    ++_next;
                    continue;
            }
        }
        return false;
    }

    // `hit N` and `miss N`: the next N notes of the rhythm game, tapped each as
    // it crosses the click area or let fall past it. Waits for a run to play;
    // false once the notes are settled or the run has ended.
    bool PlayNotes(const ScriptStep& step) {
        auto* rhythm = Play::Hooks::Get().Rhythm();
        if (!_notesUntil) {
            if (!rhythm) {
                return true;  // until a run plays
            }
            _notesUntil = std::min(rhythm->NotesSettled() + step.index, rhythm->NotesInRun());
        }
        if (!rhythm || rhythm->NotesSettled() >= *_notesUntil) {
            _notesUntil.reset();
            return false;
        }
        // The notes falling are the game going on.
        _lastChange = _world.GetTime().time;
        if (step.kind == ScriptStep::Kind::Hit) {
            if (auto point = rhythm->NextNoteTapPoint()) {
                TapAt(point->x, point->y);
            }
        }
        return true;
    }

    // The auto-player's run of the rhythm game: each note hit or missed by the
    // seed, four in five hit; or, when the steering asks for the minigame's link
    // of result r (its pick r + 1), every note for the best result, none for the
    // lowest, two in three for the one between.
    void PlayNotesByItself(Play::IRhythmInput& rhythm) {
        if (_pickPending) {
            _pickPending = false;
            _rhythmResult = _o.picks.at(_node) - 1;
        }
        const int settled = rhythm.NotesSettled();
        if (settled != _autoNote) {
            _autoNote = settled;
            if (_rhythmResult == 2) {
                _autoHits = true;
            } else if (_rhythmResult == 1) {
                _autoHits = settled % 3 != 0;
            } else if (_rhythmResult == 0) {
                _autoHits = false;
            } else {
                _autoHits = std::bernoulli_distribution(0.8)(_notesRandom);
            }
        }
        _lastChange = _world.GetTime().time;
        if (_autoHits) {
            if (auto point = rhythm.NextNoteTapPoint()) {
                TapAt(point->x, point->y);
            }
        }
    }

    // An `until` line waits for a transcript line of its event (and field).
    void Matched(const std::string& event, const std::vector<Field>& fields) {
        if (!_o.script || _next >= _o.script->size()) {
            return;
        }
        const ScriptStep& step = (*_o.script)[_next];
        const bool waits =
            step.kind == ScriptStep::Kind::Until || step.kind == ScriptStep::Kind::Auto;
        if (!waits || step.text != event) {
            return;
        }
        if (!step.key) {
            _untilMet = true;
            return;
        }
        for (const auto& f : fields) {
            if (f.key == *step.key && f.plain == step.value) {
                _untilMet = true;
                return;
            }
        }
    }

    void Shot(const std::string& name) {
        if (!_display) {
            Engine::Log::Error("No screenshot " + name + ": the run draws nothing (--no-draw)");
            return;
        }
        std::filesystem::path file = _o.screenshots / name;
        if (file.extension() != ".png") {
            file += ".png";
        }
        std::string error;
        if (!_display->SavePng(file, &error)) {
            Engine::Log::Error("Cannot write the screenshot " + file.string() + ": " + error);
        }
    }

    // Plays by itself: answers what is asked, types the proposed name, taps
    // where a tap is awaited; and when nothing tells it what the game waits
    // for, a tap after a quiet second.
    void DriveAuto() {
        if (_releaseNext || _settling) {
            return;
        }
        const double now = _world.GetTime().time;
        if (AcceptTermsIfAsked(now)) {
            return;
        }
        if (_drag) {
            FeedDrag();
            return;
        }
        if (auto* carousel = Play::Hooks::Get().Customization()) {
            // The centred item when the balance pays for it, else the next one.
            if (now - _lastAutoInput >= kAutoTapAfterSeconds / 2 && carousel->Settled()) {
                _lastAutoInput = now;
                // Steered to the back link (option 2) when the screen offers one.
                if (auto planned = PlannedPick(carousel->CanBack() ? 2 : 1); planned == 2) {
                    if (carousel->Back()) {
                        _lastChange = now;
                    }
                } else if (carousel->CanChoose()) {
                    if (carousel->Choose()) {
                        _lastChange = now;
                    }
                } else if (auto point = carousel->DragPoint()) {
                    StartDrag(*point, kAutoDragPixels);
                    FeedDrag();
                }
            }
            return;
        }
        // A player's pause between two inputs; none when nobody watches.
        const double pause = _fastForward ? 0.0 : kAutoTapAfterSeconds / 2;
        if (auto* choice = Play::Hooks::Get().Choice()) {
            if (now - _lastAutoInput < pause || !choice->Ready()) {
                return;
            }
            if (_question.answered) {
                return;  // the question took an answer: the node moves on by itself
            }
            const auto answers = choice->Answers();
            std::vector<int> affordable;
            for (std::size_t i = 0; i < answers.size(); ++i) {
                const int index = static_cast<int>(i) + 1;
                if (answers[i].affordable && _question.refused.count(index) == 0) {
                    affordable.push_back(index);
                }
            }
            if (auto planned = PlannedPick(answers.size())) {
                choice->Choose(*planned);
                _lastAutoInput = now;
                _lastChange = now;
                return;
            }
            if (!affordable.empty()) {
                std::uniform_int_distribution<std::size_t> pick(0, affordable.size() - 1);
                choice->Choose(affordable[pick(_random)]);
                _lastAutoInput = now;
                _lastChange = now;
                return;
            }
            // No answer left that the balance pays for (or that was not refused):
            // nothing the auto-player does changes the game any more, and the run
            // ends stuck once the game has stood still long enough.
        }
        if (auto* name = Play::Hooks::Get().Name()) {
            if (now - _lastAutoInput >= pause) {
                name->Enter(name->PredefinedName());
                _lastAutoInput = now;
                _lastChange = now;
            }
            return;
        }
        if (auto* rhythm = Play::Hooks::Get().Rhythm()) {
            PlayNotesByItself(*rhythm);
            return;
        }
        _autoNote = -1;
        if (_holding) {
            // A link that waits is to be taken here: no tap moves the node on.
            return;
        }
        if (auto* tap = Play::Hooks::Get().Tap()) {
            if (now - _lastAutoInput >= pause) {
                // The player's own taps are not a change of the game: a tap the
                // game never takes must not keep a stuck run alive.
                const double lastChange = _lastChange;
                auto point = tap->TapPoint();
                TapAt(point ? point->x : kReferenceWidth / 2,
                      point ? point->y : kReferenceHeight / 2);
                _lastChange = lastChange;
                _lastAutoInput = now;
            }
            return;
        }
        if (now - _lastChange >= kAutoTapAfterSeconds &&
            now - _lastAutoInput >= kAutoTapAfterSeconds) {
            // Not a change of the game: a tap that nothing takes must not keep
            // a stuck run alive.
            const double lastChange = _lastChange;
            TapAt(kReferenceWidth / 2, kReferenceHeight / 2);
            _lastChange = lastChange;
            _lastAutoInput = now;
        }
    }

    // A node was entered: its first visit takes the steering's answer and hold.
    void EnteredNode(const std::vector<Field>& fields) {
        std::string node;
        for (const auto& f : fields) {
            if (f.key == "node") {
                node = f.plain;
            }
        }
        if (_o.nodeShot && _shotEntered && !_shotTaken && node != _o.nodeShot->node) {
            // Moving on before the picture was due: the picture still shows the
            // node's last frame.
            TakeNodeShot();
        }
        _node = node;
        _question = {};
        const bool first = _visited.insert(node).second;
        _holding = first && _o.holds.count(node) > 0;
        _pickPending = first && _o.picks.count(node) > 0;
        _rhythmResult = -1;
        if (_o.nodeShot && node == _o.nodeShot->node && !_shotEntered) {
            _shotEntered = true;
            _shotDue = _world.GetTime().time + _o.nodeShot->seconds;
        }
    }

    // What the question shown took: an accepted answer ends the auto-player's
    // answering there, a refused one is not given again, so that a refusal the
    // balance did not foretell never repeats every frame.
    void AnswerSeen(const std::vector<Field>& fields) {
        int index = 0;
        bool accepted = false;
        for (const auto& f : fields) {
            if (f.key == "index") {
                index = std::atoi(f.plain.c_str());
            } else if (f.key == "accepted") {
                accepted = f.plain == "true";
            }
        }
        if (accepted) {
            _question.answered = true;
        } else {
            _question.refused.insert(index);
        }
    }

    // The steering's answer for the node's question, once: none when there is
    // none, or when the question does not show that many answers.
    std::optional<int> PlannedPick(std::size_t answers) {
        if (!_pickPending) {
            return std::nullopt;
        }
        _pickPending = false;
        const int index = _o.picks.at(_node);
        if (index < 1 || static_cast<std::size_t>(index) > answers) {
            Engine::Log::Warning("The planned answer " + std::to_string(index) + " at node " +
                                 _node + " is not among its " + std::to_string(answers) +
                                 " answers; the seed picks");
            return std::nullopt;
        }
        return index;
    }

    // A node's picture: the terms of a first start accepted, nothing else
    // touched, the picture when it is due.
    void DriveShot() {
        const double now = _world.GetTime().time;
        if (AcceptTermsIfAsked(now)) {
            return;
        }
        // Play on the home window starts the story at the node; nothing else
        // that waits for a tap at a place is tapped before it.
        if (!_shotEntered && !_releaseNext && now - _lastAutoInput >= kAutoTapAfterSeconds / 2) {
            if (auto* tap = Play::Hooks::Get().Tap()) {
                if (auto point = tap->TapPoint()) {
                    TapAt(point->x, point->y);
                    _lastAutoInput = now;
                }
            }
        }
        if (_shotEntered && !_shotTaken && now + 1e-9 >= _shotDue) {
            TakeNodeShot();
        }
    }

    void TakeNodeShot() {
        _shotTaken = true;
        std::string error;
        if (!_display) {
            Engine::Log::Error("No picture of node " + _o.nodeShot->node +
                               ": the run draws nothing");
            _shotTaken = false;
        } else if (!_display->SavePng(_o.nodeShot->file, &error)) {
            Engine::Log::Error("Cannot write the picture " + _o.nodeShot->file.string() + ": " +
                               error);
            _shotTaken = false;
        }
        if (!_shotTaken) {
            _shotFailed = true;
        }
    }

    // The terms-of-use window of a first start: accepted as its button would,
    // half a second after it showed. True while it is shown.
    bool AcceptTermsIfAsked(double now) {
        if (!TermsShown()) {
            return false;
        }
        if (now - _lastAutoInput >= kAutoTapAfterSeconds / 2 &&
            now - _lastChange >= kAutoTapAfterSeconds / 2) {
            AcceptTerms();
            _lastAutoInput = now;
        }
        return true;
    }

    bool TermsShown() const {
        return _services && _services->HasUI() &&
               _services->UI().IsShown(Vesk::UI::TypeOf<UI::ViewModels::ITermsOfUseScreenModel>());
    }

    // As a tap on the terms window's accept button.
    void AcceptTerms() {
        if (auto terms = _services->UI().GetUIViewModel<UI::ViewModels::TermsOfUseScreenModel>()) {
            terms->Accept();
            _lastChange = _world.GetTime().time;
        }
    }

    // Leaves as the phone would: paused (progress written), then quitting.
    void Leave() {
        // Pausing writes the progress not yet on disk (the start-up's saver
        // listens), then quitting.
        _world.SetPaused(true);
        _world.NotifyQuitting();
        AfterFrame();
        if (_display && !_o.screenshots.empty() && !_quitByScript) {
            // The last picture of every run, for a look at where it ended.
            Shot("end");
            AfterFrame();
        }
        if (_recording) {
            _recording->Finish();
            Engine::Log::Debug("The sound of the run (" + std::to_string(_recording->Seconds()) +
                               " s) is in " + _recording->File().string());
        }
    }

    // The process's start-up, with the container it made, outlives the world it
    // serves: released last.
    struct ReleaseReloader {
        ReleaseReloader() { Startup::Reloader::Release(); }
        ~ReleaseReloader() { Startup::Reloader::Release(); }
    };

    const PlayOptions& _o;
    ReleaseReloader _release;
    Engine::FixedStepClock* _clock = nullptr;  // the world's
    Startup::Services* _services = nullptr;
    Engine::World _world;
    Transcript _transcript;
    HookObserver _hooks;
    ErrorCollector _errors;
    std::mt19937_64 _random;
    // The notes the auto-player hits draw from a generator of their own, so that
    // a song's notes do not change the answers the seed gives after it.
    std::mt19937_64 _notesRandom;
    Engine::Subscription _startFailed;
    bool _startupFailed = false;
    std::unique_ptr<Engine::HeadlessDisplay> _display;
    Engine::UIRoot _uiRoot;
    Engine::WavFileOutput* _recording = nullptr;
    Engine::Subscription _observing;
    Engine::Subscription _shown;
    Engine::Subscription _hidden;
    std::unique_ptr<WindowWatch> _windows;
    std::set<std::string> _windowsShown;
    Engine::Subscription _balance;
    bool _watchingSaves = false;
    std::uint64_t _savesSeen = 0;

    int _errorCount = 0;
    double _lastChange = 0;
    double _lastAutoInput = -1e9;
    bool _releaseNext = false;
    std::optional<DragPlan> _drag;
    bool _settling = false;
    Engine::Vector2 _releaseAt{};
    std::size_t _next = 0;
    std::optional<double> _waitUntil;
    bool _untilMet = false;
    bool _quitByScript = false;
    std::string _node;
    std::set<std::string> _visited;
    bool _holding = false;
    bool _pickPending = false;
    bool _shotEntered = false;
    bool _shotTaken = false;
    bool _shotFailed = false;
    double _shotDue = 0;
    bool _fastForward = false;
    // A script's `tap` waiting since this time for the game to offer a tap.
    std::optional<double> _tapWaitSince;
    std::optional<int> _notesUntil;  // `hit` / `miss`: the settled notes the line waits for
    int _autoNote = -1;              // the note the auto-player decided on
    int _rhythmResult = -1;          // the minigame result the steering asks for; -1 none
    bool _autoHits = false;
    bool _episodeSeen = false;
    // The answers given to the question shown (since its question line or the
    // node's entry).
    struct QuestionAnswers {
        bool answered = false;
        std::set<int> refused;
    };
    QuestionAnswers _question;
};

}  // namespace

PlayResult Play(const PlayOptions& options, std::ostream& transcript) {
    Run run(options, transcript);
    return run.Go();
}

}  // namespace Stories::Session
