// A `stories play` transcript as autoplay reads its runs': read whole or refused
// with the file and the line; what is read names only lines the text has.

#include <sstream>
#include <stdexcept>
#include <string>

#include "apps/stories/autoplay/Coverage.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    try {
        const auto record = StoriesTool::Autoplay::ReadTranscript(in, "run.jsonl");
        if (record.visits.size() + record.follows.size() + record.errors.size() > lines) {
            StoriesFuzz::Broken("more events than lines were read");
        }
        for (const auto& [node, link] : record.follows) {
            if (link < 0) {
                StoriesFuzz::Broken("a negative link number was read");
            }
        }
    } catch (const std::runtime_error& e) {
        if (std::string(e.what()).rfind("run.jsonl", 0) != 0) {
            StoriesFuzz::Broken("a refused transcript did not name the file");
        }
    }
    return 0;
}
