#include "ui/views/BubbleWindow.h"

namespace Stories::UI::Views {

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        if (space == std::string::npos) {
            words.push_back(text.substr(start));
            return words;
        }
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
}

std::string TypedText(const std::string& text) {
    // Each word and one space: the text itself and one trailing space.
    return text + ' ';
}

}  // namespace Stories::UI::Views
