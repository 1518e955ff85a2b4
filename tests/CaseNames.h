#pragma once
// Names for the cases of parameterised tests, so that CTest and --gtest_filter
// show what a case is about instead of its bytes or its index alone. GoogleTest
// accepts only letters, digits and '_' in a name and wants the names of a suite
// unique: the case's index in front keeps them unique when two texts reduce to
// the same words.

#include <cstddef>
#include <string>
#include <string_view>

namespace TestCases {

// "3_0_costs_0_N2" for case 3, "{0} costs {0:N2}": the index, then the words of
// the text (runs of ASCII letters and digits) joined by '_', cut after about
// `limit` characters. A text without words is spelled in hexadecimal ("x7B").
inline std::string Name(std::size_t index, std::string_view text, std::size_t limit = 48) {
    std::string name = std::to_string(index);
    bool gap = true;
    bool words = false;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        bool letter = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter) {
            gap = true;
            continue;
        }
        if (name.size() >= limit) {
            break;
        }
        if (gap) {
            name += '_';
            gap = false;
        }
        name += ch;
        words = true;
    }
    if (words) {
        return name;
    }
    if (text.empty()) {
        return name + "_empty";
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    name += "_x";
    for (char ch : text.substr(0, 16)) {
        auto c = static_cast<unsigned char>(ch);
        name += kHex[c >> 4];
        name += kHex[c & 15];
    }
    return name;
}

// For an error message that starts with the file it names ("UI/Bad.json: object
// 'A': ..."): the name of what follows the file.
inline std::string MessageName(std::size_t index, std::string_view message) {
    auto colon = message.find(": ");
    return Name(index, colon == std::string_view::npos ? message : message.substr(colon + 2));
}

}  // namespace TestCases
