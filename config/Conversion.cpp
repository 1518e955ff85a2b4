/*
 * Helpers under ConvertValue: trimming, strict number parsing that returns false on failure, and
 * the throwing error exit.
 */
#include "config/Conversion.h"

#include <charconv>

namespace Stories::Configuration::Detail {

void Fail(std::string_view wanted, const JsonCursor& at) {
    at.Fail("cannot convert " + at.Value().ToJson() + " to " + std::string(wanted));
}

std::string Trim(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) {
        return {};
    }
    auto end = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(begin, end - begin + 1));
}

bool ParseWhole(std::string_view text, std::int64_t& out) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    // from_chars stops at the first character it cannot use, so the end check is what rejects
    // "12abc"; a number beyond 64 bits fails through ec. It takes no leading plus, hence the strip
    // above.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool ParseNumber(std::string_view text, double& out) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also reads "inf" and "nan"; isfinite turns them away.
    return ec == std::errc{} && end == text.data() + text.size() && std::isfinite(out);
}

}  // namespace Stories::Configuration::Detail
