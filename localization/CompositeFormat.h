#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace Vesk::Localization {

// One argument of a composite format: whole numbers, doubles and text.
using FormatArgument = std::variant<std::int64_t, double, std::string>;

// A composite format that cannot be applied: a bad placeholder, an index past the
// arguments, an unknown format specifier.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits no honest translation reaches; a format past them fails with a message
// naming the placeholder's place, so that a short format cannot build a huge text.
inline constexpr int kMaxFormatAlignment = 1000;  // either way: -1000 to 1000
inline constexpr int kMaxFormatPrecision = 99;    // "E99" at most

// Composite formatting with the invariant culture: "{index[,alignment][:format]}"
// placeholders, "{{" and "}}" for literal braces. Numbers take the standard format
// specifiers D, N, F, E, G, P (and X for whole numbers), each with an optional
// precision ("N2", "D3"); text ignores the format. Custom numeric pictures ("0.00")
// are not supported and fail like any unknown specifier. Not-a-number and the
// infinities are written "NaN", "Infinity" and "-Infinity" whatever the format.
// Throws FormatError, and nothing else but std::bad_alloc.
std::string FormatComposite(std::string_view format, std::span<const FormatArgument> args);

}  // namespace Vesk::Localization
