#pragma once

// Audio clips: the decoded samples of one OGG Vorbis or WAV file.
//
// Both outputs (the sound device and the headless mixer) play the same decoded
// samples through the same mixer, so a clip sounds the same in a test, in a tool
// and in the window. A clip is immutable once decoded and shared by whoever holds
// it (a resource cache, the sources that play it).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The mixer's own format: every frame of the world mixes its length of sound at
// this rate, as interleaved stereo floats in [-1, 1].
struct AudioFormat {
    static constexpr int SampleRate = 48000;
    static constexpr int Channels = 2;
};

// Limits no honest clip reaches; past them decoding stops with a message.
struct AudioClipLimits {
    static constexpr std::size_t MaxBytes = 256u << 20;  // the encoded file
    static constexpr double MaxSeconds = 10 * 60;        // the decoded length
    static constexpr int MinSampleRate = 8000;
    static constexpr int MaxSampleRate = 96000;
};

// A clip that cannot be decoded: the message names the clip and what is wrong.
class AudioClipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AudioClip {
public:
    // `samples` are interleaved, `channels` (1 or 2) per frame, at `sampleRate`.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);

    // The clip's name: its file name without folder or extension ("theme" for
    // "Audio/Music/theme.ogg"), the name sources report.
    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    std::size_t Frames() const { return _frames; }
    // Length in seconds.
    double Length() const { return static_cast<double>(_frames) / _sampleRate; }
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::string _name;
    int _sampleRate;
    int _channels;
    std::size_t _frames;
    std::vector<float> _samples;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// Decodes the bytes of an OGG Vorbis or a WAV file (told apart by their first
// bytes, not by a name). It touches nothing shared, so a loader may decode on
// another thread (a three-minute track takes a good part of a second). Throws AudioClipError naming
// `origin` (the file or resource path; `name` when empty) for bytes that are not audio, a truncated
// or damaged stream, a format the mixer does not play, or a clip past the limits.
AudioClipPtr DecodeAudioClip(std::string_view bytes, std::string name,
                             std::string_view origin = {});

// As DecodeAudioClip, but a clip that does not decode is logged as an error and
// gives nullptr: the game goes on, silent for that clip.
AudioClipPtr LoadAudioClip(std::string_view bytes, std::string name, std::string_view origin = {});

// Reads and decodes a file; the clip is named after the file's stem. A missing
// or unreadable file is logged and gives nullptr as well.
AudioClipPtr LoadAudioClipFile(const std::filesystem::path& file);

// The bytes of a WAV file holding `samples` (interleaved, `channels` per frame)
// as 32-bit floats: what the mixer made, without rounding.
std::string EncodeWav(const float* samples, std::size_t count, int sampleRate, int channels);
std::string EncodeWav(const std::vector<float>& samples, int sampleRate, int channels);

}  // namespace Engine
