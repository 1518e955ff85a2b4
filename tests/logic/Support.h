/*
 * Gives the logic tests a captured log, a throwaway folder and short ways to read files. A test
 * usually makes a TempFolder, lets the code under test write there, then looks at the result
 * through ReadText and at the reported errors through LogLines. Both classes work by lifetime: one
 * listens and the other keeps its folder until destroyed.
 */
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace LogicTesting {

// Every line logged while it lives.
class LogLines {
public:
    LogLines()
        : _subscription(
              Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
                  lines.emplace_back(level, text);
              })) {}

    std::vector<std::string> At(Engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const auto& [l, text] : lines) {
            if (l == level) {
                out.push_back(text);
            }
        }
        return out;
    }
    std::vector<std::string> Errors() const { return At(Engine::LogLevel::Error); }
    void Clear() { lines.clear(); }

    std::vector<std::pair<Engine::LogLevel, std::string>> lines;

private:
    // Declared after `lines`, so it is destroyed first and the listener cannot append to a vector
    // that is already gone.
    Engine::Subscription _subscription;
};

// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        // Process id and counter keep folders apart, both between test processes and within one:
        // the second folder of process 812 ends in `812-2`.
        static int count = 0;
        path = std::filesystem::temp_directory_path() /
               ("stories-logic-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        // A killed process may have left a folder under a process id that is now in use again.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // The overload with an error code is used because an exception must not leave a
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Names of the files in the folder that begin with `prefix`.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            auto name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    std::filesystem::path path;
};

inline std::string ReadText(const std::filesystem::path& file) {
    // A file that cannot be read gives this marker, so a comparison fails with a readable text.
    return Engine::ReadFile(file).value_or("<missing>");
}

inline std::string Fixture(const std::string& name) {
    return ReadText(std::filesystem::path(STORIES_TEST_DIR) / "fixtures" / name);
}

}  // namespace LogicTesting
