#pragma once

// The guitar rhythm minigame on its stage. Notes fall from the spawner down
// lanes towards the click area in time with the music; the player taps each one
// while it is inside the click area. A missed note silences the guitar track
// until the next hit. The share of notes hit gives the result.
//
//   {"type": "GuitarMinigame", "startButton": {"ref": "UI/Info/Start"},
//    "restartButton": {...}, "endButton": {...}, "infoScreen": {...},
//    "playScreen": {...}, "endScreen": {...}, "board": {"ref": "Board"},
//    "clickArea": {"ref": "Board/ClickArea"},
//    "spawner": {"ref": "Spawner"}, "progressBar": {"ref": "UI/Play/Progress"},
//    "progressState": "Progress", "hitsLabel": {...},
//    "resultTitles": [{"ref": ".../Bad"}, {"ref": ".../Normal"}, {"ref": ".../Good"}]}
//   {"type": "GuitarClickArea", "topLine": {"ref": ...}, "downLine": {"ref": ...}}
//       (beside an Animator with the states "Enable" and "Disable")
//   {"type": "NoteSpawner", "note": "Stages/Guitar/Note", "container": {"ref": ...},
//    "spawnPoints": [{"ref": ...}, ...]}
//   {"type": "Note", "body": {"ref": "Body"}}          (beside an Animator with "Bubble")
//   {"type": "NoteBody", "positive": "Sprites/...", "negative": "Sprites/...",
//    "fire": {"ref": "Fire"}}                          (beside a SpriteRenderer and a
//                                                       circular Collider2D)
//
// Positions are the stage's (its root's frame, y upwards); a note falls straight
// down from the spawner, and its lane only moves its body sideways.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "minigames/Minigame.h"
#include "minigames/guitar/GuitarMinigameModel.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Text.h"

namespace Engine {
class ComponentRegistry;
class Template;
}  // namespace Engine

namespace Stories::Audio {
class AudioSpeaker;
class IAudioController;
}  // namespace Stories::Audio

namespace Stories::Minigames::Guitar {

// Where a note is against the click area.
class INotePositionChecker {
public:
    virtual ~INotePositionChecker() = default;
    // Within the half of the click area above its centre (the edge included).
    virtual bool CheckPointTopSegment(Engine::Vector2 point) const = 0;
    // Within the half below its centre (the edge excluded).
    virtual bool CheckPointDownSegment(Engine::Vector2 point) const = 0;
};

class GuitarClickArea final : public Engine::Component, public INotePositionChecker {
public:
    static constexpr const char* kEnable = "Enable";
    static constexpr const char* kDisable = "Disable";

    void SetLines(Engine::GameObject* topLine, Engine::GameObject* downLine);
    // Each segment's centre is the midpoint of its line and the area's own
    // position, its half-height the distance from there to the area's position.
    void Initialize();
    bool CheckPointTopSegment(Engine::Vector2 point) const override;
    bool CheckPointDownSegment(Engine::Vector2 point) const override;
    void Enable();
    void Disable();

    Engine::Vector2 Position() const;
    // Past this a note is lost.
    Engine::Vector2 LosingPoint() const;
    Engine::Vector2 TopCentre() const { return _topCentre; }
    Engine::Vector2 DownCentre() const { return _downCentre; }
    float TopHalfHeight() const { return _topHalfHeight; }
    float DownHalfHeight() const { return _downHalfHeight; }

private:
    void Play(const char* state);

    Engine::Handle<Engine::GameObject> _topLine;
    Engine::Handle<Engine::GameObject> _downLine;
    Engine::Vector2 _topCentre{};
    Engine::Vector2 _downCentre{};
    float _topHalfHeight = 0;
    float _downHalfHeight = 0;
};

// The part of a note the player taps: a circular tap area (its collider), the
// picture and the fire effect around it.
class NoteBody final : public Engine::Component, public Engine::IPointerDownHandler {
public:
    void SetImages(std::shared_ptr<Engine::Sprite> positive,
                   std::shared_ptr<Engine::Sprite> negative);
    void SetFire(Engine::GameObject* fire);
    // Puts the body at `position` (the stage's frame) with its tap action.
    void Initialize(Engine::Vector2 position, std::function<void()> clickAction);
    void SetPositive();
    void SetNegative();
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    // Whether a tap reaches it now.
    bool Tappable() const;
    Engine::Vector2 Position() const;

private:
    void Settle(const std::shared_ptr<Engine::Sprite>& image);

    std::shared_ptr<Engine::Sprite> _positive;
    std::shared_ptr<Engine::Sprite> _negative;
    Engine::Handle<Engine::GameObject> _fire;
    std::function<void()> _clickAction;
};

class Note final : public Engine::Component {
public:
    static constexpr const char* kBubble = "Bubble";

    void SetBody(NoteBody* body);
    NoteBody* Body() const { return _body.Get(); }
    // The body at its lane, hidden until the note is activated.
    void Initialize(Engine::Vector2 bodyPosition, const INotePositionChecker& positionChecker,
                    std::function<void()> clickAction);
    // Shows the body; the note falls from now on.
    void Activate();
    void SetPositiveState();
    void SetNegativeState();
    // The burst of a note that scored; the note stops.
    void PlayBubbleAnimation();
    void UpdatePosition(Engine::Vector2 offset);
    bool CheckCanMove() const { return _canMove; }
    bool CheckClicked() const { return _isClicked; }
    // Shown its negative state: it went past the down line unhit.
    bool IsLost() const { return _lost; }
    // The player's tap (through its body).
    void OnClicked();
    Engine::Vector2 Position() const;

private:
    Engine::Handle<NoteBody> _body;
    const INotePositionChecker* _positionChecker = nullptr;
    std::function<void()> _clickAction;
    bool _canMove = false;
    bool _isClicked = false;
    bool _lost = false;
};

using NoteList = std::vector<Engine::Handle<Note>>;

class NoteSpawner final : public Engine::Component {
public:
    void SetNoteTemplate(std::shared_ptr<const Engine::Template> note) { _note = std::move(note); }
    void SetContainer(Engine::GameObject* container);
    void SetSpawnPoints(const std::vector<Engine::GameObject*>& points);
    // The lanes are chosen by this generator (the game seeds it from the clock).
    void SetSeed(std::uint32_t seed) { _random.seed(seed); }

    void Initialize(std::vector<float> timePoints, std::shared_ptr<NoteList> notes,
                    const INotePositionChecker& positionChecker, std::function<void()> clickAction);
    // One note per time point, each in a lane at random, each activated after its
    // time point's seconds.
    void StartSpawn();
    Engine::Vector2 Position() const;

private:
    std::shared_ptr<const Engine::Template> _note;
    Engine::Handle<Engine::GameObject> _container;
    std::vector<Engine::Handle<Engine::GameObject>> _spawnPoints;
    std::vector<float> _timePoints;
    std::shared_ptr<NoteList> _notes;
    const INotePositionChecker* _positionChecker = nullptr;
    std::function<void()> _clickAction;
    std::mt19937 _random{std::random_device{}()};
};

class GuitarMinigame final : public TypedMinigame<GuitarMinigameModel>,
                             public Play::ITapInput,
                             public Play::IRhythmInput {
public:
    struct Parts {
        Engine::Button* startButton = nullptr;
        Engine::Button* restartButton = nullptr;
        Engine::Button* endButton = nullptr;
        Engine::GameObject* infoScreen = nullptr;
        Engine::GameObject* playScreen = nullptr;
        Engine::GameObject* endScreen = nullptr;
        // What is seen only while the minigame is played (the neck, the click
        // area, the notes): the stage is the scene's before and after.
        Engine::GameObject* board = nullptr;
        GuitarClickArea* clickArea = nullptr;
        NoteSpawner* spawner = nullptr;
        Engine::Animator* progressBar = nullptr;
        std::string progressState = "Progress";
        Engine::Text* hitsLabel = nullptr;
        std::vector<Engine::GameObject*> resultTitles;  // bad, normal, good
    };
    // Used when the music does not load: the song lasts until its last note has
    // fallen past the click area.
    static constexpr float kSilentTail = 1.0f;

    void SetParts(const Parts& parts);

    void Activate() override;
    // The buttons: start (from the info screen), restart and end (on the end screen).
    void StartGame();
    void Restart();
    void End();

    // Whether a run is under way (from its start to its end screen).
    bool Running() const { return _running; }
    const NoteList& Notes() const { return *_notes; }
    // The song's length the run is timed by; none until the music has loaded.
    std::optional<float> MusicLength() const { return _musicLength; }
    Engine::Vector2 NoteMovement() const { return _noteMovement; }
    GuitarClickArea* ClickArea() const { return _parts.clickArea; }
    // The speaker of the guitar track while the run plays it.
    Audio::AudioSpeaker* GuitarSpeaker() const { return _guitar; }

    // ITapInput: the start button on the info screen, the end button on the end screen.
    std::optional<Engine::Vector2> TapPoint() override;
    // IRhythmInput
    int NotesSettled() override { return _settled; }
    int NotesInRun() override;
    std::optional<Engine::Vector2> NextNoteTapPoint() override;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnIniting(const std::shared_ptr<GuitarMinigameModel>& model) override;

private:
    Engine::Routine RunRoutine();
    Engine::Routine CallAfter(double seconds, std::function<void()> action);
    void StartRun();
    void EndRun();
    void PositiveNote();
    void MissedNote();
    void SetGuitarHeard(bool heard);
    void ShowEndScreen();
    void DestroyNotes();
    Audio::IAudioController* AudioController() const;

    Parts _parts;
    Engine::Handle<Engine::Button> _startButton;
    Engine::Handle<Engine::Button> _restartButton;
    Engine::Handle<Engine::Button> _endButton;
    std::vector<Engine::Subscription> _buttons;
    std::shared_ptr<NoteList> _notes = std::make_shared<NoteList>();
    Audio::AudioSpeaker* _guitar = nullptr;  // the guitar track's, while it plays
    std::optional<float> _musicLength;
    bool _musicMissing = false;
    Engine::Vector2 _noteMovement{};
    double _startTimestamp = 0;
    float _runLength = 0;
    bool _running = false;
    int _settled = 0;
    std::uint64_t _run = 0;  // counts runs, so a routine of an earlier run does nothing
    std::vector<Engine::RoutineHandle> _routines;
    Engine::Subscription _tapOffer;
    Engine::Subscription _rhythmOffer;
};

// Adds the guitar minigame's component kinds to a world's template registry.
void RegisterGuitarKinds(Engine::ComponentRegistry& registry);

}  // namespace Stories::Minigames::Guitar
