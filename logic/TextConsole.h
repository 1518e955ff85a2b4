#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "logic/LogicFacade.h"

namespace Stories::Logic {

// Drives the logic with text, one line per command or query: the command
// funnel's commands by name with their arguments in order ("AddFunds crystal
// 5", "ChangeNode main n12", "SetHair hero hair_2"), each answered "ok" or with
// the error line the funnel logs; the queries by name ("GetResources",
// "GetLook hero", "IsFundsEnough crystal 5"), answered as compact JSON.
// Arguments are separated by spaces; "double quotes" keep spaces, "" is an
// empty argument, and \ escapes the next character inside quotes. A cost or
// fund is given as its currency and amount.
class TextConsole {
public:
    explicit TextConsole(LogicFacade& logic);
    ~TextConsole();
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;

    struct Reply {
        std::string text;
        // False when the line could not be run: an unknown name, a wrong number
        // or kind of arguments, or a query that failed ("error: ..." then).
        bool understood = true;
    };

    // The answer to one line; none for a blank line or a comment (#).
    std::optional<Reply> Answer(std::string_view line);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace Stories::Logic
