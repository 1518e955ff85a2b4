// Decoding clips: WAV and OGG Vorbis made in the test, their lengths, and the
// bytes that are no clip (not audio, truncated, damaged), which give a message
// naming the clip and silence.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Files.h"
#include "tests/CaseNames.h"
#include "tests/mixer/Clips.h"
#include "tests/platform/Support.h"

namespace {

using Engine::AudioClipError;
using Engine::DecodeAudioClip;

TEST(AudioClip, Wav16KeepsItsSamplesRateAndLength) {
    // Samples are interleaved, left and right in turn, so these six values make three stereo
    // frames.
    std::vector<float> samples = {0.0f, 0.5f, -0.5f, 0.25f, 1.0f, -1.0f};
    auto clip = DecodeAudioClip(TestClips::Wav16(samples, 22050, 2), "click");
    EXPECT_EQ(clip->Name(), "click");
    EXPECT_EQ(clip->SampleRate(), 22050);
    EXPECT_EQ(clip->Channels(), 2);
    ASSERT_EQ(clip->Frames(), 3u);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 16 bits cannot hold each value exactly, so a difference of one step is allowed.
        EXPECT_NEAR(clip->Samples()[i], samples[i], 1.0 / 32767) << i;
    }
    EXPECT_DOUBLE_EQ(clip->Length(), 3.0 / 22050);
}

TEST(AudioClip, FloatWavRoundTripsExactly) {
    auto samples = TestClips::Sine(0.1, 440, 0.8f, 48000, 2);
    std::string bytes = Engine::EncodeWav(samples, 48000, 2);
    auto clip = DecodeAudioClip(bytes, "tone");
    // Compared without a tolerance: the samples are written as floats, so nothing is rounded on
    // the way.
    EXPECT_EQ(clip->Samples(), samples);
    EXPECT_DOUBLE_EQ(clip->Length(), 0.1);
}

TEST(AudioClip, OggLengthIsTheEncodedLength) {
    // 1.5 s mono at 44.1 kHz: the decoder gives back every frame encoded.
    auto samples = TestClips::Sine(1.5, 330, 0.5f, 44100, 1);
    auto clip = DecodeAudioClip(TestClips::Ogg(samples, 44100, 1), "theme");
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frames(), samples.size());
    EXPECT_DOUBLE_EQ(clip->Length(), 1.5);
    // Lossy, but the same tone: compare the energy.
    double in = 0, out = 0;
    // Vorbis does not give the same sample values back, so the sums of squares are compared. A
    // clip decoded at 0.9 of its loudness would give 0.81 and fail.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        in += samples[i] * samples[i];
        out += clip->Samples()[i] * clip->Samples()[i];
    }
    EXPECT_NEAR(out / in, 1.0, 0.05);
}

TEST(AudioClip, StereoOggKeepsItsChannelsApart) {
    auto samples = TestClips::Sine(0.5, 220, 0.6f, 48000, 2);
    auto clip = DecodeAudioClip(TestClips::Ogg(samples, 48000, 2), "duet");
    ASSERT_EQ(clip->Channels(), 2);
    double left = 0, right = 0;
    for (std::size_t i = 0; i < clip->Frames(); ++i) {
        // Even places hold the left channel and odd ones the right. The test tone's right channel
        // is half as strong as its left, so the ratio is 0.5; channels mixed together would give
        // 1, and swapped ones 2.
        left += std::abs(clip->Samples()[2 * i]);
        right += std::abs(clip->Samples()[2 * i + 1]);
    }
    EXPECT_NEAR(right / left, 0.5, 0.05);
}

struct BadClip {
    std::string name;
    // A std::string carries its own length, which matters because the bytes of a clip contain
    // zeros.
    std::string bytes;
    std::string reason;  // a part of the message
};

// Takes its own copy, so the caller's clip stays whole for the next row. `keep` must not be larger
// than the clip, or resize() would add zeros instead of cutting.
std::string Truncated(std::string bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// Most rows begin as a good clip with one thing spoiled, so the reason in the message can come
// only from that change.
std::vector<BadClip> BadClips() {
    auto tone = TestClips::Sine(1.0, 440, 0.5f, 48000, 1);
    std::string ogg = TestClips::Ogg(tone, 48000, 1);
    std::string wav = TestClips::Wav16(tone, 48000, 1);
    std::string hole = ogg;
    // A run of bytes in the middle of the stream overwritten: pages lose sync.
    for (std::size_t i = ogg.size() / 2; i < ogg.size() / 2 + 64; ++i) {
        hole[i] = 'x';
    }
    // Six channels of two bytes make a frame of 12 bytes. Both header fields are changed so that
    // they agree, and only the number of channels is left to refuse.
    std::string surround = TestClips::Wav16(TestClips::Constant(4, 0.1f, 2), 48000, 2);
    surround[22] = 6;   // six channels
    surround[32] = 12;  // and the frame size to match
    std::string adpcm = wav;
    // The format code in the header: 1 is plain PCM and 2 is ADPCM. The samples stay as they are,
    // since the code alone must be enough to refuse the clip.
    adpcm[20] = 2;
    // Eleven minutes of 8 kHz 8-bit mono: past the ten minutes a clip may last.
    std::string eleven = TestClips::Wav16({}, 8000, 1);
    eleven[34] = 8;  // 8 bits
    eleven[32] = 1;  // one byte per frame
    // 660 s at 8000 bytes a second. In 8-bit WAV the samples are unsigned, and 0x80 is silence.
    std::string body(660u * 8000u, '\x80');
    // Writes the data size into the header with the lowest byte first: 5,280,000 is 0x509100 and
    // becomes 00 91 50 00. Without it the header would still promise no samples.
    for (int i = 0; i < 4; ++i) {
        eleven[40 + i] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    }
    eleven += body;
    std::string slow = wav;
    // Lowest byte first again: A0 0F 00 reads as 0x0FA0, which is 4000. The cast is there because
    // 0xA0 does not fit a signed char.
    slow[24] = static_cast<char>(0xA0);  // 4000 Hz
    slow[25] = 0x0F;
    slow[26] = 0;
    return {
        {"a text file", "This is not a sound, it is a note.", "is not audio"},
        {"a PNG picture", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0'),
         "is not audio"},
        {"no bytes", "", "is empty"},
        {"an OGG cut in the middle", Truncated(ogg, ogg.size() / 2), "is truncated"},
        {"an OGG without its last page", Truncated(ogg, ogg.size() - 1), "is truncated"},
        {"an OGG of its first bytes", Truncated(ogg, 30), "is truncated"},
        {"an OGG with a damaged middle", hole, "is damaged"},
        {"a WAV cut in its data", Truncated(wav, wav.size() / 2), "is truncated"},
        {"a WAV cut in its header", Truncated(wav, 30), "is truncated"},
        {"a WAV of six channels", surround, "6 channels"},
        {"a compressed WAV", adpcm, "compressed"},
        {"a WAV longer than ten minutes", eleven, "is longer than 10 minutes"},
        {"a WAV at 4000 Hz", slow, "sample rate of 4000 Hz"},
    };
}

class BadClipTest : public ::testing::TestWithParam<BadClip> {};

TEST_P(BadClipTest, DecodingNamesTheClipAndWhatIsWrong) {
    try {
        // The WAV rows are given an .ogg path too, and still have to fail for their own reasons,
        // so the format must be found from the bytes and not from the name.
        DecodeAudioClip(GetParam().bytes, "horn", "Audio/Sounds/horn.ogg");
        FAIL() << "decoded";
    } catch (const AudioClipError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("Audio/Sounds/horn.ogg"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
    }
}

TEST_P(BadClipTest, LoadingLogsOneErrorAndGivesNoClip) {
    Testing::LogCapture log;
    // Loading meets the same bytes without throwing: the caller gets null, and the log exactly one
    // error, not one for each layer the failure passes through.
    EXPECT_EQ(Engine::LoadAudioClip(GetParam().bytes, "horn", "Audio/Sounds/horn.ogg"), nullptr);
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "Audio/Sounds/horn.ogg"));
}

// Both tests above run on every row, so a new kind of damage needs only a new row in BadClips().
INSTANTIATE_TEST_SUITE_P(Bytes, BadClipTest, ::testing::ValuesIn(BadClips()), [](const auto& info) {
    return TestCases::Name(info.index, info.param.name);
});

TEST(AudioClip, AMissingFileIsLoggedAndGivesNoClip) {
    // The folder is new and empty, so the file cannot be there.
    Testing::TempDir dir;
    Testing::LogCapture log;
    EXPECT_EQ(Engine::LoadAudioClipFile(dir / "nothing.ogg"), nullptr);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Error, "nothing.ogg"));
}

TEST(AudioClip, AFileIsNamedAfterItsStem) {
    Testing::TempDir dir;
    // 480 frames at 48000 a second are the 0.01 s expected below.
    Engine::WriteFileAtomically(dir / "page.wav",
                                TestClips::Wav16(TestClips::Constant(480, 0.25f), 48000, 1));
    auto clip = Engine::LoadAudioClipFile(dir / "page.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "page");
    EXPECT_DOUBLE_EQ(clip->Length(), 0.01);
}

}  // namespace

namespace {

// Every clip the game ships decodes: a clip cut short when it was made or
// committed would otherwise be found only by a player who hears nothing.
TEST(BundledClips, EveryClipOfTheBundledDataDecodes) {
    std::filesystem::path folder = std::filesystem::path(STORIES_DATA_DIR) / "Audio";
    // A checkout without the audio data skips the test and does not fail it.
    if (!std::filesystem::is_directory(folder)) {
        GTEST_SKIP() << "no bundled audio";
    }
    std::size_t clips = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        auto extension = entry.path().extension();
        if (extension != ".ogg" && extension != ".wav") {
            continue;
        }
        auto bytes = Engine::ReadFile(entry.path());
        ASSERT_TRUE(bytes) << entry.path();
        // Caught inside the loop, so a bad clip is recorded and the search goes on: one run lists
        // all the broken clips. A file that cannot be read stops the test at once.
        try {
            auto clip = Engine::DecodeAudioClip(*bytes, entry.path().stem().string(),
                                                entry.path().string());
            EXPECT_GT(clip->Length(), 0.0) << entry.path();
        } catch (const Engine::AudioClipError& e) {
            ADD_FAILURE() << e.what();
        }
        ++clips;
    }
    // Without this, a folder with no clips in it would pass with nothing checked.
    EXPECT_GT(clips, 0u);
}

}  // namespace
