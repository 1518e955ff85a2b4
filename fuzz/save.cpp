// The save file: read; what was read, written and read again, gives the same text.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "logic/SaveFile.h"

// Reads a save, writes it, reads that back and writes it again. Input that the first read refuses
// ends the run quietly, but a refusal of the program's own output is an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using namespace Stories::Logic;
    std::unique_ptr<StaticGameState> state;
    try {
        state = ParseState(StoriesFuzz::Text(data, size), "GameState_1.json");
    } catch (const SaveFileError&) {
        return 0;
    }
    std::string written = SerializeState(*state);
    std::unique_ptr<StaticGameState> again;
    try {
        again = ParseState(written, "written");
    } catch (const SaveFileError&) {
        StoriesFuzz::Broken("a written save file cannot be read back");
    }
    // Compares the two written texts, not the input, which may be spaced or ordered differently
    // from what the writer gives.
    if (SerializeState(*again) != written) {
        StoriesFuzz::Broken("a save file read back is written differently");
    }
    return 0;
}
