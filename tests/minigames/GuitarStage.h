/*
 * Builds a whole guitar stage from JSON text and drives it frame by frame. GuitarWorld's SetUp()
 * makes the clips and the note's template; Stage() then parses and instantiates the stage and
 * binds it to `model`, which the tests read afterwards. After StartGame(), PlayRun() or
 * FirstNoteWhen() moves the frames on, and Runs collects what finished runs report through the
 * play hooks. Heights, falling time and clip lengths belong together, and the tests' expected
 * times and positions are worked out from them, so a change to one number has to be followed
 * through the others.
 */
#pragma once

// A guitar minigame on a small stage of its own, over the real audio controller
// and clips made for the test: the spawner 1400 units above the click area, the
// top and down lines 100 units either side of its centre, three lanes.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/common/PlayHooks.h"
#include "minigames/guitar/GuitarMinigame.h"
#include "platform/ui/Template.h"
#include "tests/audio/AudioFixture.h"
#include "tests/support/AudioDoubles.h"

namespace GuitarTest {

using namespace Stories::Minigames::Guitar;

// The minigame events a headless player would write.
class Runs final : public Stories::Play::IObserver {
public:
    // Registers this very object with the shared hooks, so a Runs has to stay where it was made
    // and must not be copied.
    Runs() : _observing(Stories::Play::Hooks::Get().Observe(*this)) {}
    struct Run {
        int hits, notes, result;
    };
    void Minigame(int hits, int notes, int result) override {
        runs.push_back({hits, notes, result});
    }
    std::vector<Run> runs;

private:
    // Declared after `runs`, so observing begins when the vector already exists and ends before it
    // is destroyed.
    Engine::Subscription _observing;
};

// The paths here, in the MakeClip() calls of SetUp() and in SongData() have to agree, so change
// them together.
inline constexpr const char* kManifest = R"({
  "Music": [{"path": "Audio/Minigames/song", "priority": "High"},
            {"path": "Audio/Music/story", "priority": "Normal"}],
  "Sound": [{"path": "Audio/Minigames/guitar", "priority": "High"},
            {"path": "Audio/Minigames/cheers", "priority": "Normal"},
            {"path": "Audio/Minigames/claps", "priority": "Normal"}]})";

// The Animator sits on the root and scales the child by the path "Body", from 1 to 1.6 in 0.3 s.
// The child's name is therefore used by the animation and by the references and cannot be changed
// alone.
inline constexpr const char* kNote = R"({"name": "Note", "components": [
  {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [0, 0]},
  {"type": "Note", "body": {"ref": "Body"}},
  {"type": "Animator", "controller": {"layers": [{"name": "Base", "defaultState": "Fall", "states": [
    {"name": "Fall", "length": 1, "loop": true, "tracks": []},
    {"name": "Bubble", "length": 0.3, "loop": false, "tracks": [
      {"path": "Body", "property": "scale", "keys": [[0, 1, 1], [0.3, 1.6, 1.6]]}]}]}]}}],
 "children": [{"name": "Body", "components": [
   {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [0, 0]},
   {"type": "Collider2D", "radius": 60}, {"type": "NoteBody", "fire": {"ref": "Body/Fire"}}],
   "children": [{"name": "Fire", "components": [{"type": "RectTransform"}]}]}]})";

// Anchored to the middle of the parent with no size, so x and y are offsets from the parent's
// centre and add up down the tree: Top at 100 inside ClickArea at -600 lies at -500.
inline std::string Place(float x, float y) {
    return R"({"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [0, 0], "position": [)" +
           std::to_string(x) + ", " + std::to_string(y) + "]}";
}

// `children` is pasted in as it is, so it must be finished JSON objects with commas between them.
inline std::string Screen(const std::string& name, const std::string& children) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "stretch": true}], "children": [)" +
           children + "]}";
}

inline std::string UIButton(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "RectTransform", "size": [300, 120]},
      {"type": "Image"}, {"type": "Button"}]})";
}

// References are paths from the stage's root without its own name, so each must follow the names
// further down. The order of resultTitles matters, as a result is its index: 0 Bad, 1 Normal, 2
// Good. The Notes container lies at the stage's origin, which lets the tests compare a note's
// position directly with the centre at -600.
inline std::string StageTemplate() {
    return R"({"name": "Stage", "components": [)" + Place(0, 0) + R"(,
  {"type": "GuitarMinigame", "startButton": {"ref": "UI/Info/Start"},
   "restartButton": {"ref": "UI/End/Restart"}, "endButton": {"ref": "UI/End/End"},
   "infoScreen": {"ref": "UI/Info"}, "playScreen": {"ref": "UI/Play"}, "endScreen": {"ref": "UI/End"},
   "clickArea": {"ref": "ClickArea"}, "spawner": {"ref": "Spawner"},
   "hitsLabel": {"ref": "UI/End/Hits"},
   "resultTitles": [{"title": {"ref": "UI/End/Bad"}}, {"title": {"ref": "UI/End/Normal"}},
                    {"title": {"ref": "UI/End/Good"}}]}],
 "children": [
  {"name": "Spawner", "components": [)" +
           Place(0, 800) + R"(, {"type": "NoteSpawner", "note": "Stages/Test/Note",
      "container": {"ref": "Notes"}, "spawnPoints": [{"point": {"ref": "Spawner/Left"}},
      {"point": {"ref": "Spawner/Middle"}}, {"point": {"ref": "Spawner/Right"}}]}],
   "children": [{"name": "Left", "components": [)" +
           Place(-200, 0) + R"(]}, {"name": "Middle", "components": [)" + Place(0, 0) +
           R"(]},
                {"name": "Right", "components": [)" +
           Place(200, 0) + R"(]}]},
  {"name": "Notes", "components": [)" +
           Place(0, 0) + R"(]},
  {"name": "ClickArea", "components": [)" +
           Place(0, -600) + R"(, {"type": "GuitarClickArea", "topLine": {"ref": "ClickArea/Top"},
      "downLine": {"ref": "ClickArea/Down"}},
     {"type": "Animator", "controller": {"layers": [{"name": "Base", "defaultState": "Disable", "states": [
       {"name": "Enable", "length": 0.2, "loop": false, "tracks": []},
       {"name": "Disable", "length": 0.2, "loop": false, "tracks": []}]}]}}],
   "children": [{"name": "Top", "components": [)" +
           Place(0, 100) + R"(]}, {"name": "Down", "components": [)" + Place(0, -100) +
           R"(]}]},
  {"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [)" +
           Screen("Info", UIButton("Start")) + "," + Screen("Play", "") + "," +
           Screen("End", UIButton("Restart") + "," + UIButton("End") + R"(,
       {"name": "Hits", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
       {"name": "Bad", "components": [{"type": "RectTransform"}]},
       {"name": "Normal", "components": [{"type": "RectTransform"}]},
       {"name": "Good", "components": [{"type": "RectTransform"}]})") +
           "]}]}";
}

// `notes` time points half a second apart from 1 s on, falling for 1.4 s (1000
// units a second), after a start delay of 1.5 s.
inline std::string SongData(int notes, float startDelay = 1.5f) {
    // 20 notes end at 10.5 s, inside the 12 s of the song. The 23rd would fall on 12 s, the very
    // end of the music, so longer songs need a longer clip.
    std::string points;
    for (int i = 0; i < notes; ++i) {
        points += (i ? ", " : "") + std::to_string(1.0 + 0.5 * i);
    }
    return R"({"Id": "test", "MusicTrack": "Audio/Minigames/song", "SoundTrack": "Audio/Minigames/guitar",
      "ApplauseHeightTrack": "Audio/Minigames/cheers", "ApplauseLowTrack": "Audio/Minigames/claps",
      "StartDelay": )" +
           std::to_string(startDelay) + R"(, "EndDelay": 0.5,
      "MinigameRezultData": {"GoodPercent": 80, "NormalPercent": 50},
      "NoteSpawnerData": {"NoteFallingTime": 1.4, "TimePoints": [)" +
           points + "]}}";
}

class GuitarWorld : public AudioTest::AudioWorld {
protected:
    void SetUp() override {
        // The base comes first, because the clips and the file below are made with its helpers.
        AudioWorld::SetUp();
        MakeClip("Audio/Minigames/song", 12, 220);
        MakeClip("Audio/Minigames/guitar", 12, 330);
        MakeClip("Audio/Minigames/cheers", 2, 550);
        MakeClip("Audio/Minigames/claps", 2, 660);
        MakeClip("Audio/Music/story", 30, 110);
        // Written under the path the spawner's "note" names, with the extension added.
        WriteFile("Stages/Test/Note.json", kNote);
    }

    // The stage, its minigame bound to a model of `data`, shown on its info screen.
    GuitarMinigame& Stage(const std::string& data,
                          Stories::Audio::IAudioController* audio = nullptr) {
        // A test that reads audio levels passes its own controller; for the others one is started
        // here.
        if (!audio) {
            audio = &Start(kManifest);
        }
        // The stage's JSON names component types such as GuitarMinigame and Note, so they have to
        // be registered before the template is instantiated.
        RegisterGuitarKinds(Engine::ComponentRegistry::Of(World()));
        // Kept in a member, so the services handed to SetData() live on after Stage() returns.
        _services = std::make_unique<Tests::AudioViewServices>(*audio);
        _template = Engine::Template::Parse(StageTemplate(), "Stages/Test/Stage.json");
        Engine::GameObject& stage = Engine::Instantiate(World(), *_template);
        auto* game = stage.GetComponent<GuitarMinigame>();
        // Thrown, because gtest's ASSERT macros work only in functions that return nothing, and
        // this one must return a game.
        if (!game) {
            throw std::logic_error("the test stage has no minigame");
        }
        model = std::make_shared<GuitarMinigameModel>();
        // The model is filled before the game gets it, so Bind() sees the song's notes and tracks
        // from the start.
        model->Init(data, "Minigames/Test.json");
        game->SetData(*_services);
        game->Bind(model);
        game->Activate();
        Frames(1);
        return *game;
    }

    // Runs frames, five seconds at the most, until the run's first note meets
    // `until`; that note, or null when it never did.
    template <class Until>
    Note* FirstNoteWhen(GuitarMinigame& game, Until until) {
        for (int frame = 0; frame < 60 * 5; ++frame) {
            // The frame runs before the check, so at least one passes even if the condition
            // already holds. The pointer returned is good only while the note exists, and the
            // notes go when the run ends.
            Frames(1);
            Note* note = game.Notes().empty() ? nullptr : game.Notes()[0].Get();
            if (note && until(*note)) {
                return note;
            }
        }
        return nullptr;
    }

    // Plays the run to its end screen, tapping each note whose index `hit` picks
    // as it passes just below the click area's centre.
    template <class Pick>
    void PlayRun(GuitarMinigame& game, Pick hit, int maxFrames = 60 * 40) {
        std::vector<Engine::Handle<Note>> seen;
        // 2400 frames are 40 s, far more than the 14 s of a run with SongData()'s delays. At the
        // limit the loop just stops, so a test that needs a finished run has to check Running()
        // itself.
        for (int frame = 0; frame < maxFrames && game.Running(); ++frame) {
            const auto& notes = game.Notes();
            for (std::size_t i = 0; i < notes.size(); ++i) {
                Note* note = notes[i].Get();
                // Notes already tapped, lost or standing still are passed over, so a picked note
                // is tapped once.
                if (!note || note->CheckClicked() || note->IsLost() || !note->CheckCanMove()) {
                    continue;
                }
                const auto p = note->Position();
                // The index is the note's place in Notes(), which has to stay the same through the
                // run for `hit` to mean the same note. At about 17 units a frame, the 100 units
                // down to the down line leave some six frames for the tap.
                if (hit(static_cast<int>(i)) && p.y < -600 &&
                    game.ClickArea()->CheckPointDownSegment(p)) {
                    note->OnClicked();
                }
            }
            Frames(1);
        }
    }

    // The same object the game counts in, so tests see points and results without asking the game.
    std::shared_ptr<GuitarMinigameModel> model;

private:
    std::unique_ptr<Tests::AudioViewServices> _services;
    std::shared_ptr<Engine::Template> _template;
};

}  // namespace GuitarTest
