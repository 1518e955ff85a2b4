/*
 * Parses the textual list of a language's input ranges into numeric pairs. SetRanges runs
 * ForEachPiece twice, over the commas and then over the hyphens of each piece, and ParseHexUnit
 * converts the parts. Errors travel out as exceptions through both levels, the constructor
 * included, so a malformed list never yields an object.
 */
#include "localization/Language.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Vesk::Localization {
namespace {

std::uint16_t ParseHexUnit(std::string_view text) {
    if (text.empty()) {
        throw std::invalid_argument("Empty code unit in the input ranges");
    }
    std::uint32_t value = 0;
    for (char c : text) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            throw std::invalid_argument("\"" + std::string(text) +
                                        "\" is not a hexadecimal code unit");
        }
        value = value * 16 + digit;
        // Checking after each digit keeps value within 32 bits however long the text is, and
        // leading zeros do no harm.
        if (value > 0xFFFF) {
            throw std::out_of_range("\"" + std::string(text) +
                                    "\" is larger than a 16-bit code unit");
        }
    }
    return static_cast<std::uint16_t>(value);
}

// Empty pieces are passed on too: "a,,b" yields three calls, and empty text yields one. An empty
// range list therefore reaches ParseHexUnit and throws.
template <class F>
void ForEachPiece(std::string_view text, char separator, F&& f) {
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        f(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
    }
}

}  // namespace

LanguageInfo::LanguageInfo(Language shortcut, std::string universalName, std::string nativeName,
                           std::string_view inputRanges)
    : _shortcut(shortcut),
      _universalName(std::move(universalName)),
      _nativeName(std::move(nativeName)) {
    SetRanges(inputRanges);
}

void LanguageInfo::SetRanges(std::string_view inputRanges) {
    std::vector<UnicodeRange> ranges;
    ForEachPiece(inputRanges, ',', [&](std::string_view piece) {
        bool first = true;
        UnicodeRange range;
        ForEachPiece(piece, '-', [&](std::string_view part) {
            std::uint16_t unit = ParseHexUnit(part);
            // The first part sets both ends, so "0041" alone is a range of one unit; later parts
            // only widen it.
            if (first) {
                range = {unit, unit};
                first = false;
            } else {
                range.min = std::min(range.min, unit);
                range.max = std::max(range.max, unit);
            }
        });
        ranges.push_back(range);
    });
    // The member is replaced only after the whole list has parsed, which is what preserves the old
    // ranges on an exception.
    _ranges = std::move(ranges);
}

}  // namespace Vesk::Localization
