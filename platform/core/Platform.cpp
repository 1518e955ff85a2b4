/*
 * Answers what the engine asks of the system: where data and assets lie, which language and
 * platform it runs on, and whether and how a web address is opened. Both folders follow one rule,
 * worked out anew at each call: a path set by the program, then the environment, then a fallback.
 * SystemLanguage picks a locale variable and leaves its reading to LanguageOfLocale. OpenURL
 * starts the desktop's opener only for an address that IsOpenableURL accepts.
 */
#include "platform/core/Platform.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

#ifndef STORIES_ASSETS_DEFAULT
// A build may define its own; this fallback is relative, so it depends on the working directory.
#define STORIES_ASSETS_DEFAULT "data"
#endif

namespace Engine {

namespace fs = std::filesystem;

namespace {
// Guards both paths below. An empty path means that none was set, so setting an empty one brings
// the environment back into effect.
std::mutex g_pathsMutex;
fs::path g_persistent;
fs::path g_assets;

// A variable set to nothing counts as not set, so that callers go on to their next source.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}
}  // namespace

fs::path PersistentDataPath() {
    std::lock_guard lock(g_pathsMutex);
    if (!g_persistent.empty()) {
        return g_persistent;
    }
    // STORIES_DATA is used as it stands, while the other roots are shared and get a folder of
    // their own below them. With only HOME=/home/a set, the result is
    // /home/a/.local/share/stories. The folder is not created here.
    if (auto* dir = Env("STORIES_DATA")) {
        return dir;
    }
    if (auto* xdg = Env("XDG_DATA_HOME")) {
        return fs::path(xdg) / "stories";
    }
    if (auto* home = Env("HOME")) {
        return fs::path(home) / ".local" / "share" / "stories";
    }
    return fs::current_path() / "stories-data";
}

void SetPersistentDataPath(fs::path path) {
    std::lock_guard lock(g_pathsMutex);
    g_persistent = std::move(path);
}

fs::path AssetsPath() {
    std::lock_guard lock(g_pathsMutex);
    if (!g_assets.empty()) {
        return g_assets;
    }
    if (auto* dir = Env("STORIES_ASSETS")) {
        return dir;
    }
    return STORIES_ASSETS_DEFAULT;
}

void SetAssetsPath(fs::path path) {
    std::lock_guard lock(g_pathsMutex);
    g_assets = std::move(path);
}

// Takes the leading letters in lower case and looks them up whole: "pt_BR.UTF-8" stops at the
// underscore, leaves "pt" and gives "Portuguese". "eng" does not match "en" and gives "Unknown",
// as does an empty locale.
std::string LanguageOfLocale(std::string_view locale) {
    std::string code;
    for (char c : locale) {
        // The cast is needed because isalpha is undefined for the negative values a plain char can
        // have.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            break;
        }
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"},   {"ru", "Russian"},  {"de", "German"},    {"fr", "French"},
        {"es", "Spanish"},   {"it", "Italian"},  {"pt", "Portuguese"}, {"uk", "Ukrainian"},
        {"be", "Belarusian"}, {"pl", "Polish"},  {"tr", "Turkish"},   {"zh", "Chinese"},
        {"ja", "Japanese"},  {"ko", "Korean"},   {"ar", "Arabic"},    {"nl", "Dutch"},
        {"sv", "Swedish"},   {"fi", "Finnish"},  {"no", "Norwegian"}, {"nb", "Norwegian"},
        {"da", "Danish"},    {"cs", "Czech"},    {"el", "Greek"},     {"he", "Hebrew"},
        {"hu", "Hungarian"}, {"id", "Indonesian"}, {"ro", "Romanian"}, {"sk", "Slovak"},
        {"th", "Thai"},      {"vi", "Vietnamese"}, {"bg", "Bulgarian"}, {"lt", "Lithuanian"},
        {"lv", "Latvian"},   {"et", "Estonian"}, {"ca", "Catalan"},   {"eu", "Basque"},
        {"af", "Afrikaans"}, {"is", "Icelandic"}, {"fo", "Faroese"},  {"sr", "SerboCroatian"},
        {"hr", "SerboCroatian"}, {"sl", "Slovenian"},
    };
    for (auto& [c, name] : names) {
        if (code == c) {
            return name;
        }
    }
    return "Unknown";
}

std::string SystemLanguage() {
    // The first one set decides, as for every program: LC_ALL=C means no
    // language even when LANG names one.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // With LC_ALL empty and LC_MESSAGES=de_DE this returns "German" and never reads LANG.
        if (auto* value = Env(name)) {
            std::string_view locale(value);
            if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
                return "Unknown";
            }
            return LanguageOfLocale(locale);
        }
    }
    return "Unknown";
}

// Fixed when the code is compiled; a system that is none of the three tested counts as Linux.
RuntimePlatform Platform() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__)
    return RuntimePlatform::OSXPlayer;
#elif defined(_WIN32)
    return RuntimePlatform::WindowsPlayer;
#else
    return RuntimePlatform::LinuxPlayer;
#endif
}

const char* ToString(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "LinuxPlayer";
        case RuntimePlatform::WindowsPlayer:
            return "WindowsPlayer";
        case RuntimePlatform::OSXPlayer:
            return "OSXPlayer";
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "IPhonePlayer";
    }
    return "?";
}

bool IsOpenableURL(std::string_view url) {
    auto lower = [](std::string_view s) {
        std::string out(s);
        std::transform(out.begin(), out.end(), out.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return out;
    };
    std::string head = lower(url.substr(0, 8));
    std::size_t rest;
    if (head.starts_with("https://")) {
        rest = 8;
    } else if (head.starts_with("http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (url.size() <= rest) {
        return false;  // no host
    }
    // No spaces or control characters: they never belong in an address and
    // could be read as further arguments by some openers.
    return std::none_of(url.begin(), url.end(), [](char c) {
        // As a signed char, a UTF-8 byte above 0x7f would be negative and fall under the 0x20
        // test.
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

bool OpenURL(std::string_view url) {
    if (!IsOpenableURL(url)) {
        Log::Warning("Not opening \"" + std::string(url) + "\": only http and https addresses");
        return false;
    }
    std::string address(url);
    std::string opener = "xdg-open";
    // No shell is involved, so an & or ; in the address stays plain text. The list needs writable
    // strings and a null at its end, hence the two local copies.
    char* argv[] = {opener.data(), address.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, 0 for success, and does not report through
    // errno.
    if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("Cannot open " + address + ": xdg-open is not available");
        return false;
    }
    // The opener hands over to the browser and exits; reap it off the main thread.
    std::thread([pid] {
        int status = 0;
        // Without this wait each finished opener would stay behind as a zombie process. The pid is
        // captured by value because the thread outlives the call.
        waitpid(pid, &status, 0);
    }).detach();
    // True says that the opener was started, not that a page came up.
    return true;
}

}  // namespace Engine
