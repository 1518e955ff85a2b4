#pragma once

// `stories play` as a tester runs it: a real run of the tool with a fresh data
// folder, its transcript read back line by line, its exit code and what it
// wrote on standard error. The other commands of the tool run in the same work
// folder, with what they wrote on both outputs.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/JsonValue.h"

namespace PlayTest {

// A first start until the story plays: the terms accepted with a tap, then play
// tapped on the home window once it is up.
inline const std::string kStartStory =
    "until window window=ITermsOfUseScreenModel\n"
    "tap\n"
    "until window window=IStoryInfoModel\n"
    "wait 1\n"
    "tap\n";

namespace fs = std::filesystem;

inline std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') {
            q += "'\\''";
        } else {
            q += c;
        }
    }
    return q + "'";
}

// A member every transcript line of its kind has; a missing one fails the test
// with the key.
inline const Engine::JsonValue& Member(const Engine::JsonValue& line, const std::string& key) {
    const Engine::JsonValue* value = line.Find(key);
    if (!value) {
        throw std::runtime_error("the transcript line has no \"" + key + "\"");
    }
    return *value;
}

// Runs a shell command line: its exit code, or -1 when it did not exit.
inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lines of a JSON Lines text; an empty line is skipped, any other that does
// not read fails the test with its place.
inline std::vector<Engine::JsonValue> JsonLines(const std::string& text,
                                                const std::string& source = "transcript") {
    std::vector<Engine::JsonValue> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.push_back(Engine::JsonValue::Parse(line, source));
        }
    }
    return lines;
}

// What a run of one of the tool's commands left.
struct ToolRun {
    int code = -1;
    std::string out;     // standard output
    std::string errors;  // standard error
};

struct Line {
    std::int64_t frame = -1;
    double time = -1;
    std::string event;
    std::string text;  // the whole line
    Engine::JsonValue value;
};

struct Outcome {
    int code = -1;
    std::vector<Line> lines;
    std::string errors;  // standard error
    std::string raw;     // the transcript as written

    const Line* First(const std::string& event) const {
        for (const auto& l : lines) {
            if (l.event == event) {
                return &l;
            }
        }
        return nullptr;
    }
    std::vector<const Line*> Every(const std::string& event) const {
        std::vector<const Line*> found;
        for (const auto& l : lines) {
            if (l.event == event) {
                found.push_back(&l);
            }
        }
        return found;
    }
    std::string EndReason() const {
        if (lines.empty() || lines.back().event != "end") {
            return "(no end line)";
        }
        return Member(lines.back().value, "reason").AsString();
    }
};

// A fresh work folder for each test (named after the test, a parameterised
// case's '/' made '_'), removed when the test passed, and the tool run in it.
class PlayRun : public ::testing::Test {
protected:
    explicit PlayRun(std::string prefix = "stories_play_") : _prefix(std::move(prefix)) {}

    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (auto& c : name) {
            c = c == '/' ? '_' : c;
        }
        _work = fs::temp_directory_path() / (_prefix + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(_work);
        fs::create_directories(_work);
    }
    void TearDown() override {
        if (!HasFailure()) {
            fs::remove_all(_work);
        }
    }

    fs::path Work(const std::string& name) const { return _work / name; }

    fs::path Script(const std::string& text) {
        auto file = Work("script.txt");
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    // Runs `stories ARGS` (the command and its options, as a shell would read
    // them), its two outputs kept in the work folder.
    ToolRun Tool(const std::string& args) {
        const auto out = Work("stdout.txt");
        const auto errors = Work("stderr.txt");
        ToolRun run;
        run.code = Shell("ASAN_OPTIONS=detect_leaks=0 " + Quoted(STORIES_TOOL) + " " + args +
                         " > " + Quoted(out.string()) + " 2> " + Quoted(errors.string()));
        run.out = Slurp(out);
        run.errors = Slurp(errors);
        return run;
    }

    // Runs `stories play ARGS` with a fresh data folder; the transcript goes to
    // a file unless the arguments name one.
    Outcome Play(const std::string& args, const std::string& stdinText = {}) {
        auto transcript = Work("transcript.jsonl");
        auto errors = Work("stderr.txt");
        // The leaks of the X client libraries that SDL loads are not ours to fix.
        std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=dummy " +
                              Quoted(STORIES_TOOL) + " play --data " +
                              Quoted(Work("data").string()) + " " + args;
        if (args.find("--transcript") == std::string::npos) {
            command += " --transcript " + Quoted(transcript.string());
        }
        if (!stdinText.empty()) {
            auto input = Work("stdin.txt");
            std::ofstream(input, std::ios::binary) << stdinText;
            command += " < " + Quoted(input.string());
        }
        command += " 2> " + Quoted(errors.string());
        Outcome o;
        o.code = Shell(command);
        o.errors = Slurp(errors);
        o.raw = Slurp(transcript);
        std::istringstream in(o.raw);
        std::string text;
        while (std::getline(in, text)) {
            Line l;
            l.text = text;
            l.value = Engine::JsonValue::Parse(text, "transcript");
            l.frame = Member(l.value, "frame").AsInt();
            l.time = Member(l.value, "time").AsNumber();
            l.event = Member(l.value, "event").AsString();
            o.lines.push_back(std::move(l));
        }
        return o;
    }

private:
    std::string _prefix;
    fs::path _work;
};

}  // namespace PlayTest
