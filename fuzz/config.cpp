// The configuration document, and the same text as the append file over the
// bundled configuration.

#include <fstream>
#include <iterator>
#include <string>

#include "config/Config.h"
#include "fuzz/FuzzSupport.h"

namespace {

// Parsed on the first call and then shared by all inputs, so it is handed out as const.
const Stories::Configuration::Config& Bundled() {
    static const Stories::Configuration::Config config = [] {
        std::ifstream in(STORIES_DATA_DIR "/Config/config.json", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return Stories::Configuration::Config::FromJson(text, "config.json");
    }();
    return config;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Stories::Configuration::Config;
    using Stories::Configuration::ConfigError;
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        Config config = Config::FromJson(text, "config.json");
        (void)config.StatePath();
    } catch (const ConfigError&) {
    }
    // A fresh copy for each input, so that values appended by one input cannot affect the result
    // of the next.
    Config appended = Bundled();
    try {
        appended.AppendConfig(text, "AppendConfig.json");
    } catch (const ConfigError&) {
    }
    // Checked after a refused append too: whatever AppendConfig had changed before it threw must
    // still leave a state path inside the data folder.
    if (!Config::IsSafeStatePath(appended.StatePath())) {
        StoriesFuzz::Broken("the save file's path leaves the data folder");
    }
    return 0;
}
