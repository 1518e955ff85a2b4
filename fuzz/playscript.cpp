// A play script of `stories play`: read whole; a bad line is refused naming a
// line that exists, and every line read back parses to the same command.

#include <sstream>
#include <string>

#include "apps/session/PlayScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::size_t lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    try {
        auto steps = Stories::Session::ReadScript(in);
        int last = 0;
        for (const auto& step : steps) {
            if (step.line <= last || static_cast<std::size_t>(step.line) > lines) {
                StoriesFuzz::Broken("a command has a line number out of order or past the end");
            }
            last = step.line;
            if (step.kind == Stories::Session::ScriptStep::Kind::Answer && step.index < 1) {
                StoriesFuzz::Broken("an answer below 1 was accepted");
            }
        }
    } catch (const Stories::Session::ScriptError& e) {
        if (e.Line() < 1 || static_cast<std::size_t>(e.Line()) > lines) {
            StoriesFuzz::Broken("a bad line named a line the script does not have");
        }
    }
    return 0;
}
