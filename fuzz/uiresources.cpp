// The UI resource tables and the localized logos: JSON objects of pictures and
// colours by key. The same text goes through both readers.

#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"
#include "resources/UIResources.h"
#include "resources/UIResourcesLocalized.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using namespace Stories::Resources;
    std::string_view text = StoriesFuzz::Text(data, size);
    // No picture is decoded: the readers' own work is what is fuzzed.
    SpriteLoader none = [](std::string_view) { return SpritePtr(); };
    try {
        auto ui = UIResources::Parse(text, "UI/UIResources", none);
        for (const char* table : {"colors", "emotions"}) {
            if (ui->ColorTable(table)->size() > UIResourceLimits::MaxEntries) {
                StoriesFuzz::Broken("more colours than the limit were read");
            }
        }
    } catch (const Engine::JsonError&) {
    }
    try {
        auto logos = UIResourcesLocalized::Parse(text, "UI/UIResourcesLocalized", none);
        if (logos->Logos().size() > UIResourceLimits::MaxEntries) {
            StoriesFuzz::Broken("more logos than the limit were read");
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
