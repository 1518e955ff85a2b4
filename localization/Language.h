#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk::Localization {

enum class Language : std::int32_t {
    En = 0,
    Ru = 1,
};

// One supported language: its value, its names, and the Unicode ranges its text
// input accepts.
class LanguageInfo {
public:
    struct UnicodeRange {
        std::uint16_t min = 0;
        std::uint16_t max = 0;
        bool operator==(const UnicodeRange&) const = default;
    };

    // `inputRanges` is a comma-separated list of hexadecimal code units or
    // "first-last" pieces ("0020-007E,0400-04FF"); see SetRanges.
    LanguageInfo(Language shortcut, std::string universalName, std::string nativeName,
                 std::string_view inputRanges);

    Language Shortcut() const { return _shortcut; }
    void SetShortcut(Language shortcut) { _shortcut = shortcut; }
    // The language's English name as the platform names system languages ("English").
    const std::string& UniversalName() const { return _universalName; }
    void SetUniversalName(std::string name) { _universalName = std::move(name); }
    const std::string& NativeName() const { return _nativeName; }
    void SetNativeName(std::string name) { _nativeName = std::move(name); }
    const std::vector<UnicodeRange>& Ranges() const { return _ranges; }

    // Replaces the ranges. Every comma-separated piece (empty pieces included) is
    // split at hyphens; each part must be a hexadecimal number of at most 0xFFFF
    // (digits only: no prefix, sign or blanks). A piece gives the range from its
    // smallest to its largest number. Throws std::invalid_argument for a part that
    // is empty or not hexadecimal, std::out_of_range for one above 0xFFFF; the
    // ranges are then left as they were.
    void SetRanges(std::string_view inputRanges);

private:
    Language _shortcut;
    std::string _universalName;
    std::string _nativeName;
    std::vector<UnicodeRange> _ranges;
};

}  // namespace Vesk::Localization
