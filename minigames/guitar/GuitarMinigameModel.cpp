/*
 * Keeps the score of a guitar run and turns it into a result. Init reads the data and SetData
 * stores it; hits are then counted until End fixes the result that Match compares. GetRezult and
 * GetApplauseTrack work from the live count, so ask them before End clears it.
 */
#include "minigames/guitar/GuitarMinigameModel.h"

#include <utility>

#include "platform/core/Log.h"

namespace Stories::Minigames::Guitar {

GuitarMinigameModel::GuitarMinigameModel(Startup::ILogicServices& services)
    : _services(&services) {}

GuitarMinigameModel::GuitarMinigameModel() = default;

void GuitarMinigameModel::Init(const std::string& rawLogic) {
    Init(rawLogic, "the guitar minigame's data file");
}

void GuitarMinigameModel::Init(const std::string& rawLogic, const std::string& source) {
    SetData(ReadGuitarMinigameData(rawLogic, source));
    if (TimePoints().empty()) {
        // With no notes every share of hits would pass every threshold; a song
        // nobody could play gives the lowest result instead.
        Engine::Log::Warning("The guitar minigame \"" + _data.Id + "\" (" + source +
                             ") has no time points: no note falls and it gives the lowest "
                             "result");
    }
}

void GuitarMinigameModel::SetData(GuitarMinigameData data) {
    // The ids below are built from _data because the parameter has been moved from. Their order
    // follows the result values: bad, normal, good.
    _data = std::move(data);
    _applauseTracks = {Audio::AudioId(), Audio::AudioId(TrackAudioId(_data.ApplauseLowTrack)),
                       Audio::AudioId(TrackAudioId(_data.ApplauseHeightTrack))};
}

void GuitarMinigameModel::Restart() {
    _points = 0;
}

void GuitarMinigameModel::End() {
    // Must come before the reset, or the result would be taken from a count of 0.
    _rezult = GetRezult();
    _points = 0;
}

std::int32_t GuitarMinigameModel::GetRezult() const {
    const auto& points = TimePoints();
    if (points.empty()) {
        return kBad;
    }
    const float count = static_cast<float>(points.size());
    const float hits = static_cast<float>(_points);
    // With thresholds 80 and 50 and 10 notes, 8 hits are good, 5 to 7 normal and 4 bad. Good is
    // tested first, so it wins when both thresholds are met.
    if (static_cast<float>(_data.MinigameRezultData.GoodPercent) / 100.0f * count <= hits) {
        return kGood;
    }
    if (static_cast<float>(_data.MinigameRezultData.NormalPercent) / 100.0f * count <= hits) {
        return kNormal;
    }
    return kBad;
}

const Audio::AudioId& GuitarMinigameModel::GetApplauseTrack() const {
    // GetRezult never returns kNoResult, so the index stays within 0 to 2.
    return _applauseTracks[static_cast<std::size_t>(GetRezult())];
}

}  // namespace Stories::Minigames::Guitar
