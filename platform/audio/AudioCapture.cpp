/*
 * Keeps the mix, either in a growing vector or streamed through an AtomicFileWriter into a WAV
 * file. The streamed file starts with a header for zero samples, each Write appends raw floats
 * behind it, and Finish overwrites that header in place with the real sizes before committing.
 * RecordToWav hands such a recording to the world's mixer as its output.
 */
#include "platform/audio/AudioCapture.h"

#include "platform/core/Log.h"

namespace Engine {

namespace {

// 12 bytes of RIFF and WAVE, 26 of format chunk, 12 of fact chunk and 8 of data chunk header;
// Write and Finish both count on it.
constexpr std::size_t HeaderBytes = 58;  // what EncodeWav puts before the samples
constexpr std::uint64_t MaxDataBytes = 0xFFFFFFFFull - HeaderBytes;

std::string_view Bytes(std::span<const float> samples) {
    return {reinterpret_cast<const char*>(samples.data()), samples.size_bytes()};
}

}  // namespace

void AudioCapture::Write(std::span<const float> samples) {
    _samples.insert(_samples.end(), samples.begin(), samples.end());
}

void AudioCapture::WriteWav(const std::filesystem::path& file) const {
    WriteFileAtomically(file, EncodeWav(_samples, AudioFormat::SampleRate, AudioFormat::Channels));
}

WavFileOutput::WavFileOutput(std::filesystem::path file) : _file(std::move(file)) {
    _writer.emplace(_file);
    _writer->Append(EncodeWav(nullptr, 0, AudioFormat::SampleRate, AudioFormat::Channels));
}

void WavFileOutput::Write(std::span<const float> samples) {
    if (!_writer || _full) {
        return;
    }
    // What is left is rounded down to whole stereo frames of 8 bytes: an empty file has 4294967237
    // bytes of room, of which 4294967232 are used.
    std::uint64_t room = MaxDataBytes - (_writer->Size() - HeaderBytes);
    room -= room % (sizeof(float) * AudioFormat::Channels);
    if (samples.size_bytes() > room) {
        samples = samples.first(room / sizeof(float));
        _full = true;
        Log::Warning("The sound recording " + _file.string() +
                     " reached the 4 GiB a WAV file can hold; the rest of the run is not in it");
    }
    _writer->Append(Bytes(samples));
    _frames += samples.size() / AudioFormat::Channels;
}

void WavFileOutput::Finish() {
    if (!_writer) {
        return;
    }
    std::uint64_t samples = _frames * AudioFormat::Channels;
    // The header of a file of this many samples; only its sizes differ from the
    // one written first.
    std::string header = EncodeWav(nullptr, 0, AudioFormat::SampleRate, AudioFormat::Channels);
    std::uint64_t dataBytes = samples * sizeof(float);
    auto put = [&header](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            header[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    // These offsets follow EncodeWav's layout: RIFF size at 4, frame count at 46, data size at 54.
    put(4, static_cast<std::uint32_t>(HeaderBytes - 8 + dataBytes));
    put(46, static_cast<std::uint32_t>(_frames));
    put(54, static_cast<std::uint32_t>(dataBytes));
    _writer->WriteAt(0, header);
    _writer->Commit();
    _writer.reset();
}

WavFileOutput& RecordToWav(World& world, const std::filesystem::path& file) {
    auto output = std::make_unique<WavFileOutput>(file);
    // Taken before the move; it holds until the mixer's output is replaced.
    WavFileOutput& recording = *output;
    world.Service<AudioMixer>().SetOutput(std::move(output));
    return recording;
}

double WavFileOutput::Seconds() const {
    return static_cast<double>(_frames) / AudioFormat::SampleRate;
}

}  // namespace Engine
