// Audio clips: any bytes decode into a clip or fail with the clip's message;
// a clip that decodes holds whole frames of finite samples and plays through
// the mixer within [-1, 1].

#include <cmath>
#include <memory>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Engine::World& world = []() -> Engine::World& {
        StoriesFuzz::QuietLog();
        static Engine::World w;
        return w;
    }();
    Engine::AudioClipPtr clip;
    try {
        clip = Engine::DecodeAudioClip(StoriesFuzz::Text(data, size), "fuzz", "fuzz.ogg");
    } catch (const Engine::AudioClipError&) {
        return 0;
    }
    if (clip->Samples().size() != clip->Frames() * static_cast<std::size_t>(clip->Channels())) {
        StoriesFuzz::Broken("a clip holds a part of a frame");
    }
    for (float s : clip->Samples()) {
        if (!std::isfinite(s)) {
            StoriesFuzz::Broken("a clip holds a sample that is not finite");
        }
    }
    auto& object = world.CreateObject("Speaker");
    auto& source = object.AddComponent<Engine::AudioSource>();
    source.SetClip(clip);
    source.SetLoop(true);
    source.SetPitch(1.17f);
    source.Play();
    std::vector<float> mix(2 * 4800);
    world.Service<Engine::AudioMixer>().Mix(4800, mix.data());
    for (float s : mix) {
        if (!(s >= -1.0f && s <= 1.0f)) {
            StoriesFuzz::Broken("the mix leaves [-1, 1]");
        }
    }
    object.Destroy();
    world.CollectDestroyed();
    return 0;
}
