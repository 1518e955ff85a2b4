// A guitar minigame's data file as the game reads it: refused with the place, or
// read within the limits, its result always one of the three.

#include "fuzz/FuzzSupport.h"
#include "minigames/guitar/GuitarMinigameModel.h"
#include "platform/core/JsonReader.h"

// Runs one input through the song reader and then through the result model. A refused text ends in
// the handler, which checks only that the error names the source passed in. A song that was read
// has its note times checked, then goes to one model that is asked for its result before each
// added point.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StoriesFuzz::QuietLog();
    using namespace Stories::Minigames::Guitar;
    try {
        auto song = ReadGuitarMinigameData(StoriesFuzz::Text(data, size), "song.json");
        if (song.NoteSpawnerData.TimePoints.size() > kMaxTimePoints) {
            StoriesFuzz::Broken("more time points than the limit were read");
        }
        for (float t : song.NoteSpawnerData.TimePoints) {
            // Written as a negated range so that NaN, which fails both comparisons, is reported
            // too.
            if (!(t >= 0 && t <= kMaxSeconds)) {
                StoriesFuzz::Broken("a time point out of range was read");
            }
        }
        GuitarMinigameModel model;
        model.SetData(song);
        // Goes one point past the note count, so a score above the number of notes is also asked
        // for.
        for (std::size_t hits = 0; hits <= song.NoteSpawnerData.TimePoints.size() + 1; ++hits) {
            const int result = model.GetRezult();
            if (result < 0 || result > 2) {
                StoriesFuzz::Broken("a result outside 0, 1 and 2");
            }
            if (song.NoteSpawnerData.TimePoints.empty() && result != 0) {
                StoriesFuzz::Broken("a song without notes gave more than the lowest result");
            }
            model.AddPoint();
            // Caps the work on long songs: the last pass has hits at 65.
            if (hits > 64) {
                break;
            }
        }
    } catch (const Engine::JsonError& e) {
        if (e.Source() != "song.json") {
            StoriesFuzz::Broken("a refusal did not name the file");
        }
    }
    return 0;
}
