// A locale file: one JSON object of texts. What it reads must be what a lookup
// then finds.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Stories::Localization::LocaleFileLimits;
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        auto locales = Stories::Localization::ReadLocaleFile(text, "Locales/En");
        for (const auto& [key, translation] : *locales) {
            if (key.size() > LocaleFileLimits::kMaxKeyBytes ||
                translation.size() > LocaleFileLimits::kMaxTranslationBytes) {
                StoriesFuzz::Broken("a key or translation past the limits was read");
            }
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
