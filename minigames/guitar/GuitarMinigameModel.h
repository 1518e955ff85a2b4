#pragma once

// The model of a guitar minigame: its data, the notes hit in the current run and
// the result the node's choice links wait on (0 bad, 1 normal, 2 good).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "minigames/IMinigame.h"
#include "minigames/guitar/GuitarMinigameData.h"
#include "scheme/Ids.h"

namespace Stories::Startup {
class ILogicServices;
}

namespace Stories::Minigames::Guitar {

class GuitarMinigameModel final : public IMinigameModel, public Gameplay::Data::IChoiceMatcher {
public:
    static constexpr std::int32_t kNoResult = -1;
    static constexpr std::int32_t kBad = 0;
    static constexpr std::int32_t kNormal = 1;
    static constexpr std::int32_t kGood = 2;

    explicit GuitarMinigameModel(Startup::ILogicServices& services);
    // A model of `data` already read (tests and tools).
    GuitarMinigameModel();

    // Reads the data file (see GuitarMinigameData.h; `source` names it in errors)
    // and builds the applause tracks. A file without time points is taken with a
    // warning: no note falls and the run gives the lowest result.
    void Init(const std::string& rawLogic) override;
    void Init(const std::string& rawLogic, const std::string& source);
    void SetData(GuitarMinigameData data);
    // A new run: no note hit yet. The result of an earlier run stays.
    void Restart() override;
    // The run's result becomes the model's; the count starts again.
    void End() override;
    bool Match(int choiceIndx) const override { return choiceIndx == _rezult; }

    // One more note hit.
    void AddPoint() { ++_points; }
    std::int32_t Points() const { return _points; }
    // -1 until the end button was used, then 0, 1 or 2.
    std::int32_t Rezult() const { return _rezult; }
    // What the current count gives: 2 when GoodPercent / 100 x notes <= hits,
    // else 1 when NormalPercent / 100 x notes <= hits, else 0; 0 without notes.
    std::int32_t GetRezult() const;
    // The applause of the current count's result; empty for a bad one.
    const Audio::AudioId& GetApplauseTrack() const;

    const GuitarMinigameData& Data() const { return _data; }
    Audio::AudioId Music() const { return Audio::AudioId(TrackAudioId(_data.MusicTrack)); }
    Audio::AudioId Sound() const { return Audio::AudioId(TrackAudioId(_data.SoundTrack)); }
    const std::string& MusicResourcePath() const { return _data.MusicTrack; }
    const std::string& SoundResourcePath() const { return _data.SoundTrack; }
    float StartDelay() const { return _data.StartDelay; }
    float EndDelay() const { return _data.EndDelay; }
    const std::vector<float>& TimePoints() const { return _data.NoteSpawnerData.TimePoints; }
    float NoteFallingTime() const { return _data.NoteSpawnerData.NoteFallingTime; }

private:
    Startup::ILogicServices* _services = nullptr;
    GuitarMinigameData _data;
    std::int32_t _points = 0;
    std::int32_t _rezult = kNoResult;
    std::array<Audio::AudioId, 3> _applauseTracks;
};

}  // namespace Stories::Minigames::Guitar
