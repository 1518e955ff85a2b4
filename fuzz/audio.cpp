// The audio manifest: any text is read into a library or refused with a place;
// what is accepted names clips by relative paths inside the data folder, each
// id once.

#include <string>
#include <string_view>

#include "audio/AudioLibrary.h"
#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"

namespace {

// Checks a path segment by segment, so "a/../b" is refused at ".." while "a..b/c" passes.
bool StaysInside(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    std::size_t start = 0;
    // The `<=` gives a trailing slash its empty last segment: for "a/" the second round starts at
    // 2, equal to the size, and refuses it. For "a/b" the start becomes 4, past the size of 3, and
    // the loop ends.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Stories::Audio::AudioLibrary;
    try {
        AudioLibrary library =
            AudioLibrary::FromJson(StoriesFuzz::Text(data, size), "manifest.json");
        for (const auto& [id, element] : library.Audios()) {
            if (!StaysInside(element.Path()) || !StaysInside(element.PathIn("En"))) {
                StoriesFuzz::Broken("an accepted clip path leaves the data folder");
            }
            // The slash is part of the comparison so that the id "rain" does not match "fx/train".
            bool lastPart =
                element.Path() == id.Value() || element.Path().ends_with("/" + id.Value());
            if (id.IsEmpty() || !lastPart) {
                StoriesFuzz::Broken("a clip's id is not the last part of its path");
            }
            // Compares addresses: Find has to return this very element, not an equal one.
            if (library.Find(id) != &element) {
                StoriesFuzz::Broken("a clip is not found by its own id");
            }
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
