#pragma once

// `stories play` as a tester runs it: a real run of the tool with a fresh data
// folder, its transcript read back line by line, its exit code and what it
// wrote on standard error.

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

class PlayRun : public ::testing::Test {
protected:
    void SetUp() override {
        _work = fs::temp_directory_path() /
                ("stories_play_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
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
        int status = std::system(command.c_str());
        Outcome o;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    fs::path _work;
};

}  // namespace PlayTest
