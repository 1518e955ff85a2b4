// The languages file: a JSON array of language descriptions, then the supported
// languages made from it.

#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "localization/Localization.h"
#include "localization/game/LocaleFiles.h"
#include "platform/core/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    std::string_view text = StoriesFuzz::Text(data, size);
    auto& supported = Vesk::Localization::Localization::SupportedLanguages();
    supported.clear();
    try {
        auto languages = Stories::Localization::ReadLanguagesFile(text, "Locales/languages");
        if (languages.size() > Stories::Localization::LocaleFileLimits::kMaxLanguages) {
            StoriesFuzz::Broken("more languages than the limit were read");
        }
        Stories::Localization::FillSupportedLanguages(languages);
    } catch (const Engine::JsonError&) {
    } catch (const std::invalid_argument&) {
        // a language given twice, or input ranges that do not read
    }
    if (supported.size() > 2) {
        StoriesFuzz::Broken("a language the game does not know was added");
    }
    return 0;
}
