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

struct Specifier {
    char kind = 0;       // upper-case letter; 0 for none
    bool lower = false;  // 'x' rather than 'X'
    int precision = -1;  // -1: not given
};

Specifier ParseSpecifier(std::string_view formatText) {
    Specifier s;
    if (formatText.empty()) {
        return s;
    }
    char c = formatText[0];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter || formatText.size() > 3) {
        BadSpecifier(formatText);
    }
    s.lower = c >= 'a';
    s.kind = static_cast<char>(s.lower ? c - 'a' + 'A' : c);
    if (formatText.size() > 1) {
        int p = 0;
        for (char d : formatText.substr(1)) {
            if (d < '0' || d > '9') {
                BadSpecifier(formatText);
            }
            p = p * 10 + (d - '0');
        }
        s.precision = p;
    }
    return s;
}

std::string Fixed(double value, int decimals) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) {
        return std::to_string(value);
    }
    std::string text(buffer, static_cast<std::size_t>(n));
    if (text == "-0" || text.rfind("-0.", 0) == 0) {
        // The invariant culture writes no sign for a value that rounds to zero.
        bool allZero = text.find_first_not_of("-0.") == std::string::npos;
        if (allZero) {
            text.erase(0, 1);
        }
    }
    return text;
}

std::string Grouped(const std::string& fixed) {
    std::size_t start = fixed[0] == '-' ? 1 : 0;
    std::size_t point = fixed.find('.');
    std::size_t intEnd = point == std::string::npos ? fixed.size() : point;
    std::string out = fixed.substr(0, start);
    std::size_t digits = intEnd - start;
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && (digits - i) % 3 == 0) {
            out += ',';
        }
        out += fixed[start + i];
    }
    out += fixed.substr(intEnd);
    return out;
}

std::string Scientific(double value, int decimals, bool lower) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", decimals, value);
    std::string text(buffer);
    // "1.5e+03" -> "1.5E+003": at least three exponent digits.
    std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    if (exponent.size() < 3) {
        exponent = std::string(3 - exponent.size(), '0') + exponent;
    }
    return mantissa + (lower ? 'e' : 'E') + sign + exponent;
}

std::string Shortest(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatInteger(std::int64_t value, const Specifier& s, std::string_view formatText) {
    switch (s.kind) {
        case 0:
        case 'G':
            return std::to_string(value);
        case 'D': {
            std::string digits = std::to_string(value < 0 ? -static_cast<std::uint64_t>(value)
                                                          : static_cast<std::uint64_t>(value));
            if (static_cast<int>(digits.size()) < s.precision) {
                digits = std::string(static_cast<std::size_t>(s.precision) - digits.size(), '0') +
                         digits;
            }
            return value < 0 ? "-" + digits : digits;
        }
        case 'X': {
            char buffer[32];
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
            return Fixed(static_cast<double>(value) * 100, s.precision < 0 ? 2 : s.precision) +
                   " %";
        default:
            BadSpecifier(formatText);
    }
}

std::string FormatDouble(double value, const Specifier& s, std::string_view formatText) {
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
            return Fixed(value * 100, s.precision < 0 ? 2 : s.precision) + " %";
        default:
            BadSpecifier(formatText);
    }
}

std::string FormatOne(const FormatArgument& arg, std::string_view formatText) {
    if (const auto* text = std::get_if<std::string>(&arg)) {
        return *text;
    }
    Specifier s = ParseSpecifier(formatText);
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
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        ++i;  // past '{'
        if (i >= n || format[i] < '0' || format[i] > '9') {
            BadFormat();
        }
        std::size_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            index = index * 10 + static_cast<std::size_t>(format[i] - '0');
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
                if (alignment > 100000) {
                    BadFormat();
                }
                ++i;
            }
            if (left) {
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
        if (i >= n || format[i] != '}') {
            BadFormat();
        }
        ++i;  // past '}'
        std::string text = FormatOne(args[index], formatText);
        std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < width) {
            std::string pad(width - text.size(), ' ');
            text = alignment < 0 ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

}  // namespace Vesk::Localization
