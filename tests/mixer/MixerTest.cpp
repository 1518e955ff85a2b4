// The world's mixer on the fixed-step clock: what one frame mixes, sources at a
// volume, summed and clipped, volume ramps across frames, loops, groups in
// decibels, and the capture written as a WAV file.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioCapture.h"
#include "platform/core/Files.h"
#include "tests/mixer/Clips.h"
#include "tests/platform/Support.h"

namespace {

using Engine::AudioClip;
using Engine::AudioMixer;
using Engine::AudioSource;

// The frame counts written out below, such as 800 for 1/60 s, rest on this being 48000.
constexpr int Rate = Engine::AudioFormat::SampleRate;

// A world on 1/60 s frames whose mix is captured.
struct Headless {
    // Declared before `mixer`, whose initializer asks this world for its service.
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60.0)};
    AudioMixer& mixer = world.Service<AudioMixer>();
    // Not owned: the constructor hands the capture to the mixer. A test that gives the mixer
    // another output must not read through this pointer afterwards.
    Engine::AudioCapture* capture = nullptr;

    Headless() {
        // The raw pointer is taken before the move, which leaves `c` empty.
        auto c = std::make_unique<Engine::AudioCapture>();
        capture = c.get();
        mixer.SetOutput(std::move(c));
    }

    // Puts a source on an object of its own and returns it not yet playing, so a test can set
    // loop, pitch or group before calling Play.
    AudioSource& Source(Engine::AudioClipPtr clip, float volume = 1.0f) {
        auto& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
        s.SetClip(std::move(clip));
        s.SetVolume(volume);
        return s;
    }
    // The capture is interleaved stereo, and `frame` counts from the start of the run: the second
    // 1/60 s step begins at 800. There is no range check, so enough steps must have run.
    float Left(std::size_t frame) const { return capture->Samples()[2 * frame]; }
    float Right(std::size_t frame) const { return capture->Samples()[2 * frame + 1]; }
};

// The clip has the mixer's own rate, so at pitch 1 one clip frame fills one mix frame and lengths
// can be counted directly.
Engine::AudioClipPtr Level(float level, std::size_t frames, int channels = 1,
                           const char* name = "level") {
    return std::make_shared<const AudioClip>(name, Rate, channels,
                                             TestClips::Constant(frames, level, channels));
}

TEST(AudioMixer, AFrameMixesExactlyItsLength) {
    Headless h;
    h.world.Frame();
    EXPECT_EQ(h.capture->Frames(), 800u);  // 1/60 s at 48 kHz
    // The cast holds because Headless builds its world on a FixedStepClock.
    static_cast<Engine::FixedStepClock&>(h.world.GetClock()).SetStep(0.01);
    h.world.RunFrames(3);
    EXPECT_EQ(h.capture->Frames(), 800u + 3 * 480u);
}

TEST(AudioMixer, FramesOfNoWholeSampleCountDoNotDrift) {
    Headless h;
    // A step is 48000 / 7 = 6857.14 frames. Dropping the fraction each time would give 70 * 6857 =
    // 479990, ten short of the expected 480000, so the remainder has to be carried over.
    static_cast<Engine::FixedStepClock&>(h.world.GetClock()).SetStep(1.0 / 7.0);
    h.world.RunFrames(70);
    EXPECT_EQ(h.capture->Frames(), 10u * Rate);
}

TEST(AudioMixer, OneSourceAtAVolume) {
    Headless h;
    auto& s = h.Source(Level(0.5f, Rate), 0.5f);
    s.Play();
    h.world.Frame();
    ASSERT_EQ(h.capture->Frames(), 800u);
    for (std::size_t i = 0; i < 800; ++i) {
        ASSERT_FLOAT_EQ(h.Left(i), 0.25f) << i;
        ASSERT_FLOAT_EQ(h.Right(i), 0.25f) << i;  // mono is heard on both sides
    }
}

TEST(AudioMixer, StereoClipsKeepTheirSides) {
    Headless h;
    std::vector<float> lr;
    // Opposite signs and different sizes make swapped or blended sides show up.
    for (int i = 0; i < 800; ++i) {
        lr.push_back(0.5f);
        lr.push_back(-0.25f);
    }
    h.Source(std::make_shared<const AudioClip>("lr", Rate, 2, lr)).Play();
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(10), 0.5f);
    EXPECT_FLOAT_EQ(h.Right(10), -0.25f);
}

TEST(AudioMixer, TwoSourcesAreSummedAndClipped) {
    Headless h;
    h.Source(Level(0.25f, Rate)).Play();
    h.Source(Level(0.5f, Rate)).Play();
    h.world.Frame();
    // The very first sample is already at full level: starting a source doesn't fade it in.
    EXPECT_FLOAT_EQ(h.Left(0), 0.75f);
    // The first two sources last a second and are still sounding, so this one brings the sum to
    // 0.75 + 0.75 = 1.5.
    h.Source(Level(0.75f, Rate)).Play();
    h.Source(Level(-0.2f, Rate), 0.0f).Play();  // silent, adds nothing
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(800), 1.0f);  // 1.5 clipped
    auto& low = h.Source(Level(-1.0f, Rate));
    low.Play();
    auto& low2 = h.Source(Level(-1.0f, Rate));
    low2.Play();
    h.Source(Level(-1.0f, Rate)).Play();
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(1600), -1.0f);  // 1.5 - 3 = -1.5 clipped
}

TEST(AudioMixer, AFloatClipOfHugeSamplesStaysWithinTheMix) {
    // A damaged float WAV: numbers far past [-1, 1], infinities and no numbers.
    std::vector<float> wild = {3e38f,
                               -3e38f,
                               1e30f,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN(),
                               -1e20f,
                               2.5f,
                               -0.5f};
    auto clip = Engine::DecodeAudioClip(Engine::EncodeWav(wild, 8000, 1), "wild");
    // Decoding has to bound the samples itself. The check is written so that a NaN fails it too,
    // as comparisons with NaN are false.
    for (float v : clip->Samples()) {
        EXPECT_TRUE(v >= -8.0f && v <= 8.0f) << v;
    }
    Headless h;
    auto& s = h.Source(clip);
    // At 8 kHz and this pitch the clip advances 8000 * 1.17 / 48000 = 0.195 frames per mix frame,
    // so most output falls between two wild samples. The loop keeps that up for both steps, while
    // the unlooped source ends after 48 mix frames.
    s.SetPitch(1.17f);
    s.SetLoop(true);
    s.Play();
    h.Source(clip).Play();
    h.world.RunFrames(2);
    for (float v : h.capture->Samples()) {
        ASSERT_TRUE(v >= -1.0f && v <= 1.0f) << v;
    }
}

TEST(AudioMixer, AVolumeSetEveryFrameRampsWithoutSteps) {
    Headless h;
    // Ten seconds of a constant 1 make each captured sample equal to the volume at that moment,
    // with no clip end in the way.
    auto& s = h.Source(Level(1.0f, 10 * Rate), 0.0f);
    s.Play();
    h.world.Frame();  // starts at 0 and stays there
    for (int f = 1; f <= 4; ++f) {
        s.SetVolume(0.25f * static_cast<float>(f));
        h.world.Frame();
    }
    ASSERT_EQ(h.capture->Frames(), 5u * 800u);
    EXPECT_FLOAT_EQ(h.Left(799), 0.0f);
    // Each frame goes in a straight line from the previous frame's volume to its own.
    for (int f = 1; f <= 4; ++f) {
        std::size_t first = static_cast<std::size_t>(f) * 800;
        float from = 0.25f * static_cast<float>(f - 1), to = 0.25f * static_cast<float>(f);
        // For f = 1 the first sample is already one step up the line, at 0.25 / 800; sample 399 is
        // the 400th of 800 and so halfway, and the last one reaches 0.25.
        EXPECT_NEAR(h.Left(first), from + (to - from) / 800, 1e-6) << f;
        EXPECT_NEAR(h.Left(first + 399), from + (to - from) * 0.5f, 1e-6) << f;
        EXPECT_NEAR(h.Left(first + 799), to, 1e-6) << f;
    }
    // Nowhere does it step: neighbours differ by one eight-hundredth of a quarter.
    for (std::size_t i = 1; i < h.capture->Frames(); ++i) {
        // The small margin allows for float rounding.
        ASSERT_LE(std::abs(h.Left(i) - h.Left(i - 1)), 0.25f / 800 + 1e-6f) << i;
    }
}

TEST(AudioMixer, AClipEndsAndStopsPlaying) {
    Headless h;
    auto& s = h.Source(Level(0.5f, 1000));  // 1000 frames: ends in the second frame
    s.Play();
    h.world.Frame();
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_NEAR(s.Time(), 800.0 / Rate, 1e-9);
    h.world.Frame();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FLOAT_EQ(h.Left(999), 0.5f);
    // The clip's last frame is 999; the remaining 600 frames of the second step are silence.
    EXPECT_FLOAT_EQ(h.Left(1000), 0.0f);
    // Running out rewinds the source, just as Stop does, rather than leaving it at the end.
    EXPECT_EQ(s.Time(), 0.0);
}

TEST(AudioMixer, ALoopWrapsToItsStart) {
    Headless h;
    // A ramp of 300 frames, looped: sample i of the mix is ramp[i % 300].
    std::vector<float> ramp(300);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<float>(i) / 300.0f;
    }
    auto& s = h.Source(std::make_shared<const AudioClip>("ramp", Rate, 1, ramp));
    s.SetLoop(true);
    s.Play();
    // 800 isn't a multiple of 300, so wraps fall inside a step: the first one plays two full
    // rounds and 200 frames of a third.
    h.world.RunFrames(3);
    EXPECT_TRUE(s.IsPlaying());
    for (std::size_t i = 0; i < 2400; ++i) {
        ASSERT_FLOAT_EQ(h.Left(i), ramp[i % 300]) << i;
    }
    // 2400 is exactly eight rounds, so the expected time is 0: a loop that has just reached its
    // end already counts as being at its start.
    EXPECT_NEAR(s.Time(), (2400 % 300) / static_cast<double>(Rate), 1e-9);
}

TEST(AudioMixer, APitchPlaysFasterAndEndsSooner) {
    Headless h;
    auto& s = h.Source(Level(0.5f, 1600));
    // Two clip frames per mix frame use up 1600 in one step of 800. The source must be over in
    // that same step, not in the next.
    s.SetPitch(2.0f);
    s.Play();
    h.world.Frame();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_FLOAT_EQ(h.Left(799), 0.5f);
}

TEST(AudioMixer, AClipAtAnotherRateIsPlayedAtItsOwnSpeed) {
    Headless h;
    // One second at 24 kHz lasts one second at the mixer's 48 kHz.
    auto clip =
        std::make_shared<const AudioClip>("slow", 24000, 1, TestClips::Constant(24000, 0.5f));
    auto& s = h.Source(clip);
    s.Play();
    // Each step consumes 400 clip frames, so 59 of them leave the last 400 of 24000.
    h.world.RunFrames(59);
    EXPECT_TRUE(s.IsPlaying());
    h.world.Frame();
    EXPECT_FALSE(s.IsPlaying());
}

// The power of `hz` in the left channel of `samples` (interleaved stereo).
double Power(const std::vector<float>& samples, double hz) {
    // Correlates the signal with a cosine and a sine and adds the squares, so the phase of the
    // tone doesn't matter. Dividing by the frame count squared makes the result independent of
    // length: amplitude 0.5 gives 0.25 squared, 0.0625. Needs at least one frame.
    double re = 0, im = 0;
    std::size_t frames = samples.size() / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / Rate;
        re += samples[2 * i] * std::cos(a);
        im += samples[2 * i] * std::sin(a);
    }
    return (re * re + im * im) / (static_cast<double>(frames) * frames);
}

TEST(AudioMixer, AClipAtAnotherRateKeepsItsToneWithoutImages) {
    // A 3 kHz tone recorded at 22.05 kHz, played at 48 kHz: its mirror image at
    // 22.05 - 3 = 19.05 kHz must stay far below the tone.
    Headless h;
    auto clip =
        std::make_shared<const AudioClip>("tone", 22050, 1, TestClips::Sine(2, 3000, 0.5f, 22050));
    h.Source(clip).Play();
    // One second, half the clip, in which both 3000 Hz and 19050 Hz complete whole cycles; the
    // tone therefore doesn't leak into the measurement of its image.
    h.world.RunFrames(60);
    double tone = Power(h.capture->Samples(), 3000);
    double image = Power(h.capture->Samples(), 19050);
    EXPECT_NEAR(std::sqrt(tone), 0.25, 0.01);  // a sine of amplitude a shows a/2
    // These are powers, hence 10 and not 20 times the logarithm: -40 dB means an image below a
    // hundredth of the tone's amplitude.
    EXPECT_LT(10 * std::log10(image / tone), -40.0);
}

TEST(AudioMixer, PauseHoldsThePositionAndStopRewinds) {
    Headless h;
    auto& s = h.Source(Level(0.5f, Rate));
    s.Play();
    h.world.Frame();
    s.Pause();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    // The capture goes on while the source is paused, so this step adds 800 silent frames without
    // moving the position.
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(800), 0.0f);
    EXPECT_NEAR(s.Time(), 800.0 / Rate, 1e-9);
    s.UnPause();
    h.world.Frame();
    // Three steps have run but two were played, which makes 1600 and not 2400.
    EXPECT_NEAR(s.Time(), 1600.0 / Rate, 1e-9);
    s.Stop();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_EQ(s.Time(), 0.0);
}

TEST(AudioMixer, PlayStartsWhereSetTimePutAStoppedSource) {
    Headless h;
    // On a ramp the level tells the position: clip frame 2400 of 4800 reads 0.5.
    std::vector<float> ramp(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<float>(i) / 4800.0f;
    }
    auto& s = h.Source(std::make_shared<const AudioClip>("ramp", Rate, 1, ramp));
    s.SetTime(0.05);  // frame 2400
    s.Play();
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(0), 0.5f);
    s.Play();  // playing: starts again from the start
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(800), 0.0f);
}

TEST(AudioMixer, MutedSourcesGoOnSilently) {
    Headless h;
    auto& s = h.Source(Level(0.5f, 1000));
    s.SetMute(true);
    s.Play();
    // Uses up 800 of the 1000 clip frames though nothing is heard; the next step finishes them.
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(400), 0.0f);
    EXPECT_TRUE(s.IsPlaying());
    h.world.Frame();
    EXPECT_FALSE(s.IsPlaying());  // it ended when it would have been heard ending
}

TEST(AudioMixer, AGroupVolumeInDecibelsIsApplied) {
    Headless h;
    auto& music = h.mixer.Group("Music");
    EXPECT_EQ(music.Parent(), &h.mixer.Master());
    EXPECT_EQ(&h.mixer.Group("Music"), &music);  // one group per name
    auto& s = h.Source(Level(1.0f, 10 * Rate));
    s.SetOutputGroup(&music);
    s.Play();
    music.SetVolumeDb(-6.0f);
    h.world.Frame();
    // The last sample of the step is read here and below, where a gain that ramps across the step
    // has arrived at its target.
    EXPECT_NEAR(h.Left(799), std::pow(10.0f, -6.0f / 20.0f), 1e-6);
    h.mixer.Master().SetVolumeDb(-6.0f);  // groups above count too
    h.world.Frame();
    // Gains multiply along the chain of groups, so decibels add: -6 and -6 make -12, a gain of
    // about 0.251.
    EXPECT_NEAR(h.Left(1599), std::pow(10.0f, -12.0f / 20.0f), 1e-6);
    music.SetVolumeDb(-80.0f);  // mute
    h.world.Frame();
    // The formula alone would give 0.0001 at -80 dB; the bottom of the range has to be exact
    // silence. Lower settings are held at -80, as the last check shows.
    EXPECT_EQ(h.Left(2399), 0.0f);
    EXPECT_EQ(music.VolumeDb(), -80.0f);
    music.SetVolumeDb(-200.0f);
    EXPECT_EQ(music.VolumeDb(), -80.0f);
}

TEST(AudioMixer, DisablingASourceStopsIt) {
    Headless h;
    auto& s = h.Source(Level(0.5f, Rate));
    s.Play();
    h.world.Frame();
    s.GetGameObject().SetActive(false);
    // Disabling acts at once, without waiting for the next step.
    EXPECT_FALSE(s.IsPlaying());
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(1000), 0.0f);
    EXPECT_EQ(h.mixer.SourceCount(), 0u);
}

TEST(AudioMixer, ADestroyedSourceLeavesTheMix) {
    Headless h;
    auto& s = h.Source(Level(0.5f, Rate));
    s.Play();
    // Destroyed after Play but before the first step, so it must not be heard even once. `s` isn't
    // used after this.
    s.GetGameObject().Destroy();
    h.world.Frame();
    EXPECT_EQ(h.mixer.SourceCount(), 0u);
    EXPECT_FLOAT_EQ(h.Left(0), 0.0f);
}

TEST(AudioMixer, APausedApplicationHearsSilenceAndHoldsItsSound) {
    Headless h;
    auto& s = h.Source(Level(0.5f, Rate));
    s.Play();
    h.world.SetPaused(true);
    // The output still receives its 800 frames while the world is paused, which is why the sound
    // picks up in the second step, at frame 810.
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(10), 0.0f);
    EXPECT_EQ(s.Time(), 0.0);
    h.world.SetPaused(false);
    h.world.Frame();
    EXPECT_FLOAT_EQ(h.Left(810), 0.5f);
}

TEST(AudioMixer, TwoWorldsHaveTheirOwnMixers) {
    Headless a, b;
    a.Source(Level(0.5f, Rate)).Play();
    a.world.Frame();
    b.world.Frame();
    EXPECT_FLOAT_EQ(a.Left(0), 0.5f);
    EXPECT_FLOAT_EQ(b.Left(0), 0.0f);
}

TEST(AudioMixer, TheSameRunMakesTheSameSound) {
    // Each call builds a new world and mixer, so nothing carries over from one run to the other.
    auto run = [] {
        Headless h;
        auto tone = std::make_shared<const AudioClip>("tone", 44100, 2,
                                                      TestClips::Sine(0.7, 440, 0.4f, 44100, 2));
        auto& a = h.Source(tone, 0.8f);
        // Pitch and a 44.1 kHz clip give a fractional advance of about 1.04 frames. With the loop,
        // a late second source and a moving volume, this covers the places where rounding could
        // differ between runs.
        a.SetPitch(1.13f);
        a.SetLoop(true);
        a.Play();
        h.world.RunFrames(30);
        auto& b = h.Source(tone, 0.3f);
        b.Play();
        for (int f = 0; f < 30; ++f) {
            a.SetVolume(0.8f - 0.02f * static_cast<float>(f));
            h.world.Frame();
        }
        return h.capture->Samples();
    };
    // Compared exactly, with no tolerance.
    EXPECT_EQ(run(), run());
}

TEST(AudioCapture, TheWavFileIsWrittenAtomicallyAndReadsBack) {
    Testing::TempDir dir;
    Headless h;
    auto tone =
        std::make_shared<const AudioClip>("tone", Rate, 2, TestClips::Sine(1, 440, 0.5f, Rate, 2));
    h.Source(tone).Play();
    h.world.RunFrames(30);
    auto file = dir / "run.wav";
    // An existing file has to be replaced as a whole.
    Engine::WriteFileAtomically(file, "an older recording");
    h.capture->WriteWav(file);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"run.wav"});  // no temporary left
    auto back = Engine::LoadAudioClipFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->SampleRate(), Rate);
    EXPECT_EQ(back->Channels(), 2);
    EXPECT_DOUBLE_EQ(back->Length(), 0.5);
    // Exact equality needs a file that keeps the float samples as they are; rounding to 16 bits
    // would change them.
    EXPECT_EQ(back->Samples(), h.capture->Samples());
}

TEST(WavFileOutput, StreamsTheMixAndPutsTheFileInPlaceOnFinish) {
    Testing::TempDir dir;
    auto file = dir / "run.wav";
    Engine::WriteFileAtomically(file, "an older recording");
    Headless h;
    auto out = std::make_unique<Engine::WavFileOutput>(file);
    // Kept because the mixer takes the output over, and Finish must still be called on it.
    auto* wav = out.get();
    auto capture = std::make_unique<Engine::AudioCapture>();
    h.Source(Level(0.5f, 10 * Rate)).Play();
    // Takes the place of the capture set up by Headless, so `h.capture` is left alone from here
    // on.
    h.mixer.SetOutput(std::move(out));
    h.world.RunFrames(12);
    // Until it is finished, the old file stands.
    EXPECT_EQ(Engine::ReadFile(file), "an older recording");
    wav->Finish();
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"run.wav"});
    auto back = Engine::LoadAudioClipFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(back->Length(), 0.2);
    // Twelve steps make 9600 frames; this is the right side of frame 9000, index 18001, near the
    // end of the stream.
    EXPECT_FLOAT_EQ(back->Samples()[2 * 9000 + 1], 0.5f);
}

TEST(WavFileOutput, ARunThatBreaksOffLeavesNoFile) {
    Testing::TempDir dir;
    {
        Engine::WavFileOutput out(dir / "run.wav");
        std::vector<float> block(1600, 0.25f);
        // 1600 values are 800 stereo frames. The output then goes out of scope without Finish, and
        // neither the target nor a temporary file may stay behind.
        out.Write(block);
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(AudioVolume, DecibelsAndGains) {
    EXPECT_FLOAT_EQ(Engine::AudioVolume::DbToGain(0), 1.0f);
    EXPECT_NEAR(Engine::AudioVolume::DbToGain(-20), 0.1f, 1e-7);
    // The two conversions agree on -80 dB as silence: it maps to exactly 0, and a gain of 0, whose
    // logarithm would be minus infinity, maps back to -80.
    EXPECT_EQ(Engine::AudioVolume::DbToGain(-80), 0.0f);
    EXPECT_NEAR(Engine::AudioVolume::GainToDb(0.5f), -6.0206f, 1e-3);
    EXPECT_EQ(Engine::AudioVolume::GainToDb(0), -80.0f);
}

}  // namespace

namespace {

// Without an output nothing is mixed, but every source moves on as it would be
// heard: the same positions, the same ends, the same loops, held while paused.
TEST(AudioMixer, WithoutAnOutputSourcesMoveOnAsTheyWouldBeHeard) {
    Headless heard;
    // Same step as the other world, but no output is set.
    Engine::World silent{std::make_unique<Engine::FixedStepClock>(1.0 / 60.0)};
    auto& mixer = silent.Service<AudioMixer>();
    ASSERT_EQ(mixer.Output(), nullptr);
    auto make = [](Engine::World& world, Engine::AudioClipPtr clip, bool loop, float pitch) {
        auto& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
        s.SetClip(std::move(clip));
        s.SetLoop(loop);
        s.SetPitch(pitch);
        s.Play();
        return &s;
    };
    const auto ending = Level(0.5f, 2000);
    // At pitch 1.5 each step advances 1200 frames through a clip of 700: from 0 to 500, then on to
    // 300 after two wraps in one step. Skipping ahead must therefore cope with several rounds at
    // once.
    const auto looped = Level(0.5f, 700);
    std::vector<AudioSource*> a{make(heard.world, ending, false, 1.0f),
                                make(heard.world, looped, true, 1.5f)};
    std::vector<AudioSource*> b{make(silent, ending, false, 1.0f),
                                make(silent, looped, true, 1.5f)};
    for (int frame = 0; frame < 8; ++frame) {
        // Frames 5 to 7 run paused, and both worlds must hold their positions.
        if (frame == 5) {
            heard.world.SetPaused(true);
            silent.SetPaused(true);
        }
        heard.world.Frame();
        silent.Frame();
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i]->IsPlaying(), b[i]->IsPlaying()) << frame << " " << i;
            // Compared after every step, so a difference shows in the frame where it begins.
            ASSERT_DOUBLE_EQ(a[i]->Time(), b[i]->Time()) << frame << " " << i;
        }
    }
    EXPECT_FALSE(b[0]->IsPlaying());  // 2000 frames end in the third frame
    EXPECT_TRUE(b[1]->IsPlaying());
}

}  // namespace
