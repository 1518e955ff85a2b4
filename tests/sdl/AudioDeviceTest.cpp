// The sound device output: what reaches the device is the mix, sample for
// sample, after a short cushion of silence; a machine without a device gets one
// warning and silence. SDL's "disk" driver stands in for a sound card: it
// writes what it plays into a file, at the pace a card would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "platform/sdl/AudioDevice.h"
#include "tests/platform/Support.h"

namespace {

using Engine::AudioFormat;
using Engine::DeviceAudioOutput;

std::vector<float> Block(std::size_t frames, float first) {
    std::vector<float> block(2 * frames);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = first + static_cast<float>(i) * 1e-5f;
    }
    return block;
}

TEST(DeviceAudioOutput, TheDevicePlaysTheMixAfterItsCushion) {
    Testing::TempDir dir;
    auto file = dir / "played.raw";
    Testing::EnvGuard env;
    env.Set("SDL_AUDIODRIVER", "disk");
    env.Set("SDL_DISKAUDIOFILE", file.c_str());
    std::vector<float> sent;
    {
        DeviceAudioOutput device;
        ASSERT_TRUE(device.Opened());
        for (int f = 0; f < 6; ++f) {
            auto block = Block(800, 0.1f * static_cast<float>(f + 1));
            device.Write(block);
            sent.insert(sent.end(), block.begin(), block.end());
        }
        // Until the device has played all of it.
        for (int i = 0; i < 300 && device.QueuedSeconds() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    auto bytes = Engine::ReadFile(file);
    ASSERT_TRUE(bytes);
    std::vector<float> played(bytes->size() / sizeof(float));
    std::memcpy(played.data(), bytes->data(), played.size() * sizeof(float));
    std::size_t cushion =
        static_cast<std::size_t>(DeviceAudioOutput::CushionSeconds * AudioFormat::SampleRate) * 2;
    // Silence first: the cushion, and whatever the device played while it
    // waited for the first block on a busy machine.
    std::size_t start = 0;
    while (start < played.size() && played[start] == 0.0f) {
        ++start;
    }
    EXPECT_GE(start, cushion);
    // A machine busy enough to starve the device between two writes makes it
    // play silence there, so what must arrive whole and in order is the mix
    // without the silence (no sent sample is zero).
    std::vector<float> heard;
    for (std::size_t i = start; i < played.size(); ++i) {
        if (played[i] != 0.0f) {
            heard.push_back(played[i]);
        }
    }
    ASSERT_EQ(heard.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        ASSERT_EQ(heard[i], sent[i]) << i;
    }
    SDL_Quit();
}

TEST(DeviceAudioOutput, WithoutADeviceItWarnsOnceAndStaysSilent) {
    Testing::EnvGuard env;
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    Testing::LogCapture log;
    DeviceAudioOutput device;
    EXPECT_FALSE(device.Opened());
    auto block = Block(800, 0.5f);
    device.Write(block);
    device.Write(block);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Find(Engine::LogLevel::Warning, "No sound device ("));
    EXPECT_TRUE(log.Find(Engine::LogLevel::Warning, "the game plays silently"));
    SDL_Quit();
}

}  // namespace
