#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Stories::Session {

// One line of a play script.
struct ScriptStep {
    // Auto: plays by itself, as --auto does, until a line as Until's.
    enum class Kind {
        Tap,
        TapAt,
        Answer,
        Name,
        Back,
        Wait,
        Until,
        Shot,
        Quit,
        Pause,
        Focus,
        Drag,
        Choose,
        Hit,
        Miss,
        Auto
    };
    Kind kind = Kind::Tap;
    int line = 0;  // its line in the script, from 1
    double x = 0;  // TapAt: reference coordinates, origin top left; Drag: the distance
    double y = 0;
    int index = 0;       // Answer: from 1; Hit, Miss: how many notes
    double seconds = 0;  // Wait: game time
    std::string text;    // Name: the name; Until, Auto: the event; Shot: the picture's name
    std::optional<std::string> key;  // Until, Auto: the field to match, with `value`
    std::string value;
    bool on = false;  // Pause: to the background (pause) or back (resume); Focus: on or off
};

// A script line that is not one of the commands, with its line number.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, const std::string& what)
        : std::runtime_error("script line " + std::to_string(line) + ": " + what), _line(line) {}
    int Line() const { return _line; }

private:
    int _line;
};

// The script's limits: no honest script comes near them.
inline constexpr std::size_t kMaxScriptLines = 1'000'000;
inline constexpr std::size_t kMaxScriptLineLength = 4096;
inline constexpr double kMaxWaitSeconds = 24 * 3600.0;
// A drag of the customization carousel, in reference pixels either way.
inline constexpr double kMaxDragPixels = 10'000;
inline constexpr int kMaxNotesInALine = 100'000;

// Reads a whole script: one command a line, "#" starts a comment, blank lines
// are skipped. Throws ScriptError for the first bad line.
std::vector<ScriptStep> ReadScript(std::istream& in);
// One line (without its end of line); nullopt for a blank or comment line.
std::optional<ScriptStep> ParseScriptLine(const std::string& line, int number);

}  // namespace Stories::Session
