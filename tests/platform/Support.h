#pragma once

// Helpers shared by the engine core tests: a component that records its
// callbacks, a capture of the log, a temporary folder and an environment guard.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace Testing {

// Lines in the order things happened.
struct Journal {
    std::vector<std::string> lines;

    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::size_t Count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Position of the first line equal to `line`; lines.size() when absent.
    std::size_t IndexOf(const std::string& line) const {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) -
                                        lines.begin());
    }
};

// Records every callback as "<tag>.<Callback>" and runs an optional action after it.
// Its destructor records "<tag>.Freed": the moment the engine released its memory.
class Probe : public Engine::Component {
    Journal& _journal;
    std::string _tag;

public:
    using Action = std::function<void(Probe&)>;

    Probe(Journal& journal, std::string tag) : _journal(journal), _tag(std::move(tag)) {}
    ~Probe() override { _journal.Add(_tag + ".Freed"); }

    const std::string& Tag() const { return _tag; }
    Journal& GetJournal() { return _journal; }

    int updates = 0;
    int lateUpdates = 0;
    // Run after the callback of the same name.
    Action onAwake, onEnable, onDisable, onStart, onUpdate, onLateUpdate, onDestroy;

protected:
    void Awake() override { Record("Awake", onAwake); }
    void OnEnable() override { Record("OnEnable", onEnable); }
    void OnDisable() override { Record("OnDisable", onDisable); }
    void Start() override { Record("Start", onStart); }
    void Update() override {
        ++updates;
        Record("Update", onUpdate);
    }
    void LateUpdate() override {
        ++lateUpdates;
        Record("LateUpdate", onLateUpdate);
    }
    void OnDestroy() override { Record("OnDestroy", onDestroy); }
    void OnApplicationPause(bool paused) override {
        _journal.Add(_tag + ".Pause(" + (paused ? "true" : "false") + ")");
    }
    void OnApplicationFocus(bool focused) override {
        _journal.Add(_tag + ".Focus(" + (focused ? "true" : "false") + ")");
    }

private:
    void Record(const char* callback, const Action& action) {
        _journal.Add(_tag + "." + callback);
        if (action) {
            action(*this);
        }
    }
};

// A component that does nothing; a host for routines and a kind to search for.
struct Plain : Engine::Component {};
struct Other : Engine::Component {};

// Every line logged while it lives.
class LogCapture {
public:
    LogCapture()
        : _subscription(
              Engine::Log::Listen([this](Engine::LogLevel level, const std::string& text) {
                  lines.emplace_back(level, text);
              })) {}

    std::vector<std::pair<Engine::LogLevel, std::string>> lines;

    std::size_t Count(Engine::LogLevel level) const {
        return static_cast<std::size_t>(std::count_if(
            lines.begin(), lines.end(), [&](auto& line) { return line.first == level; }));
    }
    // The first line at `level` that contains `part`.
    std::optional<std::string> Find(Engine::LogLevel level, const std::string& part) const {
        for (auto& [l, text] : lines) {
            if (l == level && text.find(part) != std::string::npos) {
                return text;
            }
        }
        return std::nullopt;
    }

private:
    Engine::Subscription _subscription;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        auto base = std::filesystem::temp_directory_path();
        for (;;) {
            _path = base / ("stories-core-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter++));
            if (std::filesystem::create_directory(_path)) {
                break;
            }
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // A test may have taken the write permission away.
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(_path, ec);
    }

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(_path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path _path;
};

// True when this process can still create files in `folder`: root can, whatever
// the permissions say.
inline bool CanCreateIn(const std::filesystem::path& folder) {
    auto probe = folder / ".probe";
    bool created = static_cast<bool>(std::ofstream(probe));
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return created;
}

// Sets or clears environment variables and puts the old values back when it goes.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard() {
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->second) {
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                ::unsetenv(it->first.c_str());
            }
        }
    }
    // A null value clears the variable.
    void Set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        _saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

}  // namespace Testing
