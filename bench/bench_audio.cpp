// Benchmarks of the sound, each with a baseline measured in the same run:
//   - mixing one 60 Hz frame (800 stereo frames at 48 kHz) with 30 sounds and two
//     music tracks playing, against the same frame with nothing playing
//     (BM_MixFrame/0, the baseline); "frame_percent" is the part of a 60 Hz frame
//     (16.7 ms) the mixing takes, in percent. The sounds are as the game plays them: mono and
//     stereo, at 48 and 44.1 kHz, with the random pitch of effects, every one
//     fading (its volume set every frame); the music is stereo at 44.1 kHz;
//   - one whole world frame with that sound against one with none;
//   - decoding a 3-minute stereo OGG Vorbis file (44.1 kHz) against reading its
//     bytes from the file (BM_ReadOggBytes, the baseline).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "tests/mixer/Clips.h"

namespace {

constexpr std::size_t FrameSamples = Engine::AudioFormat::SampleRate / 60;

benchmark::Counter FramePercent() {
    // 100 × (seconds per iteration) / (1/60 s)
    return benchmark::Counter(
        1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

Engine::AudioClipPtr Tone(const char* name, double seconds, double hz, int rate, int channels) {
    return std::make_shared<const Engine::AudioClip>(
        name, rate, channels, TestClips::Sine(seconds, hz, 0.3f, rate, channels));
}

struct Scene {
    Engine::World world{std::make_unique<Engine::FixedStepClock>(1.0 / 60.0)};
    Engine::AudioMixer& mixer = world.Service<Engine::AudioMixer>();
    std::vector<Engine::AudioSource*> sounds;

    explicit Scene(int sources) {
        auto& music = mixer.Group("Music");
        auto& sound = mixer.Group("Sound");
        music.SetVolumeDb(-6);
        sound.SetVolumeDb(-3);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> pitch(0.83f, 1.17f);
        std::vector<Engine::AudioClipPtr> clips = {
            Tone("click", 2.0, 880, 48000, 1), Tone("horn", 2.5, 220, 44100, 2),
            Tone("page", 1.5, 660, 44100, 1), Tone("step", 3.0, 440, 48000, 2)};
        auto tracks = std::vector<Engine::AudioClipPtr>{Tone("theme", 20, 110, 44100, 2),
                                                        Tone("rain", 20, 150, 44100, 2)};
        for (int i = 0; i < sources; ++i) {
            auto& s = world.CreateObject("Speaker").AddComponent<Engine::AudioSource>();
            bool isMusic = i < 2;
            s.SetClip(isMusic ? tracks[static_cast<std::size_t>(i)]
                              : clips[static_cast<std::size_t>(i) % clips.size()]);
            s.SetOutputGroup(isMusic ? &music : &sound);
            s.SetPitch(isMusic ? 1.0f : pitch(random));
            s.SetLoop(true);
            s.Play();
            sounds.push_back(&s);
        }
    }
    // Every source fades a little: volumes change every frame, as in a fade.
    void Fade(std::uint64_t frame) {
        float v = 0.5f + 0.4f * static_cast<float>(frame % 60) / 60.0f;
        for (auto* s : sounds) {
            s->SetVolume(v);
        }
    }
};

void BM_MixFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<float> out(2 * FrameSamples);
    std::uint64_t frame = 0;
    for (auto _ : state) {
        scene.Fade(frame++);
        scene.mixer.Mix(FrameSamples, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frame_percent"] = FramePercent();
}
BENCHMARK(BM_MixFrame)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_WorldFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::uint64_t frame = 0;
    for (auto _ : state) {
        scene.Fade(frame++);
        scene.world.Frame();
    }
    state.counters["frame_percent"] = FramePercent();
}
BENCHMARK(BM_WorldFrame)->Arg(0)->Arg(32)->Unit(benchmark::kMicrosecond);

// A 3-minute stereo track at 44.1 kHz: chords with a beat and a little noise,
// so the encoder has music-like work, written once per run.
std::filesystem::path madeTrack;  // removed at the end of the run

const std::filesystem::path& ThreeMinuteOgg() {
    static const std::filesystem::path file = [] {
        const int rate = 44100;
        const std::size_t frames = 180u * rate;
        std::vector<float> samples(2 * frames);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
        const double notes[] = {220.0, 277.18, 329.63, 440.0};
        for (std::size_t i = 0; i < frames; ++i) {
            double t = static_cast<double>(i) / rate;
            double chord = (static_cast<std::size_t>(t / 2) % 2) ? 1.5 : 1.0;
            double beat = 0.6 + 0.4 * std::exp(-8 * std::fmod(t, 0.5));
            double v = 0;
            for (double n : notes) {
                v += std::sin(2 * 3.141592653589793 * n * chord * t);
            }
            auto s = static_cast<float>(0.15 * beat * v);
            samples[2 * i] = s + noise(random);
            samples[2 * i + 1] = 0.8f * s + noise(random);
        }
        auto path = std::filesystem::temp_directory_path() /
                    ("stories-bench-track-" + std::to_string(::getpid()) + ".ogg");
        Engine::WriteFileAtomically(path, TestClips::Ogg(samples, rate, 2));
        madeTrack = path;
        return path;
    }();
    return file;
}

void BM_ReadOggBytes(benchmark::State& state) {
    const auto& file = ThreeMinuteOgg();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = Engine::ReadFile(file);
        bytes = data->size();
        benchmark::DoNotOptimize(data);
    }
    state.counters["file_MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_ReadOggBytes)->Unit(benchmark::kMillisecond);

void BM_LoadOgg3Minutes(benchmark::State& state) {
    const auto& file = ThreeMinuteOgg();
    double seconds = 0;
    for (auto _ : state) {
        auto clip = Engine::LoadAudioClipFile(file);
        seconds = clip->Length();
        benchmark::DoNotOptimize(clip);
    }
    state.counters["clip_s"] = seconds;
}
BENCHMARK(BM_LoadOgg3Minutes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (!madeTrack.empty()) {
        std::filesystem::remove(madeTrack, ec);
    }
    return 0;
}
