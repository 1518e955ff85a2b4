/*
 * Checks how music and sounds share their speakers over time: fades, delays, priorities,
 * collections, the limit of thirty sound speakers, and clips that cannot be read. Each test starts
 * a controller on one manifest and a set of generated clips, makes its requests, and steps the
 * clock with Frames or Seconds before it looks at the speakers. A request mostly takes effect in
 * later frames, so what is true right after the call and what is true a frame later are checked
 * apart. The waits are picked against the clip lengths written in SetUp, so a change to a length
 * can break tests that never mention it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "localization/Localization.h"
#include "tests/CaseNames.h"
#include "tests/audio/AudioFixture.h"

namespace AudioTest {
namespace {

// An id is the last part of the path, without its folder, so ids have to differ across the types
// as well. {language} is filled in with the current language's code, En or Ru, when the voice is
// looked up.
const char* kManifest = R"({
  "Music": [{"path": "Audio/Music/a", "priority": "Normal"},
            {"path": "Audio/Music/b", "priority": "Normal"},
            {"path": "Audio/Music/c", "priority": "Normal"},
            {"path": "Audio/Music/long", "priority": "Normal"},
            {"path": "Audio/Music/alarm", "priority": "High"},
            {"path": "Audio/Music/broken", "priority": "Normal"},
            {"path": "Audio/Music/missing", "priority": "Normal"}],
  "Sound": [{"path": "Audio/Sounds/hum", "priority": "Normal"},
            {"path": "Audio/Sounds/low", "priority": "Low"},
            {"path": "Audio/Sounds/bell", "priority": "High"},
            {"path": "Audio/Sounds/truncated", "priority": "Normal"},
            {"path": "Audio/Sounds/tick", "priority": "Normal"},
            {"path": "Audio/Voices/{language}/Tickets, please.", "priority": "High"}],
  "Effect": [{"path": "Audio/Sounds/spark"}]
})";

class Systems : public AudioWorld {
protected:
    // The lengths decide what a test can see. Half-second tracks end soon enough to watch a
    // collection move on, while the six-second ones outlast the waits, so only a stop or a
    // takeover can end them early. No file is written for missing or for the Russian voice, and
    // the tests of bad clips and of the fallback to English rely on that.
    void SetUp() override {
        AudioWorld::SetUp();
        MakeClip("Audio/Music/a", 0.5, 220);
        MakeClip("Audio/Music/b", 0.5, 330);
        MakeClip("Audio/Music/c", 0.5, 440);
        MakeClip("Audio/Music/long", 6, 262);
        MakeClip("Audio/Music/alarm", 1.5, 880);
        MakeClip("Audio/Sounds/hum", 6, 100);
        MakeClip("Audio/Sounds/low", 6, 120);
        MakeClip("Audio/Sounds/bell", 2, 990);
        MakeClip("Audio/Sounds/spark", 0.2, 1500);
        MakeClip("Audio/Sounds/tick", 0.2, 1500);
        MakeClip("Audio/Voices/En/Tickets, please.", 1.25, 300);
        // Not audio: a text saved under a clip's name.
        WriteFile("Audio/Music/broken.ogg", "this is no sound at all\n");
        // The first half of an OGG file.
        static const std::string ogg =
            TestClips::Ogg(TestClips::Sine(2.0, 440, 0.5f, 22050), 22050, 1);
        // The encoded clip is static, so it is made once for the whole run and not for every test.
        // Cutting it leaves a file that begins as real OGG and breaks off, unlike broken.ogg,
        // which is wrong from its first byte.
        WriteFile("Audio/Sounds/truncated.ogg", ogg.substr(0, ogg.size() / 2));
    }

    // The clip ids heard on the music speaker of `priority`, frame by frame, each
    // time it changes (silence not counted).
    std::vector<std::string> TracksOver(double seconds, AudioPriority priority) {
        std::vector<std::string> heard;
        int frames = static_cast<int>(seconds / kStep);
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            AudioSpeaker* speaker = Music().FindSpeaker(priority);
            if (speaker && speaker->IsPlaying()) {
                std::string id = speaker->AudioId().Value();
                // A track counts as a new entry if its id changes or if silence came before it, so
                // a repeated track is listed twice when there is a gap. Two plays of one track
                // without a silent frame between them would be listed once.
                if (heard.empty() || heard.back() != id || wasSilent) {
                    heard.push_back(id);
                }
                wasSilent = false;
            } else {
                wasSilent = true;
            }
        }
        return heard;
    }
    // Keeps its value between calls of TracksOver, but the first track of a call is recorded
    // whatever it holds, because heard starts empty.
    bool wasSilent = true;
};

// ---- fades ---------------------------------------------------------------------

TEST_F(Systems, AFadeInRampsLinearlyFromSilenceToFullVolumeOverItsTime) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0.5f);
    ASSERT_NE(speaker, nullptr);
    // The first music has no speaker to fade out: it starts in the next frame.
    Frames(1);
    ASSERT_TRUE(speaker->IsPlaying());
    EXPECT_FLOAT_EQ(speaker->Volume(), 0.0f);
    // A frame is 1/60 s, so the half-second fade takes 30 frames: at frame 15 the volume is 15 /
    // 60 / 0.5 = 0.5. The loop ends at frame 29, frame 30 has to reach full volume, and ten more
    // show that it stays there.
    for (int frame = 1; frame < 30; ++frame) {
        Frames(1);
        EXPECT_NEAR(speaker->Volume(), frame * kStep / 0.5, 1e-4) << "frame " << frame;
    }
    Frames(1);
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
    EXPECT_GT(RecentPeak(0.1), 0.0f) << "the music is heard in the mix";
}

TEST_F(Systems, AFadeOutRampsLinearlyToSilenceThenClearsTheSpeaker) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    ASSERT_TRUE(speaker->IsPlaying());
    ASSERT_FLOAT_EQ(speaker->Volume(), 1.0f);
    Controller().Stop(AudioId("long"), 0.5f);
    // Stop only begins the fade; the volume first moves in the next frame.
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
    for (int frame = 1; frame < 30; ++frame) {
        Frames(1);
        EXPECT_NEAR(speaker->Volume(), 1.0 - frame * kStep / 0.5, 1e-4) << "frame " << frame;
    }
    // The loop ended at frame 29. Frame 30 brings the ramp to zero, and one more leaves room for
    // the speaker to be cleared.
    Frames(2);
    EXPECT_FALSE(speaker->IsPlaying());
    EXPECT_TRUE(speaker->AudioId().IsEmpty());
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f) << "a cleared speaker is back at full volume";
    // Two frames are about 0.033 s, longer than the 0.02 s window read next, so the peak holds
    // nothing from before the speaker was cleared.
    Frames(2);
    EXPECT_EQ(RecentPeak(0.02), 0.0f);
}

TEST_F(Systems, ATimeLeftOutActsAsNoneTheStartWaitsOnlyForTheNextFrame) {
    Start(kManifest);
    Music().SetChangeMusicWithFade(false);
    // -1 marks a time that was left out, here both the delay and the fade-in. The speaker is
    // returned before it plays, so a non-null result means that the music was accepted, not that
    // it can be heard yet.
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, -1, -1);
    ASSERT_NE(speaker, nullptr);
    EXPECT_FALSE(speaker->IsPlaying());
    Frames(1);
    EXPECT_TRUE(speaker->IsPlaying());
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f) << "no fade-in: full volume at once";
    // Music without a stop time ends inside the call, with no frame run. A sound stopped with the
    // same -1 still fades over its minimum time.
    Controller().Stop(AudioId("long"), -1);
    EXPECT_FALSE(speaker->IsPlaying()) << "a music stop without a time is immediate";
}

TEST_F(Systems, MusicStartedWhileAFadeOutRunsRisesToFullVolumeNotToWhereTheFadeWas) {
    Start(kManifest);
    Music().SetChangeMusicWithFade(false);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    Controller().StopAllMusic();  // 0.25 s down
    // Seven frames are 0.117 s of the 0.25 s fade, which leaves the volume near 0.53, between the
    // two bounds below.
    Frames(7);
    ASSERT_LT(speaker->Volume(), 0.7f);
    ASSERT_GT(speaker->Volume(), 0.3f);
    // Starting new music has to cancel the fade-out still running on the same speaker. Left alive,
    // it would end about 0.13 s later and clear the speaker under the new track. The wait of 0.3 s
    // is past the 0.2 s rise but within the half-second clip.
    Controller().Play(AudioId("a"), false, 0, 0.2f);
    Seconds(0.3);
    EXPECT_TRUE(speaker->IsPlaying()) << "the fade-out ended neither the new music nor its rise";
    EXPECT_EQ(speaker->AudioId().Value(), "a");
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
}

TEST_F(Systems, TheSameMusicAskedForWhileItFadesOutComesBackToFullVolume) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    Controller().StopAllMusic();
    Frames(7);
    // The speaker still holds this id and still plays while it fades. A test for "already playing"
    // alone would ignore the request and let the music fade away.
    Controller().Play(AudioId("long"), true, 0, 0.1f);
    Seconds(0.5);
    EXPECT_TRUE(speaker->IsPlaying());
    EXPECT_EQ(speaker->AudioId().Value(), "long");
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
}

TEST_F(Systems, NewNormalMusicFadesTheOldOutThenStartsAfterItsDelayAndFadesIn) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    // The stages follow one another: the old music is gone at 0.25 s, the new one starts after its
    // delay at about 0.35 s and is at full volume at about 0.45 s. The checks fall at 0.27, 0.39
    // and 0.49 s, one in each stage.
    Controller().Play(AudioId("a"), false, 0.1f, 0.1f);
    EXPECT_EQ(speaker->AudioId().Value(), "long");
    Seconds(0.27);
    EXPECT_NE(speaker->AudioId().Value(), "long") << "the old music is gone after 0.25 s";
    EXPECT_FALSE(speaker->IsPlaying()) << "the new one waits for its delay";
    Seconds(0.12);
    EXPECT_TRUE(speaker->IsPlaying());
    EXPECT_EQ(speaker->AudioId().Value(), "a");
    EXPECT_LT(speaker->Volume(), 1.0f);
    Seconds(0.1);
    EXPECT_FLOAT_EQ(speaker->Volume(), 1.0f);
}

TEST_F(Systems, TheCachedMusicStillPlayingIsNotRestartedButStartsAgainOnceItHasEnded) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("a"), false, 0, 0);
    Seconds(0.35);
    ASSERT_TRUE(speaker->IsPlaying());
    // The position is noted 0.35 s or so into a clip of 0.5 s. A restart would put it back near
    // zero, so a later position shows that the second request left the music alone.
    double position = speaker->Source()->Time();
    Controller().Play(AudioId("a"), false, 0, 0);
    Frames(1);
    EXPECT_GT(speaker->Source()->Time(), position) << "not restarted";
    // This takes the clip well past its end. Having been the last music asked for must not block
    // it once its speaker is silent.
    Seconds(0.5);
    ASSERT_FALSE(speaker->IsPlaying());
    Controller().Play(AudioId("a"), false, 0, 0);
    Frames(2);
    EXPECT_TRUE(speaker->IsPlaying());
}

// ---- high priority -------------------------------------------------------------

TEST_F(Systems, HighMusicSilencesLowerMusicUntilASecondHasPassedAndItHasEnded) {
    Start(kManifest);
    AudioSpeaker* normal = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    // The loop asked for here is ignored: high music that looped would never end, and the music
    // below it would stay muted for good. It plays on a speaker of its own, so the normal track
    // keeps its place and only has to be unmuted.
    AudioSpeaker* high = Controller().Play(AudioId("alarm"), true, 0, 0);
    ASSERT_NE(high, nullptr);
    ASSERT_NE(high, normal);
    EXPECT_TRUE(normal->IsMuted());
    EXPECT_FALSE(high->IsLoop()) << "high music plays once";
    // The alarm lasts 1.5 s, so the checks at 1.4 s and 1.6 s lie on either side of its end.
    Seconds(1.4);
    EXPECT_TRUE(high->IsPlaying());
    EXPECT_TRUE(normal->IsMuted());
    EXPECT_TRUE(normal->IsPlaying()) << "muted music goes on, silently";
    Seconds(0.2);
    EXPECT_FALSE(high->IsPlaying());
    EXPECT_FALSE(normal->IsMuted());
    EXPECT_TRUE(high->AudioId().IsEmpty()) << "the high speaker was released";
}

// ---- collections -----------------------------------------------------------------

TEST_F(Systems, ALoopedCollectionPlaysItsTracksInTurnAndWrapsToTheFirst) {
    Start(kManifest);
    Controller().PlayCollection({AudioId("a"), AudioId("b"), AudioId("c")}, true, 0, 0, false);
    // Five tracks hold only 2.5 s of sound; the rest of the 6.5 s allows for the pauses between
    // them. How many more starts fit in depends on those pauses, so just the first five are
    // compared.
    auto heard = TracksOver(6.5, AudioPriority::Normal);
    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 5),
              (std::vector<std::string>{"a", "b", "c", "a", "b"}));
}

TEST_F(Systems, ACollectionWithoutLoopPlaysEachTrackOnceAndStops) {
    Start(kManifest);
    Controller().PlayCollection({AudioId("a"), AudioId("b"), AudioId("c")}, false, 0, 0, false);
    // The three tracks hold 1.5 s of sound, so within 8 s an unwanted fourth start would be heard.
    auto heard = TracksOver(8, AudioPriority::Normal);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(Music().CollectionRunning());
}

TEST_F(Systems, AShuffledCollectionPlaysEveryTrackOnceInItsShuffledOrder) {
    Start(kManifest);
    // The seed makes the order the same in every run, but the test does not assume which order
    // that is. It reads it from the system, compares it with what was heard, and sorts it at the
    // end to show that no track was lost or doubled.
    Music().SetShuffleSeed(7);
    Controller().PlayCollection({AudioId("a"), AudioId("b"), AudioId("c")}, false, 0, 0, true);
    std::vector<std::string> order;
    for (const auto& id : Music().CollectionOrder()) {
        order.push_back(id.Value());
    }
    auto heard = TracksOver(8, AudioPriority::Normal);
    EXPECT_EQ(heard, order);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Systems, TheSameCollectionAskedForAgainWhileItPlaysIsNotRestartedEvenShuffled) {
    Start(kManifest);
    std::vector<AudioId> tracks{AudioId("a"), AudioId("b"), AudioId("c")};
    Controller().PlayCollection(tracks, true, 0, 0, true);
    Seconds(1.5);
    auto position = Music().CollectionPosition();
    auto order = Music().CollectionOrder();
    AudioSpeaker* speaker = Music().FindSpeaker(AudioPriority::Normal);
    std::string playing = speaker->AudioId().Value();
    // The collection has to be recognised by the tracks as they were asked for. Compared with the
    // shuffled order, the same request could look like a different one, and it would be shuffled
    // and started again.
    Controller().PlayCollection(tracks, true, 0, 0, true);
    EXPECT_EQ(Music().CollectionPosition(), position);
    EXPECT_EQ(Music().CollectionOrder(), order);
    EXPECT_EQ(speaker->AudioId().Value(), playing);
    // Another order is another collection.
    Controller().PlayCollection({AudioId("c"), AudioId("b"), AudioId("a")}, true, 0, 0, false);
    EXPECT_EQ(Music().CollectionOrder(),
              (std::vector<AudioId>{AudioId("c"), AudioId("b"), AudioId("a")}));
}

TEST_F(Systems, ACollectionThatHasEndedStartsAgainWhenAskedFor) {
    Start(kManifest);
    std::vector<AudioId> tracks{AudioId("a")};
    Controller().PlayCollection(tracks, false, 0, 0, false);
    // Two seconds outlast the half-second track. The second request is the same as the first, so
    // the rule against restarting a collection must apply only while it plays.
    Seconds(2);
    ASSERT_FALSE(Music().FindSpeaker(AudioPriority::Normal)->IsPlaying());
    Controller().PlayCollection(tracks, false, 0, 0, false);
    auto heard = TracksOver(0.5, AudioPriority::Normal);
    EXPECT_EQ(heard, (std::vector<std::string>{"a"}));
}

TEST_F(Systems, ACollectionSkipsTracksThatCannotPlayAndMissingIdsAtOnce) {
    Start(kManifest);
    LogLines log;
    // Both bad entries are passed over inside this call: their messages are checked before any
    // frame has run. Waiting for each of them to end like a real track would delay b and leave a
    // silence.
    Controller().PlayCollection({AudioId("broken"), AudioId("nowhere"), AudioId("b")}, false, 0, 0,
                                false);
    EXPECT_TRUE(log.Has("AudioId not found!"));
    EXPECT_TRUE(log.Has("Can't load audioClip at path Audio/Music/broken"));
    auto heard = TracksOver(0.5, AudioPriority::Normal);
    EXPECT_EQ(heard, (std::vector<std::string>{"b"}));
}

TEST_F(Systems, ACollectionOfSoundsPlaysNothing) {
    Start(kManifest);
    LogLines log;
    // One sound in the list turns down the whole collection, so a does not play either, although
    // it is proper music.
    Controller().PlayCollection({AudioId("a"), AudioId("hum")}, true, 0, 0, false);
    EXPECT_TRUE(log.Has("Different from Music AudioType in Collection: Sound"));
    Frames(30);
    AudioSpeaker* speaker = Music().FindSpeaker(AudioPriority::Normal);
    // Nothing has played yet, so there may be no music speaker at all, and null counts as silence.
    EXPECT_TRUE(!speaker || !speaker->IsPlaying());
}

TEST_F(Systems, StoppingTheCollectionForgetsItAndFadesTheMusicOut) {
    Start(kManifest);
    std::vector<AudioId> tracks{AudioId("long")};
    Controller().PlayCollection(tracks, true, 0, 0, false);
    Seconds(0.5);
    Controller().StopMusicCollection();
    Seconds(0.3);
    EXPECT_FALSE(Music().FindSpeaker(AudioPriority::Normal)->IsPlaying());
    EXPECT_FALSE(Music().CollectionRunning());
    // The collection looped a single track. If it were still remembered, the now silent speaker
    // would be given that track again within these two seconds.
    Seconds(2);
    EXPECT_FALSE(Music().FindSpeaker(AudioPriority::Normal)->IsPlaying()) << "nothing comes back";
}

// ---- sounds ---------------------------------------------------------------------

TEST_F(Systems, WithThirtyBusySpeakersAHighSoundTakesTheFirstLowerOneAndALowSoundGetsNone) {
    Start(kManifest);
    std::vector<AudioSpeaker*> speakers;
    for (int i = 0; i < 30; ++i) {
        // hum has normal priority and loops, so none of the thirty frees its speaker before the
        // bell asks for one.
        speakers.push_back(Controller().Play(AudioId("hum"), true, 0, 0));
        ASSERT_NE(speakers.back(), nullptr) << i;
    }
    Frames(2);
    EXPECT_EQ(Sound().SpeakerCount(), 30u);
    EXPECT_EQ(Sound().BusyCount(), 30u);
    AudioSpeaker* bell = Controller().Play(AudioId("bell"), false, 0, 0);
    EXPECT_EQ(bell, speakers.front()) << "the first speaker of a lower priority is taken over";
    Frames(2);
    EXPECT_EQ(bell->AudioId().Value(), "bell");
    EXPECT_TRUE(bell->IsPlaying());
    EXPECT_EQ(Sound().SpeakerCount(), 30u) << "no speaker beyond the thirty";

    LogLines log;
    // The pool now holds one high and 29 normal sounds. None of them ranks below a low sound, so
    // there is nothing to take over and the result is null.
    EXPECT_EQ(Controller().Play(AudioId("low"), false, 0, 0), nullptr);
    EXPECT_TRUE(log.Has("No speaker available."));
}

TEST_F(Systems, SpeakersGoBackToThePoolWhenTheirSoundHasEnded) {
    Start(kManifest);
    AudioSpeaker* first = Controller().Play(AudioId("tick"), false, 0, 0);
    Frames(2);
    EXPECT_TRUE(Sound().IsBusy(*first));
    // tick lasts 0.2 s, and the rest of the wait gives the speaker time to be returned to the
    // pool.
    Seconds(0.4);
    EXPECT_FALSE(Sound().IsBusy(*first));
    EXPECT_EQ(Controller().Play(AudioId("tick"), false, 0, 0), first) << "reused";
    EXPECT_EQ(Sound().SpeakerCount(), 1u);
}

TEST_F(Systems, WithTheSameSoundLimitAThirdPlayOfOneSoundIsRefused) {
    Start(kManifest);
    // With the limit on, two plays of one id are let through and the third gets null. The count
    // goes by id, as low still plays, and switching the limit off lets another hum in at once
    // although two are already running.
    Sound().SetSameLimited(true);
    EXPECT_NE(Controller().Play(AudioId("hum"), false, 0, 0), nullptr);
    EXPECT_NE(Controller().Play(AudioId("hum"), false, 0, 0), nullptr);
    EXPECT_EQ(Controller().Play(AudioId("hum"), false, 0, 0), nullptr);
    EXPECT_NE(Controller().Play(AudioId("low"), false, 0, 0), nullptr) << "another sound plays";
    Sound().SetSameLimited(false);
    EXPECT_NE(Controller().Play(AudioId("hum"), false, 0, 0), nullptr);
}

TEST_F(Systems, StoppingASoundFadesOverAtLeastTheMinimumTime) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("hum"), true, 0, 0);
    Frames(3);
    // The time left out becomes the minimum of 0.2 s, or twelve frames. After six the volume is 1
    // - 6 / 12 = 0.5, and after thirteen the fade is over.
    Controller().Stop(AudioId("hum"), -1);
    Frames(6);
    EXPECT_TRUE(speaker->IsPlaying()) << "0.1 s into a 0.2 s fade";
    EXPECT_NEAR(speaker->Volume(), 0.5f, 0.01f);
    Frames(7);
    EXPECT_FALSE(speaker->IsPlaying());
}

TEST_F(Systems, StopAllSoundEffectFadesEverySoundAndFreesItsSpeaker) {
    Start(kManifest);
    AudioSpeaker* a = Controller().Play(AudioId("hum"), true, 0, 0);
    // This speaker is taken from the pool at once, though its sound is due only after 0.5 s.
    // Stopping therefore has to free a speaker that has not played and also cancel its start.
    AudioSpeaker* b = Controller().Play(AudioId("low"), false, 0.5f, 0);  // not started yet
    Frames(3);
    Controller().StopAllSoundEffect(0.25f);
    Seconds(0.3);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_FALSE(Sound().IsBusy(*a));
    EXPECT_FALSE(Sound().IsBusy(*b));
    // Some 0.35 s have passed so far, which is before b was due. Half a second more goes beyond
    // that moment, so a start that was not cancelled would show.
    Seconds(0.5);
    EXPECT_FALSE(b->IsPlaying()) << "a start still to come is cancelled";
}

TEST_F(Systems, EffectsHaveNoSystemOfTheirOwnButPlayWithARandomPitchOnTheSoundSystem) {
    Start(kManifest);
    LogLines log;
    // The controller picks the system by the element's type and has none for Effect, so it gives
    // null. The sound system does take an effect when asked directly, as the loop below does.
    EXPECT_EQ(Controller().Play(AudioId("spark"), false, 0, 0), nullptr);
    EXPECT_TRUE(log.Has("Unhandled AudioType: Effect"));

    const AudioElement* spark = Controller().Library().Find(AudioId("spark"));
    ASSERT_NE(spark, nullptr);
    std::vector<float> pitches;
    for (int i = 0; i < 10; ++i) {
        AudioSpeaker* speaker = Sound().Play(*spark, false, 0, 0);
        ASSERT_NE(speaker, nullptr);
        pitches.push_back(speaker->Pitch());
    }
    // The pitch may stray by 17 % either way, with the lower bound included and the upper one not.
    // hum must stay at exactly 1, as only effects are varied.
    for (float pitch : pitches) {
        EXPECT_GE(pitch, 0.83f);
        EXPECT_LT(pitch, 1.17f);
    }
    EXPECT_NE(pitches.front(), pitches.back());
    EXPECT_FLOAT_EQ(Controller().Play(AudioId("hum"), false, 0, 0)->Pitch(), 1.0f);
}

// ---- voice lines -------------------------------------------------------------------

TEST_F(Systems, AVoiceLinesLengthSaysWhenTheSpeechAnimationStops) {
    Start(kManifest);
    AudioId voice("Tickets, please.");
    // As the voice-acting speech controller does: play, then load for the length.
    ASSERT_NE(Controller().Play(voice, false, 0, 0), nullptr);
    float length = 0;
    AudioSpeaker* loaded = Controller().Load(
        voice, false, [&](AudioSpeaker& speaker) { length = speaker.AudioClipLength(); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_NEAR(length, 1.25f, 1e-3);

    bool animationStopped = false;
    struct Host : Engine::Component {};
    auto& host = World().CreateObject("SpeechSpeaker").AddComponent<Host>();
    // The lambda is a temporary that is gone after this statement, while the routine runs on for
    // many frames. Both values are therefore passed as parameters, which are kept in the
    // coroutine's own frame; captures would be lost with the lambda. The flag goes by reference,
    // so it has to stay alive until the routine has set it.
    host.StartRoutine([](float seconds, bool& stopped) -> Engine::Routine {
        co_await Engine::WaitSeconds{seconds};
        stopped = true;
    }(length, animationStopped));

    // The first speaker of the pool is the one that Play took for the voice; the Load after it
    // served only to learn the length.
    AudioSpeaker* speaker = Sound().Speakers().front().get();
    int framesTalking = 0;
    int framesHeard = 0;
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        framesTalking += !animationStopped;
        framesHeard += speaker->IsPlaying();
    }
    // 1.25 s are 75 frames, and the 120 frames run above are enough to see both the timer and the
    // voice end. The tolerance allows for the frame in which each of them starts.
    EXPECT_NEAR(framesTalking, 1.25 / kStep, 1.5);
    EXPECT_NEAR(framesHeard, framesTalking, 2) << "the talking stops when the line ends";
}

TEST_F(Systems, AVoiceLineMissingInTheLanguageIsTakenFromEnglish) {
    Vesk::Localization::Localization::SetCurrentLanguage(Vesk::Localization::Language::Ru);
    Start(kManifest);
    LogLines log;
    AudioSpeaker* speaker = Controller().Play(AudioId("Tickets, please."), false, 0, 0);
    // Put back before the assertion, since a failed ASSERT leaves the test at once and would leave
    // Russian set for the tests that follow. By now Play has already chosen its clip.
    Vesk::Localization::Localization::SetCurrentLanguage(Vesk::Localization::Language::En);
    ASSERT_NE(speaker, nullptr);
    EXPECT_TRUE(log.Has("No Ru clip at path Audio/Voices/Ru/Tickets, please."));
}

// ---- bad clips ---------------------------------------------------------------------

struct BadClip {
    const char* id;
    const char* logged;
};

class BadClips : public Systems, public testing::WithParamInterface<BadClip> {};

TEST_P(BadClips, AreLoggedAndSilentAndTheGameGoesOn) {
    Start(kManifest);
    LogLines log;
    EXPECT_EQ(Controller().Play(AudioId(GetParam().id), false, 0, 0), nullptr);
    EXPECT_TRUE(log.Has(GetParam().logged)) << testing::PrintToString(log.lines);
    bool called = false;
    EXPECT_EQ(
        Controller().Load(AudioId(GetParam().id), false, [&](AudioSpeaker&) { called = true; }),
        nullptr);
    EXPECT_FALSE(called) << "nobody is told of a clip that is not there";
    Frames(3);
    // A speaker taken before the clip turned out to be unreadable would stay busy, and every such
    // clip would cost the pool one of its thirty.
    EXPECT_EQ(Sound().BusyCount(), 0u) << "no speaker stays taken";
    // The rest plays.
    AudioSpeaker* good = Controller().Play(AudioId("hum"), false, 0, 0);
    ASSERT_NE(good, nullptr);
    Frames(2);
    EXPECT_TRUE(good->IsPlaying());
}

// broken is listed twice to look for two parts of the log: the path as the manifest gives it and
// the name of the file with its extension. nowhere has no entry in the manifest, while missing has
// an entry but no file.
INSTANTIATE_TEST_SUITE_P(
    Clips, BadClips,
    testing::Values(BadClip{"broken", "Can't load audioClip at path Audio/Music/broken"},
                    BadClip{"broken", "broken.ogg"},
                    BadClip{"truncated", "Can't load audioClip at path Audio/Sounds/truncated"},
                    BadClip{"missing", "Can't load audioClip at path Audio/Music/missing"},
                    BadClip{"nowhere", "AudioId not found!"}),
    [](const testing::TestParamInfo<BadClip>& info) {
        // The index is passed along because two cases share the id broken and test names within a
        // suite have to differ.
        return TestCases::Name(info.index, std::string(info.param.id));
    });

TEST_F(Systems, BrokenMusicLeavesTheMusicThatPlaysAlone) {
    Start(kManifest);
    AudioSpeaker* speaker = Controller().Play(AudioId("long"), true, 0, 0);
    Seconds(0.5);
    // The clip has to prove readable before the music that plays is touched. Had the change begun
    // with the usual 0.25 s fade-out, long would be gone by the end of the half-second wait.
    EXPECT_EQ(Controller().Play(AudioId("broken"), false, 0, 0), nullptr);
    Seconds(0.5);
    EXPECT_TRUE(speaker->IsPlaying());
    EXPECT_EQ(speaker->AudioId().Value(), "long");
}

}  // namespace
}  // namespace AudioTest
