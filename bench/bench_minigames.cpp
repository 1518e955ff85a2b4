// A frame of the guitar minigame on its bundled stage, headless at 1080 x 1920
// with drawing, against a bare frame of the same screen measured in the same run
// (BM_BareFrame, the baseline), and against a frame of the stage at rest (its
// info screen up, no note falling):
//   - BM_GuitarStageAtRest: the stage with its backdrop, neck and screens;
//   - BM_GuitarTwentyNotesFalling: twenty notes on screen, spread down the fall
//     from the spawner, each moved, checked against the click area and drawn
//     every frame, the progress bar scrubbed (ten seconds of frames).
// Compare each time per frame with BM_BareFrame's; the counter "notes" says how
// many notes were on screen, "redrawnShare" the share of the picture drawn again
// per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "audio/IAudioController.h"
#include "bench/BenchSupport.h"
#include "gameplay/entity/GameScene.h"
#include "localization/game/LocalizedText.h"
#include "minigames/guitar/GuitarMinigame.h"
#include "platform/ui/Template.h"
#include "tests/support/AudioDoubles.h"

namespace {

using namespace Stories::Minigames::Guitar;

constexpr float kFallSeconds = 60;
// Twenty notes 2.5 s apart have fallen from 80 % of the way down to the top once
// the last has started: the ten seconds measured end before the first one
// reaches the click area, so all twenty are on screen, apart, throughout.
constexpr float kNotesApart = 2.5f;
constexpr int kFramesMeasured = 600;

struct Screen : Stories::Bench::HeadlessScreen {
    // No sound: the benchmark measures the minigame's frame, not the mixer.
    Tests::SilentAudio audio;
    Tests::AudioViewServices services{audio};
    GuitarMinigame* game = nullptr;

    Screen() : HeadlessScreen(STORIES_ASSETS_DIR) {}

    // The bundled guitar stage, its minigame on its info screen.
    void LoadStage() {
        Stories::Gameplay::Entity::RegisterEntityKinds(world);
        Stories::Localization::RegisterLocalizedText(world);
        auto stage = Engine::Resources::Load<Engine::Template>(world, "Stages/Stage_Guitar");
        if (!stage) {
            throw std::runtime_error("no Stages/Stage_Guitar in the bundled data");
        }
        for (auto* object : Engine::InstantiateAll(world, *stage)) {
            if (!game) {
                game = object->GetComponentInChildren<GuitarMinigame>(true);
            }
        }
        if (!game) {
            throw std::runtime_error("the guitar stage has no minigame");
        }
        game->SetData(services);
    }

    // A song of `notes` notes, one every `apart` seconds, that take a minute to
    // reach the click area.
    void Bind(int notes, float apart = 0) {
        GuitarMinigameData data;
        data.Id = "bench";
        data.MusicTrack = "Audio/Minigames/none";
        data.SoundTrack = "Audio/Minigames/none";
        data.MinigameRezultData = {80, 50};
        data.NoteSpawnerData.NoteFallingTime = kFallSeconds;
        for (int i = 0; i < notes; ++i) {
            data.NoteSpawnerData.TimePoints.push_back(apart * static_cast<float>(i));
        }
        data.StartDelay = kFallSeconds;
        auto model = std::make_shared<GuitarMinigameModel>();
        model->SetData(data);
        game->Bind(model);
        game->Activate();
    }
};

void BM_BareFrame(benchmark::State& state) {
    Screen screen;
    screen.world.Frame();
    for (auto _ : state) {
        screen.world.Frame();
    }
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

void BM_GuitarStageAtRest(benchmark::State& state) {
    Screen screen;
    screen.LoadStage();
    screen.Bind(20);
    screen.world.RunFrames(3);
    Stories::Bench::MeasureFrames(state, screen);
}
BENCHMARK(BM_GuitarStageAtRest)->Unit(benchmark::kMicrosecond);

void BM_GuitarTwentyNotesFalling(benchmark::State& state) {
    Screen screen;
    screen.LoadStage();
    screen.Bind(20, kNotesApart);
    screen.game->StartGame();
    // Up to the last note's start in half-second frames, then frames of a 60 Hz
    // screen, each note a little further down every frame.
    auto& clock = dynamic_cast<Engine::FixedStepClock&>(screen.world.GetClock());
    clock.SetStep(0.5);
    screen.world.RunFrames(static_cast<int>(19 * kNotesApart / 0.5f) + 2);
    clock.SetStep(1.0 / 60);
    screen.world.RunFrames(3);
    Stories::Bench::MeasureFrames(state, screen);
    int onScreen = 0;
    for (const auto& note : screen.game->Notes()) {
        onScreen += note && note->CheckCanMove() ? 1 : 0;
    }
    state.counters["notes"] = onScreen;
}
BENCHMARK(BM_GuitarTwentyNotesFalling)->Unit(benchmark::kMicrosecond)->Iterations(kFramesMeasured);

}  // namespace

BENCHMARK_MAIN();
