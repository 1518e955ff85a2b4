// The preferences file: loaded (a broken one is set aside), changed, saved and
// loaded again with the same values.

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Preferences.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path folder = [] {
        StoriesFuzz::QuietLog();
        // Saving syncs the file to disk: in memory where there is a memory file system.
        fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("stories-fuzz-prefs-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path file = folder / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Engine::Preferences prefs(file);
    prefs.SetString("fuzz.text", "Анна \"Аня\"");
    prefs.SetInt("fuzz.int", -7);
    prefs.SetFloat("fuzz.float", 0.25f);
    prefs.Save();
    Engine::Preferences again(file);
    if (again.GetString("fuzz.text") != "Анна \"Аня\"" || again.GetInt("fuzz.int") != -7 ||
        again.GetFloat("fuzz.float") != 0.25f) {
        StoriesFuzz::Broken("saved preferences read back differently");
    }
    return 0;
}
