/*
 * Maps each written audio action to one call on the IAudioController interface and keeps no state,
 * so the controller decides what an unknown id or a wrong type does. Leaving a scene goes through
 * the same interface.
 */
#include "audio/AudioActions.h"

#include <stdexcept>

#include "platform/core/Log.h"

namespace Stories::Audio {

void RunAudioActions(IAudioController& controller, const Logic::Settings::AudioData& audio) {
    using Logic::Settings::AudioActionType;
    for (const auto& action : audio.Actions()) {
        switch (action.Type()) {
            case AudioActionType::Play:
                if (action.Id().empty()) {
                    Engine::Log::Warning("An audio action Play names no audio id");
                } else {
                    controller.Play(action.Id().front(), action.Looped(), action.Delay(),
                                    action.FadeIn());
                }
                break;
            case AudioActionType::Stop:
                if (action.Id().empty()) {
                    Engine::Log::Warning("An audio action Stop names no audio id");
                } else {
                    controller.Stop(action.Id().front(), action.FadeOut());
                }
                break;
            case AudioActionType::StopAll:
                // Reaches sounds only; music goes on until a StopAllMusic action.
                controller.StopAllSoundEffect(action.FadeOut());
                break;
            case AudioActionType::PlayCollection:
                // An empty id list is passed on without a warning, unlike Play and Stop.
                controller.PlayCollection(action.Id(), action.Looped(), action.Delay(),
                                          action.FadeIn(), action.Shuffle());
                break;
            case AudioActionType::StopAllMusic:
                controller.StopMusicCollection();
                break;
            default:
                // Actions before the invalid one have already run and are not undone.
                throw std::invalid_argument("Using invalid AudioActionType");
        }
    }
}

void StopSceneAudio(IAudioController& controller) {
    controller.StopAllSoundEffect(0.25f);
    // Takes no fade time, so the controller picks the music's own.
    controller.StopMusicCollection();
}

}  // namespace Stories::Audio
