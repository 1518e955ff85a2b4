// The guitar minigame driven frame by frame on a small stage: the share of notes
// hit gives the result with the data's thresholds, a missed note silences only
// the guitar's own track, the player's sound settings stand after a run, and a
// run waits for its music before it is timed.

#include <gtest/gtest.h>

#include "../CaseNames.h"
#include "GuitarStage.h"

namespace GuitarTest {
namespace {

using Stories::Audio::AudioController;
using Stories::Audio::AudioType;

// One row of the sweep below. The first `hits` of the `notes` notes are tapped, and `result` is
// the index that the 80 and 50 percent thresholds in SongData() should lead to.
struct Hits {
    int notes;
    int hits;
    int result;
};

// The parameter comes in through WithParamInterface because GuitarWorld is already a gtest
// fixture; TestWithParam would bring in a second Test base.
class GuitarRun : public GuitarWorld, public ::testing::WithParamInterface<Hits> {};

TEST_P(GuitarRun, TheShareOfNotesHitGivesTheResult) {
    const Hits hits = GetParam();
    // Made before the run, because it records only what is reported while it is listening.
    Runs runs;
    GuitarMinigame& game = Stage(SongData(hits.notes));
    game.StartGame();
    // PlayRun() also returns when its frame limit is reached, so the next assertion has to tell a
    // finished run from one that was given up.
    PlayRun(game, [&](int i) { return i < hits.hits; });
    ASSERT_FALSE(game.Running()) << "the run ends after its music";
    ASSERT_EQ(runs.runs.size(), 1u);
    EXPECT_EQ(runs.runs[0].hits, hits.hits);
    EXPECT_EQ(runs.runs[0].notes, hits.notes);
    EXPECT_EQ(runs.runs[0].result, hits.result);
    EXPECT_TRUE(game.Notes().empty()) << "the notes go with the run";
    // For the row with 9 hits this also shows that a finished run without End() is not mistaken
    // for a result of 0.
    EXPECT_FALSE(model->Match(hits.result)) << "the links wait for the end button";
    game.End();
    EXPECT_EQ(model->Rezult(), hits.result);
    EXPECT_TRUE(model->Match(hits.result));
}

// 16 of 20 is exactly 80% and 10 of 20 exactly 50%, so both thresholds count as reached when they
// are met. 9 of 20 is 45%, just under the lower one.
const Hits kHits[] = {{20, 16, 2}, {20, 10, 1}, {20, 9, 0}};

INSTANTIATE_TEST_SUITE_P(TwentyNotes, GuitarRun, ::testing::ValuesIn(kHits), [](const auto& info) {
    return TestCases::Name(info.index, std::to_string(info.param.hits) + " hits give " +
                                           std::to_string(info.param.result));
});

TEST_F(GuitarWorld, TheEndScreenShowsTheHitsAndTheResultsTitle) {
    GuitarMinigame& game = Stage(SongData(4));
    game.StartGame();
    // Only the second note is missed. End() is not called here: the end screen has to appear when
    // the run finishes, before a button is pressed.
    PlayRun(game, [](int i) { return i != 1; });
    auto* stage = World().Find("Stage");
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->Find("UI/End")->ActiveSelf());
    EXPECT_FALSE(stage->Find("UI/Play")->ActiveSelf());
    EXPECT_EQ(stage->Find("UI/End/Hits")->GetComponent<Engine::Text>()->GetText(), "3 / 4");
    EXPECT_FALSE(stage->Find("UI/End/Good")->ActiveSelf());
    EXPECT_TRUE(stage->Find("UI/End/Normal")->ActiveSelf()) << "3 of 4 is 75%";
}

TEST_F(GuitarWorld, AMissedNoteSilencesOnlyTheGuitarUntilTheNextHit) {
    // The controller is started here and handed to Stage(), so the levels read below belong to the
    // one the game plays through.
    AudioController& audio = Start(kManifest);
    GuitarMinigame& game = Stage(SongData(3), &audio);
    game.StartGame();
    // The first note passes the centre untapped.
    ASSERT_NE(FirstNoteWhen(game, [](Note& first) { return first.Position().y < -610; }), nullptr);
    // The first note is just over 10 units past the centre at -600 here, still well above the down
    // line at -700, and the miss must already have silenced the guitar.
    Stories::Audio::AudioSpeaker* guitar = game.GuitarSpeaker();
    ASSERT_NE(guitar, nullptr);
    EXPECT_TRUE(guitar->IsMuted()) << "the guitar is silent after a miss";
    // Muting the whole Sound type would silence the guitar as well, so its level and its flag are
    // checked to show that only the one speaker was muted.
    EXPECT_FLOAT_EQ(audio.VolumeDb(AudioType::Sound), AudioController::kUnmutedDb)
        << "every other sound is heard";
    EXPECT_FALSE(audio.IsMuted(AudioType::Sound));
    // The second note is hit: the guitar comes back.
    for (int frame = 0; frame < 60 * 3 && guitar->IsMuted(); ++frame) {
        // Fetched again each frame, since the list may still be shorter than two and a handle can
        // come back null.
        Note* second = game.Notes().size() > 1 ? game.Notes()[1].Get() : nullptr;
        if (second && second->CheckCanMove() && second->Position().y < -600 &&
            game.ClickArea()->CheckPointDownSegment(second->Position())) {
            second->OnClicked();
        }
        // The frame comes after the tap, so the game has dealt with the hit when the loop next
        // reads IsMuted().
        Frames(1);
    }
    EXPECT_FALSE(guitar->IsMuted()) << "a hit brings the guitar back";
}

// The player's own settings: music off on the top bar, sound switched off in the
// settings. A run with misses and hits leaves both as they were.
TEST_F(GuitarWorld, ThePlayersMuteSettingsAreTheSameAfterARun) {
    AudioController& audio = Start(kManifest);
    // Two different switches: Mute() is read back with IsMuted(), SetAudioVol() with
    // IsSavedVolumeOn(). The run has to leave both alone, and the levels too.
    audio.Mute(AudioType::Music, true);
    audio.SetAudioVol(AudioType::Sound, false);
    // Read before the stage is built, so a change made by binding or activating the game would be
    // noticed as well as one made by the run.
    const float musicBefore = audio.VolumeDb(AudioType::Music);
    const float soundBefore = audio.VolumeDb(AudioType::Sound);
    const bool savedBefore = audio.IsSavedVolumeOn(AudioType::Sound);
    const bool musicMutedBefore = audio.IsMuted(AudioType::Music);
    GuitarMinigame& game = Stage(SongData(6), &audio);
    game.StartGame();
    // Notes 0, 2 and 4 are hit and 1, 3 and 5 missed. The guitar goes off and on several times and
    // the run ends on a miss, the case in which a mute could be left behind.
    PlayRun(game, [](int i) { return i % 2 == 0; });
    ASSERT_FALSE(game.Running());
    game.End();
    // A few more frames, so that a change arriving shortly after End() is caught too.
    Frames(5);
    EXPECT_FLOAT_EQ(audio.VolumeDb(AudioType::Music), musicBefore);
    EXPECT_FLOAT_EQ(audio.VolumeDb(AudioType::Sound), soundBefore);
    EXPECT_EQ(audio.IsSavedVolumeOn(AudioType::Sound), savedBefore);
    EXPECT_EQ(audio.IsMuted(AudioType::Music), musicMutedBefore);
}

TEST_F(GuitarWorld, ThePlayersSoundOnStaysOnAfterARunOfMisses) {
    AudioController& audio = Start(kManifest);
    GuitarMinigame& game = Stage(SongData(3), &audio);
    game.StartGame();
    // No hit ever brings the guitar back in this run, so the levels below are right only if its
    // silence never reached the Sound type.
    PlayRun(game, [](int) { return false; });
    EXPECT_FLOAT_EQ(audio.VolumeDb(AudioType::Music), AudioController::kUnmutedDb);
    EXPECT_FLOAT_EQ(audio.VolumeDb(AudioType::Sound), AudioController::kUnmutedDb);
}

TEST_F(GuitarWorld, TheRunIsTimedByTheMusicsLength) {
    GuitarMinigame& game = Stage(SongData(2));
    // Asserted, because the optional is dereferenced on the next line. The 12 s are the length
    // GuitarWorld gives the song's clip.
    ASSERT_TRUE(game.MusicLength().has_value());
    EXPECT_NEAR(*game.MusicLength(), 12.0f, 0.01f);
    game.StartGame();
    // Taken after StartGame(), so building the stage is not counted. The tolerance of 0.05 s below
    // is three frames of 1/60 s.
    const double started = World().GetTime().time;
    PlayRun(game, [](int) { return true; });
    // Start delay 1.5 s, the music's 12 s and the end delay of 0.5 s.
    EXPECT_NEAR(World().GetTime().time - started, 14.0, 0.05);
}

TEST_F(GuitarWorld, ANoteReachesTheCentreItsTimePointAfterTheMusicStarts) {
    GuitarMinigame& game = Stage(SongData(1));
    game.StartGame();
    const double started = World().GetTime().time;
    // The fall from 800 to -600 takes 1.4 s, so a note due 1 s into the music must set off 0.4 s
    // before the music begins, which is 1.1 s after the start.
    ASSERT_NE(FirstNoteWhen(game, [](Note& note) { return note.Position().y <= -600; }), nullptr);
    const double reached = World().GetTime().time;
    // The music starts 1.5 s after the tap; the note's time point is 1 s.
    EXPECT_NEAR(reached - started, 2.5, 2.0 / 60);
}

TEST_F(GuitarWorld, ATapAboveTheCentreScoresAsTheNotePassesIt) {
    GuitarMinigame& game = Stage(SongData(1));
    game.StartGame();
    // The top line is at -500, so just below -520 the note is inside the click area but still has
    // up to 80 units to go to the centre.
    Note* note = FirstNoteWhen(game, [](Note& first) { return first.Position().y < -520; });
    ASSERT_NE(note, nullptr);
    note->OnClicked();
    EXPECT_TRUE(note->CheckClicked());
    EXPECT_EQ(model->Points(), 0) << "not before it passes the centre";
    EXPECT_TRUE(note->CheckCanMove());
    // Ten frames at 1000 units a second are about 167 units, enough to carry the note over the
    // centre.
    Frames(10);
    EXPECT_EQ(model->Points(), 1);
    EXPECT_FALSE(note->CheckCanMove()) << "it bursts and stops";
    // A second tap on the burst note, followed by as many frames as the first needed to score, so
    // a late extra point would show.
    note->OnClicked();
    Frames(10);
    EXPECT_EQ(model->Points(), 1) << "one point a note";
}

TEST_F(GuitarWorld, ATapOutsideTheClickAreaChangesNothing) {
    GuitarMinigame& game = Stage(SongData(1));
    game.StartGame();
    Note* note = FirstNoteWhen(
        game, [](Note& first) { return first.CheckCanMove() && first.Position().y < 0; });
    ASSERT_NE(note, nullptr);
    // The note is a little under y = 0, nearly 500 units above the top line, so the tap must be
    // refused without using the note up.
    note->OnClicked();
    EXPECT_FALSE(note->CheckClicked());
    EXPECT_TRUE(note->Body()->Tappable()) << "it can still be tapped later";
    // Past the down line unhit: its negative state, and it keeps falling.
    for (int frame = 0; frame < 60 * 2 && !note->IsLost(); ++frame) {
        Frames(1);
    }
    EXPECT_TRUE(note->IsLost());
    EXPECT_FALSE(note->Body()->Tappable());
    const float y = note->Position().y;
    Frames(3);
    EXPECT_LT(note->Position().y, y);
    EXPECT_EQ(model->Points(), 0);
}

TEST_F(GuitarWorld, RestartPlaysAgainAndKeepsTheResultUntilTheEndButton) {
    Runs runs;
    GuitarMinigame& game = Stage(SongData(2));
    game.StartGame();
    PlayRun(game, [](int) { return true; });
    game.End();
    ASSERT_EQ(model->Rezult(), 2);
    // After End() the game has to be activated again before StartGame() can begin a second run.
    game.Activate();
    game.StartGame();
    PlayRun(game, [](int) { return false; });
    // Restart() goes straight into a new run without StartGame(), and the stored result changes
    // only with End().
    game.Restart();
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(model->Rezult(), 2) << "the earlier result stays";
    PlayRun(game, [](int) { return false; });
    game.End();
    EXPECT_EQ(model->Rezult(), 0);
    // The second run counts too: it had finished and reported its hits before Restart() was
    // called.
    ASSERT_EQ(runs.runs.size(), 3u);
}

TEST_F(GuitarWorld, AModelOfAnotherKindIsRefused) {
    GuitarMinigame& game = Stage(SongData(1));
    // It implements the interface and does nothing, so Bind() can refuse it only for its type.
    class Other final : public Stories::Minigames::IMinigameModel {
        void Init(const std::string&) override {}
        void Restart() override {}
        void End() override {}
    };
    EXPECT_THROW(game.Bind(std::make_shared<Other>()), std::invalid_argument);
}

TEST_F(GuitarWorld, ASongWithoutNotesEndsWithTheLowestResult) {
    Runs runs;
    // No note ever comes, so the picker is never asked and the music's length alone ends the run.
    // With 0 of 0 there is no share to work out, and the result must still be 0.
    GuitarMinigame& game = Stage(SongData(0));
    game.StartGame();
    PlayRun(game, [](int) { return true; });
    ASSERT_EQ(runs.runs.size(), 1u);
    EXPECT_EQ(runs.runs[0].result, 0);
    game.End();
    EXPECT_TRUE(model->Match(0));
}

}  // namespace
}  // namespace GuitarTest
