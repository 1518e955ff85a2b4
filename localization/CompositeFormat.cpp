/*
 * Expands composite format strings in one left-to-right pass. FormatComposite copies literal text,
 * parses the index, alignment and specifier of a placeholder, and passes the argument to
 * FormatOne, which picks the integer or the double path; the result is padded and appended. The
 * numeric helpers print with snprintf or std::to_chars and then rework the characters. No state is
 * kept between calls, and an error leaves by exception, so a caller never receives partial text.
 */
#include "localization/CompositeFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace Vesk::Localization {
namespace {

[[noreturn]] void BadFormat() {
    throw FormatError("Input string was not in a correct format.");
}

[[noreturn]] void BadSpecifier(std::string_view formatText) {
    throw FormatError("Format specifier \"" + std::string(formatText) + "\" was invalid.");
}

// `place` is the offset of the placeholder's '{' in the format.
[[noreturn]] void OverLimit(std::string_view what, std::size_t place, int limit) {
    // Offsets count from zero but the message counts from one: a placeholder that opens the format
    // is reported at character 1.
    throw FormatError(std::string(what) + " of the placeholder at character " +
                      std::to_string(place + 1) + " is more than " + std::to_string(limit) + ".");
}

// "x4" parses to kind 'X', lower true, precision 4. A precision of -1 lets the formatter apply its
// own default, which differs by kind.
struct Specifier {
    char kind = 0;       // upper-case letter; 0 for none
    bool lower = false;  // 'x' rather than 'X'
    int precision = -1;  // -1: not given
};

// Checks only the shape, one ASCII letter and then digits; whether the letter suits the argument
// is decided by the switch in FormatInteger or FormatDouble. "N2" gives kind 'N' and precision 2,
// while "0.00" fails on its first character.
Specifier ParseSpecifier(std::string_view formatText, std::size_t place) {
    Specifier s;
    if (formatText.empty()) {
        return s;
    }
    char c = formatText[0];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter) {
        BadSpecifier(formatText);
    }
    // Lower-case letters come after upper-case ones in ASCII, so this single comparison is enough
    // once c is known to be a letter.
    s.lower = c >= 'a';
    s.kind = static_cast<char>(s.lower ? c - 'a' + 'A' : c);
    if (formatText.size() > 1) {
        int p = 0;
        for (char d : formatText.substr(1)) {
            if (d < '0' || d > '9') {
                BadSpecifier(formatText);
            }
            p = p * 10 + (d - '0');
            // Testing after each digit keeps p at 999 or below, so a long run of digits cannot
            // overflow the int.
            if (p > kMaxFormatPrecision) {
                OverLimit("Precision", place, kMaxFormatPrecision);
            }
        }
        s.precision = p;
    }
    return s;
}

// With a precision of at most kMaxFormatPrecision, the longest number printed
// ("%.99f" of the largest double) takes 411 characters.
constexpr std::size_t kNumberBuffer = 512;

// Null means the value is finite and normal formatting may go on; otherwise the result is a string
// literal that needs no freeing.
const char* NonFinite(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return nullptr;
}

// The invariant culture writes no sign for a value that rounds to zero.
void DropNegativeZero(std::string& text) {
    // "-0.00" consists only of the characters '-', '0' and '.', so it becomes "0.00"; "-0.01"
    // contains another digit and keeps its sign.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
}

std::string Shortest(double value) {
    if (const char* symbol = NonFinite(value)) {
        return symbol;
    }
    char buffer[64];
    // Without a format argument to_chars writes the shortest text that reads back as the same
    // double, at most 24 characters. It adds no terminating zero, hence the string is built from
    // the end pointer.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Printed(const char* pattern, int decimals, double value) {
    char buffer[kNumberBuffer];
    int n = std::snprintf(buffer, sizeof buffer, pattern, decimals, value);
    // snprintf returns the length the full text needs, so a result at or above the buffer size
    // means truncation; throwing avoids returning a number with its end cut off.
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) {
        throw FormatError("The number " + Shortest(value) + " cannot be formatted.");
    }
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string Fixed(double value, int decimals) {
    std::string text = Printed("%.*f", decimals, value);
    DropNegativeZero(text);
    return text;
}

// The value times 100 with `decimals` decimals: printed with two decimals more and
// the point moved, which neither overflows nor rounds twice.
std::string Percent(double value, int decimals) {
    std::string text = Printed("%.*f", decimals + 2, value);
    std::size_t sign = text[0] == '-' ? 1 : 0;
    // The point is always found: at least two decimals are printed, and FormatDouble filters out
    // non-finite values beforehand.
    std::size_t point = text.find('.');
    // Moves two decimals in front of the point. For 0.1234 with one decimal the printed text is
    // "0.123", digits becomes "012" and rest "3", and stripping the leading zero gives "12.3".
    std::string digits = text.substr(sign, point - sign) + text.substr(point + 1, 2);
    std::string rest = text.substr(point + 3);
    std::size_t firstDigit = digits.find_first_not_of('0');
    // A value of zero leaves nothing but zeros here, and one of them has to stay in front of the
    // point.
    digits = firstDigit == std::string::npos ? "0" : digits.substr(firstDigit);
    text = text.substr(0, sign) + digits + (rest.empty() ? "" : "." + rest);
    DropNegativeZero(text);
    return text;
}

std::string Grouped(const std::string& fixed) {
    std::size_t start = fixed[0] == '-' ? 1 : 0;
    std::size_t point = fixed.find('.');
    std::size_t intEnd = point == std::string::npos ? fixed.size() : point;
    std::string out = fixed.substr(0, start);
    std::size_t digits = intEnd - start;
    for (std::size_t i = 0; i < digits; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. "1234567.89"
        // has seven, so commas fall before the second and fifth digits: "1,234,567.89". The i > 0
        // test keeps "123" from starting with one.
        if (i > 0 && (digits - i) % 3 == 0) {
            out += ',';
        }
        out += fixed[start + i];
    }
    out += fixed.substr(intEnd);
    return out;
}

std::string Scientific(double value, int decimals, bool lower) {
    std::string text = Printed("%.*e", decimals, value);
    // "1.5e+03" -> "1.5E+003": at least three exponent digits.
    std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    // Exponents that already have three digits, as in "1e+300", pass unchanged.
    if (exponent.size() < 3) {
        exponent = std::string(3 - exponent.size(), '0') + exponent;
    }
    return mantissa + (lower ? 'e' : 'E') + sign + exponent;
}

std::string FormatInteger(std::int64_t value, const Specifier& s, std::string_view formatText) {
    switch (s.kind) {
        case 0:
        case 'G':
            return std::to_string(value);
        case 'D': {
            // The negation is done on the unsigned type because the magnitude of the smallest
            // int64, 9223372036854775808, does not fit the signed one.
            std::string digits = std::to_string(value < 0 ? -static_cast<std::uint64_t>(value)
                                                          : static_cast<std::uint64_t>(value));
            // Precision counts digits without the sign, so -5 with "D3" gives "-005". An absent
            // precision of -1 never pads.
            if (static_cast<int>(digits.size()) < s.precision) {
                digits = std::string(static_cast<std::size_t>(s.precision) - digits.size(), '0') +
                         digits;
            }
            return value < 0 ? "-" + digits : digits;
        }
        case 'X': {
            char buffer[32];
            // The cast prints negative values in two's complement: -1 gives sixteen f's, the
            // longest result, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, s.lower ? "%llx" : "%llX",
                          static_cast<unsigned long long>(value));
            std::string digits(buffer);
            if (static_cast<int>(digits.size()) < s.precision) {
                digits = std::string(static_cast<std::size_t>(s.precision) - digits.size(), '0') +
                         digits;
            }
            return digits;
        }
        case 'N':
            return Grouped(Fixed(static_cast<double>(value), s.precision < 0 ? 2 : s.precision));
        case 'F':
            return Fixed(static_cast<double>(value), s.precision < 0 ? 2 : s.precision);
        case 'E':
            return Scientific(static_cast<double>(value), s.precision < 0 ? 6 : s.precision,
                              s.lower);
        case 'P':
            return Percent(static_cast<double>(value), s.precision < 0 ? 2 : s.precision) + " %";
        default:
            BadSpecifier(formatText);
    }
}

std::string FormatDouble(double value, const Specifier& s, std::string_view formatText) {
    // Has to come before the switch, because Percent and Grouped cut the text up by position and
    // expect plain digits.
    if (const char* symbol = NonFinite(value)) {
        return symbol;
    }
    // 'D' and 'X' have no case here, so a double with "D2" throws; in turn 'R' is accepted for
    // doubles but not for whole numbers.
    switch (s.kind) {
        case 0:
        case 'G':
        case 'R':
            return Shortest(value);
        case 'N':
            return Grouped(Fixed(value, s.precision < 0 ? 2 : s.precision));
        case 'F':
            return Fixed(value, s.precision < 0 ? 2 : s.precision);
        case 'E':
            return Scientific(value, s.precision < 0 ? 6 : s.precision, s.lower);
        case 'P':
            return Percent(value, s.precision < 0 ? 2 : s.precision) + " %";
        default:
            BadSpecifier(formatText);
    }
}

std::string FormatOne(const FormatArgument& arg, std::string_view formatText, std::size_t place) {
    // Text returns before its specifier is parsed, so even an unknown specifier cannot fail for
    // it. Alignment still applies, since the caller does the padding.
    if (const auto* text = std::get_if<std::string>(&arg)) {
        return *text;
    }
    Specifier s = ParseSpecifier(formatText, place);
    if (const auto* whole = std::get_if<std::int64_t>(&arg)) {
        return FormatInteger(*whole, s, formatText);
    }
    return FormatDouble(std::get<double>(arg), s, formatText);
}

}  // namespace

std::string FormatComposite(std::string_view format, std::span<const FormatArgument> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n) {
        char c = format[i];
        // Outside a placeholder a closing brace is legal only when doubled.
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            BadFormat();
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // "{{0}}" therefore comes out as "{0}": the 0 between the escapes is copied as literal
        // text and no argument is read.
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // Kept because i moves on, while the limit messages need the position of the opening
        // brace.
        const std::size_t place = i;
        ++i;  // past '{'
        // Blanks may follow the index but not precede it: "{0 }" is accepted and "{ 0}" fails.
        if (i >= n || format[i] < '0' || format[i] > '9') {
            BadFormat();
        }
        std::size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
            // Stops a long run of digits from overflowing index; smaller values still face the
            // check against the argument count below.
            if (index > 1000000) {
                BadFormat();
            }
            ++i;
        }
        if (index >= args.size()) {
            throw FormatError(
                "Index (zero based) must be greater than or equal to zero and less than the size "
                "of the argument list.");
        }
        while (i < n && format[i] == ' ') {
            ++i;
        }
        int alignment = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') {
                ++i;
            }
            bool left = false;
            if (i < n && format[i] == '-') {
                left = true;
                ++i;
            }
            if (i >= n || format[i] < '0' || format[i] > '9') {
                BadFormat();
            }
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                alignment = alignment * 10 + (format[i] - '0');
                if (alignment > kMaxFormatAlignment) {
                    OverLimit("Alignment", place, kMaxFormatAlignment);
                }
                ++i;
            }
            if (left) {
                // The sign carries the side from here on: negative aligns left, positive aligns
                // right.
                alignment = -alignment;
            }
            while (i < n && format[i] == ' ') {
                ++i;
            }
        }
        std::string formatText;
        if (i < n && format[i] == ':') {
            ++i;
            while (true) {
                if (i >= n) {
                    BadFormat();
                }
                if (format[i] == '}') {
                    // A doubled brace inside the specifier is a literal character and does not
                    // close the placeholder. In "{0:N2}}" both braces are consumed that way, the
                    // text ends, and the format is rejected.
                    if (i + 1 < n && format[i + 1] == '}') {
                        formatText += '}';
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (format[i] == '{') {
                    if (i + 1 < n && format[i + 1] == '{') {
                        formatText += '{';
                        i += 2;
                        continue;
                    }
                    BadFormat();
                }
                formatText += format[i++];
            }
        }
        // After a specifier this holds already; the test catches placeholders without one that
        // contain stray characters, such as "{0x}", or that are never closed, such as "{0".
        if (i >= n || format[i] != '}') {
            BadFormat();
        }
        ++i;  // past '}'
        std::string text = FormatOne(args[index], formatText, place);
        std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // The width is a minimum, and longer text is never cut. "5" becomes "   5" with alignment
        // 4 and "5   " with -4.
        if (text.size() < width) {
            std::string pad(width - text.size(), ' ');
            text = alignment < 0 ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace Vesk::Localization
