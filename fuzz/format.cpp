// A translation looked up with arguments: the placeholder check, then composite
// formatting, as every localized text with values goes.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "localization/CompositeFormat.h"
#include "localization/LocalesStorage.h"

using Vesk::Localization::FormatArgument;

namespace {

// One of each kind and their edges, so that any placeholder index up to 8 meets a
// number or a text.
const std::vector<FormatArgument>& Arguments() {
    static const std::vector<FormatArgument> args{
        1234.5678,
        std::int64_t{-42},
        std::string("Анна Мария"),
        std::numeric_limits<double>::max(),
        std::numeric_limits<std::int64_t>::min(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        std::string(),
    };
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Vesk::Localization;
    std::string translation(StoriesFuzz::Text(data, size));
    const auto& args = Arguments();
    try {
        std::string formatted = FormatComposite(translation, args);
        // Only alignment pads beyond the arguments' own texts.
        if (formatted.size() > translation.size() * (kMaxFormatAlignment + 450) + 16) {
            StoriesFuzz::Broken("formatting grew the text past its limits");
        }
    } catch (const FormatError&) {
    }
    auto table = std::make_shared<TranslationData>(TranslationData{{"key", translation}});
    LocalesStorage storage(table);
    for (std::size_t count : {std::size_t{1}, args.size()}) {
        try {
            storage.TryGet("key", std::span(args.data(), count));
        } catch (const std::invalid_argument& e) {
            try {
                std::rethrow_if_nested(e);
            } catch (const FormatError&) {
            }
        }
    }
    return 0;
}
