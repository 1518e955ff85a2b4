#pragma once

// Outputs for runs without a sound device: the mix kept in memory, or streamed
// into a WAV file. Both hear exactly what the device would play.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Files.h"

namespace Engine {

// Keeps every sample of the mix (tests and tools that look at the sound).
class AudioCapture final : public AudioOutput {
public:
    void Write(std::span<const float> samples) override;
    // Interleaved stereo at AudioFormat::SampleRate.
    const std::vector<float>& Samples() const { return _samples; }
    std::size_t Frames() const { return _samples.size() / AudioFormat::Channels; }
    double Seconds() const { return static_cast<double>(Frames()) / AudioFormat::SampleRate; }
    void Clear() { _samples.clear(); }
    // Writes what was captured as a 32-bit float WAV file, atomically.
    void WriteWav(const std::filesystem::path& file) const;

private:
    std::vector<float> _samples;
};

// Streams the mix into a 32-bit float WAV file, which replaces `file` only when
// Finish() is called: a run that breaks off leaves no torn file. A WAV file holds
// at most 4 GiB (about three hours); past that the recording stops with one
// warning and the file keeps what came before.
class WavFileOutput final : public AudioOutput {
public:
    // Throws std::runtime_error naming the file when it cannot be made.
    explicit WavFileOutput(std::filesystem::path file);
    void Write(std::span<const float> samples) override;
    // Completes the header and puts the file in place. Throws std::runtime_error
    // naming the file on failure. Later writes are dropped.
    void Finish();
    double Seconds() const;
    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    std::optional<AtomicFileWriter> _writer;
    std::uint64_t _frames = 0;
    bool _full = false;
};

// Makes a WAV recording of `file` the world's audio output, for a headless run
// that writes its sound (call Finish() on the result once the run is over).
// Throws std::runtime_error naming the file when it cannot be made.
WavFileOutput& RecordToWav(World& world, const std::filesystem::path& file);

}  // namespace Engine
