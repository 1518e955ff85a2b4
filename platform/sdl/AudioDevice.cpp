#include "platform/sdl/AudioDevice.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace Engine {

namespace {

constexpr std::size_t BytesPerFrame = sizeof(float) * AudioFormat::Channels;

std::size_t BytesFor(double seconds) {
    return static_cast<std::size_t>(seconds * AudioFormat::SampleRate) * BytesPerFrame;
}

}  // namespace

DeviceAudioOutput::DeviceAudioOutput() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound device (") + SDL_GetError() +
                     "); the game plays silently");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = AudioFormat::SampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = AudioFormat::Channels;
    want.samples = 1024;
    want.callback = nullptr;  // the mix is queued from the main thread
    // No changes allowed: where the device differs, SDL converts our format to its own.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (_device == 0) {
        Log::Warning(std::string("No sound device (") + SDL_GetError() +
                     "); the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Debug(std::string("Sound device opened (") + (driver ? driver : "?") + ")");
    QueueSilence(CushionSeconds);
    SDL_PauseAudioDevice(_device, 0);
}

DeviceAudioOutput::~DeviceAudioOutput() {
    if (_device != 0) {
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

double DeviceAudioOutput::QueuedSeconds() const {
    if (_device == 0) {
        return 0;
    }
    return static_cast<double>(SDL_GetQueuedAudioSize(_device)) / BytesPerFrame /
           AudioFormat::SampleRate;
}

void DeviceAudioOutput::QueueSilence(double seconds) {
    std::vector<char> silence(BytesFor(seconds), 0);  // 0.0f is all zero bytes
    SDL_QueueAudio(_device, silence.data(), static_cast<Uint32>(silence.size()));
}

void DeviceAudioOutput::Write(std::span<const float> samples) {
    if (_device == 0 || samples.empty()) {
        return;
    }
    Uint32 queued = SDL_GetQueuedAudioSize(_device);
    if (queued > BytesFor(MaxQueuedSeconds)) {
        // The device fell behind the game (its clock runs slower than ours):
        // start again from the cushion rather than let the lag grow.
        SDL_ClearQueuedAudio(_device);
        queued = 0;
    }
    if (queued == 0) {
        // The queue ran dry (a long frame): the cushion first, so the next short
        // frame does not run dry again at once.
        QueueSilence(CushionSeconds);
    }
    SDL_QueueAudio(_device, samples.data(), static_cast<Uint32>(samples.size_bytes()));
}

DeviceAudioOutput& InstallDeviceAudio(World& world) {
    auto output = std::make_unique<DeviceAudioOutput>();
    DeviceAudioOutput& ref = *output;
    world.Service<AudioMixer>().SetOutput(std::move(output));
    return ref;
}

}  // namespace Engine
