// A minigame's data file as the authors' lint reads it: refused with the place,
// or read with at least one time point and no more than the limit.

#include "apps/stories/lint/MinigameFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto summary =
            StoriesTool::Lint::ReadGuitarData(StoriesFuzz::Text(data, size), "song.json");
        if (summary.timePoints == 0 || summary.timePoints > StoriesTool::Lint::kMaxTimePoints) {
            StoriesFuzz::Broken("a data file was read with no time points or past the limit");
        }
    } catch (const Engine::JsonError& e) {
        if (e.Source() != "song.json") {
            StoriesFuzz::Broken("a refusal did not name the file");
        }
    }
    return 0;
}
