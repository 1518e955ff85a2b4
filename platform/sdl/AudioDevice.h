#pragma once

// The sound device of the desktop: the world's mix (the one a headless run
// captures) queued to SDL's audio device. The game's frames make the sound and
// the device plays it a little later; a short cushion of silence absorbs the
// unevenness of frame times.

#include <SDL.h>

#include <span>

#include "platform/audio/Audio.h"

namespace Engine {

class DeviceAudioOutput final : public AudioOutput {
public:
    // Opens the default sound device. When the machine has none (or SDL cannot
    // open it) one warning is logged and the output stays silent: Opened() is false.
    DeviceAudioOutput();
    ~DeviceAudioOutput() override;
    DeviceAudioOutput(const DeviceAudioOutput&) = delete;
    DeviceAudioOutput& operator=(const DeviceAudioOutput&) = delete;

    void Write(std::span<const float> samples) override;
    bool Opened() const { return _device != 0; }
    // Sound handed to the device and not yet played.
    double QueuedSeconds() const;

    // Silence queued ahead of the sound: enough for the longest ordinary frame.
    static constexpr double CushionSeconds = 0.05;
    // More than this queued (the game ran faster than the device) is dropped, so
    // the sound never lags the picture by more.
    static constexpr double MaxQueuedSeconds = 0.25;

private:
    void QueueSilence(double seconds);

    SDL_AudioDeviceID _device = 0;
};

// Makes the device the world's audio output (silent, with one warning, without one).
DeviceAudioOutput& InstallDeviceAudio(World& world);

}  // namespace Engine
