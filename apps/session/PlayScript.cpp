/*
 * Turns the text of a play script into a list of steps, one line at a time. ReadScript counts the
 * lines and hands each to ParseScriptLine, which cuts the comment off, splits the rest into words
 * and picks the command by the first of them. Arguments are checked against the limits of the
 * header while they are read, so whoever plays the steps gets numbers already in range. The first
 * bad line ends the reading with a ScriptError that carries its number, and no steps are returned
 * then.
 */
#include "apps/session/PlayScript.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Stories::Session {
namespace {

// The carriage return is among the blanks because getline leaves it on a line that ends the
// Windows way. A string of blanks alone gives an empty one.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) {
        words.push_back(w);
    }
    return words;
}

// True only when the whole text is a number: "12px" stops before the end and fails. from_chars
// also reads "inf" and "nan", so finiteness is asked for here; a NaN would otherwise pass the
// callers' range checks, since each comparison with it is false.
bool ReadNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// "2.5" stops at the dot and a number too large for an int sets the error code, so both are
// refused rather than cut to fit.
bool ReadWhole(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// A screenshot name becomes a file name inside the screenshot folder, so it
// may not climb out of it or name a hidden file.
bool IsPictureName(const std::string& name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') {
        return false;
    }
    // No slash or backslash is among these, and the test above has already refused a first dot, so
    // ".." fails while "a..b" passes.
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<ScriptStep> ParseScriptLine(const std::string& raw, int number) {
    // Measured on the raw line, so a long comment or trailing blanks count towards the limit too.
    if (raw.size() > kMaxScriptLineLength) {
        throw ScriptError(number, "the line is longer than " +
                                      std::to_string(kMaxScriptLineLength) + " characters");
    }
    std::string line = raw;
    // A comment runs to the end of the line, except inside a typed name, which
    // is taken whole.
    const std::string head = Trim(line);
    // The blank after the word is part of the test, so another command that merely begins with
    // "name" still loses its comment. "name Ann #2" keeps "Ann #2", while "tap # go" becomes
    // "tap".
    if (head.rfind("name ", 0) != 0 && head.rfind("name\t", 0) != 0) {
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
    }
    // Trimmed a second time because cutting the comment leaves the blanks that stood before the
    // hash.
    line = Trim(line);
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const auto words = Words(line);
    const std::string& command = words.front();
    ScriptStep step;
    step.line = number;
    // The count includes the command itself, 3 for "tap X Y". It throws on a mismatch, so the
    // branches may index the words after calling it.
    auto expect = [&](std::size_t count, const char* usage) {
        if (words.size() != count) {
            throw ScriptError(number,
                              std::string("expected \"") + usage + "\", got \"" + line + "\"");
        }
    };
    // The bare word is a step of its own kind. With anything after it, exactly two coordinates are
    // needed, so "tap 5" is refused with the usage text.
    if (command == "tap") {
        if (words.size() == 1) {
            step.kind = ScriptStep::Kind::Tap;
            return step;
        }
        expect(3, "tap X Y");
        // Both ends of each range are allowed: "tap 1080 1920" passes and "tap 1080.5 0" does not.
        if (!ReadNumber(words[1], step.x) || !ReadNumber(words[2], step.y) || step.x < 0 ||
            step.y < 0 || step.x > 1080 || step.y > 1920) {
            throw ScriptError(number,
                              "tap X Y takes reference coordinates, X from 0 to 1080 and "
                              "Y from 0 to 1920, got \"" +
                                  line + "\"");
        }
        step.kind = ScriptStep::Kind::TapAt;
    } else if (command == "answer") {
        expect(2, "answer N");
        if (!ReadWhole(words[1], step.index) || step.index < 1) {
            throw ScriptError(
                number, "answer N takes the answer's number from 1, got \"" + words[1] + "\"");
        }
        step.kind = ScriptStep::Kind::Answer;
    } else if (command == "name") {
        // Taken from the line rather than from the words, so that several blanks inside a name
        // stay as typed. The 4 is the length of "name".
        step.text = Trim(line.substr(4));
        if (step.text.empty()) {
            throw ScriptError(number, "name TEXT needs the name to type");
        }
        step.kind = ScriptStep::Kind::Name;
    } else if (command == "back") {
        expect(1, "back");
        step.kind = ScriptStep::Kind::Back;
    } else if (command == "wait") {
        expect(2, "wait SECONDS");
        if (!ReadNumber(words[1], step.seconds) || step.seconds < 0 ||
            step.seconds > kMaxWaitSeconds) {
            // The cast keeps the message readable: to_string would print the limit as 86400.000000
            // instead of 86400.
            throw ScriptError(number, "wait SECONDS takes game seconds from 0 to " +
                                          std::to_string(static_cast<int>(kMaxWaitSeconds)) +
                                          ", got \"" + words[1] + "\"");
        }
        step.kind = ScriptStep::Kind::Wait;
    } else if (command == "until" ||
               (command == "auto" && words.size() > 1 && words[1] == "until")) {
        // "until EVENT [KEY=VALUE]", or "auto until ..." with the same words after.
        const bool autoPlay = command == "auto";
        // The index of EVENT among the words. "until E" has it at 1 and may have 2 or 3 words;
        // "auto until E K=V" has it at 2 and may have 3 or 4.
        const std::size_t at = autoPlay ? 2 : 1;
        const char* usage = autoPlay ? "auto until EVENT [KEY=VALUE]" : "until EVENT [KEY=VALUE]";
        if (words.size() != at + 1 && words.size() != at + 2) {
            throw ScriptError(number,
                              std::string("expected \"") + usage + "\", got \"" + line + "\"");
        }
        step.text = words[at];
        if (words.size() == at + 2) {
            const auto& pair = words[at + 1];
            // Split at the first equals sign, so "a=b=c" gives the key "a" and the value "b=c",
            // and "a=" asks for an empty value. Without a pair the key stays unset, which tells
            // "no field to match" from a field with an empty value.
            const auto eq = pair.find('=');
            if (eq == std::string::npos || eq == 0) {
                throw ScriptError(number, std::string(autoPlay ? "auto until" : "until") +
                                              " EVENT KEY=VALUE: \"" + pair + "\" is no KEY=VALUE");
            }
            step.key = pair.substr(0, eq);
            step.value = pair.substr(eq + 1);
        }
        step.kind = autoPlay ? ScriptStep::Kind::Auto : ScriptStep::Kind::Until;
    } else if (command == "auto") {
        // Reached only when "until" does not follow, because the branch before it has taken that
        // form; it must stay after that branch.
        throw ScriptError(number,
                          "expected \"auto until EVENT [KEY=VALUE]\", got \"" + line + "\"");
    } else if (command == "shot") {
        expect(2, "shot NAME");
        if (!IsPictureName(words[1])) {
            throw ScriptError(number,
                              "shot NAME takes a file name of letters, digits, '_', '-' "
                              "and '.' (not starting with '.'), got \"" +
                                  words[1] + "\"");
        }
        step.text = words[1];
        step.kind = ScriptStep::Kind::Shot;
    } else if (command == "hit" || command == "miss") {
        expect(2, command == "hit" ? "hit N" : "miss N");
        // The upper bound matters as much as the lower: one short line could otherwise ask for up
        // to two billion notes.
        if (!ReadWhole(words[1], step.index) || step.index < 1 || step.index > kMaxNotesInALine) {
            throw ScriptError(number, command + " N takes the number of notes, from 1 to " +
                                          std::to_string(kMaxNotesInALine) + ", got \"" + words[1] +
                                          "\"");
        }
        step.kind = command == "hit" ? ScriptStep::Kind::Hit : ScriptStep::Kind::Miss;
    } else if (command == "quit") {
        expect(1, "quit");
        step.kind = ScriptStep::Kind::Quit;
    } else if (command == "pause" || command == "resume") {
        expect(1, command == "pause" ? "pause" : "resume");
        // Both words make one kind of step, and the flag tells them apart: true sends the game to
        // the background, false brings it back.
        step.kind = ScriptStep::Kind::Pause;
        step.on = command == "pause";
    } else if (command == "focus") {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) {
            throw ScriptError(number,
                              "expected \"focus on\" or \"focus off\", got \"" + line + "\"");
        }
        step.kind = ScriptStep::Kind::Focus;
        step.on = words[1] == "on";
    } else if (command == "drag") {
        expect(2, "drag DX");
        // The sign gives the direction, so the limit is on the size alone. The message below
        // spells the limit out and has to change along with kMaxDragPixels.
        if (!ReadNumber(words[1], step.x) || std::abs(step.x) > kMaxDragPixels) {
            throw ScriptError(number,
                              "drag DX takes the carousel's drag in reference pixels, "
                              "from -10000 to 10000, got \"" +
                                  words[1] + "\"");
        }
        step.kind = ScriptStep::Kind::Drag;
    } else if (command == "choose") {
        expect(1, "choose");
        step.kind = ScriptStep::Kind::Choose;
    } else {
        // This list is plain text: a new branch above needs its command added here by hand.
        throw ScriptError(number,
                          "unknown command \"" + command +
                              "\" (the commands are tap, answer, name, back, wait, until, "
                              "auto until, shot, drag, choose, pause, resume, focus, hit, miss "
                              "and quit)");
    }
    return step;
}

std::vector<ScriptStep> ReadScript(std::istream& in) {
    std::vector<ScriptStep> steps;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Only the first line can carry the mark. Left in place, its three bytes would stick to
        // the first word and make it an unknown command.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);  // a byte order mark some editors write
        }
        if (static_cast<std::size_t>(number) > kMaxScriptLines) {
            throw ScriptError(
                number, "the script is longer than " + std::to_string(kMaxScriptLines) + " lines");
        }
        // A blank or comment line gives nullopt and adds no step, but it has been counted, so a
        // step's line number matches what an editor shows.
        if (auto step = ParseScriptLine(line, number)) {
            steps.push_back(std::move(*step));
        }
    }
    return steps;
}

}  // namespace Stories::Session
