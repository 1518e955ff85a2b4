/*
 * Maps JSON keys onto the fields of a configuration record and builds the record used at start-up.
 * One table of setters, made once and shared by all records, ties a key's name to its field; the
 * base class walks a parsed text and calls the matching setters. Loading applies the shipped
 * document first and the append file second, so a key given in both ends with the appended value.
 * The save path is stored as a pattern and expanded only when asked for.
 */
#include "config/Config.h"

#include "platform/core/Files.h"
#include "platform/core/Log.h"

namespace Stories::Configuration {

namespace {

// Copies the text between markers and puts the number in place of each one: "GameState_{0}.json"
// with version 7 gives "GameState_7.json". A pattern without a marker comes back unchanged.
std::string Format(std::string_view format, int version) {
    std::string out;
    std::string number = std::to_string(version);
    std::size_t start = 0;
    while (true) {
        std::size_t at = format.find("{0}", start);
        // On the last round `at` is npos, and substr cuts the oversized count down to what is left
        // of the text.
        out += format.substr(start, at - start);
        if (at == std::string_view::npos) {
            break;
        }
        out += number;
        // Steps over the three characters of "{0}".
        start = at + 3;
    }
    return out;
}

}  // namespace

// "statePath" may come from the append file, which anyone with access to the data
// folder can edit: a path that leaves the persistent data folder is refused and
// the key keeps the value it had.
class Config::StatePathSetter : public PropertySetterBase {
public:
    StatePathSetter() : PropertySetterBase("statePath") {}

    void SetValue(ConfigBase& obj, const JsonCursor& at) const override {
        auto& config = static_cast<Config&>(obj);
        std::string path = ConvertValue<std::string>(at);
        // The pattern is checked with its "{0}" still unexpanded; StatePath checks the expanded
        // text again.
        if (!IsSafeStatePath(path)) {
            Engine::Log::Error(
                "Config: \"statePath\" \"" + path +
                "\" refused: the save file must stay inside the persistent data "
                "folder (a relative path without \"..\"); keeping \"" +
                (config._statePath.empty() ? std::string(kDefaultStatePath) : config._statePath) +
                "\"");
            // Returning instead of throwing lets the keys after this one still be applied.
            return;
        }
        config._statePath = std::move(path);
    }
};

std::shared_ptr<const Config::Properties> Config::MakeProperties() {
    auto properties = std::make_shared<Properties>();
    auto add = [&](std::unique_ptr<PropertySetterBase> setter) {
        // A copy, so moving it into the map leaves the setter's own name intact.
        auto name = setter->Name();
        properties->emplace(std::move(name), std::move(setter));
    };
    using C = PropertySetterCreator;
    // Not made through PropertySetterCreator, whose setter would store the text without the path
    // check.
    add(std::make_unique<StatePathSetter>());
    add(C::Create("stateVersion", &Config::_stateVersion));
    add(C::Create("gameSettingsPathes", &Config::GameSettingsPathes));
    add(C::Create("statisticsTimeEventType", &Config::StatisticsTimeEventType));
    add(C::Create("maxBatchCommands", &Config::MaxBatchCommands));
    add(C::Create("sleepTime", &Config::sleepTime));
    add(C::Create("socialLink", &Config::SocialLink));
    add(C::Create("chatLink", &Config::ChatLink));
    add(C::Create("attributionToken", &Config::AttributionToken));
    add(C::Create("speechBubbleClickDelay", &Config::SpeechBubbleClickDelay));
    add(C::Create("choiceBubbleClickDelay", &Config::ChoiceBubbleClickDelay));
    add(C::Create("narrationClickDelay", &Config::NarrationClickDelay));
    add(C::Create("textChangeTime", &Config::TextChangeTime));
    add(C::Create("speechAsound", &Config::SpeechAsound));
    add(C::Create("initResources", &Config::InitResources));
    add(C::Create("predefinedName", &Config::PredefinedName));
    add(C::Create("customizationSwipeFactor", &Config::CustomizationSwipeFactor));
    add(C::Create("notificationDelay", &Config::NotificationDelay));
    add(C::Create("notificationComebackDays", &Config::NotificationComebackDays));
    add(C::Create("defaultSpeechAnimationTime", &Config::DefaultSpeechAnimationTime));
    add(C::Create("defaultStory", &Config::DefaultStory));
    add(C::Create("bountySizeOnFinish", &Config::BountySizeOnFinish));
    add(C::Create("saveFlags", &Config::SaveFlags));
    add(C::Create("enabledAnalyticsSDKs", &Config::EnabledAnalyticsSDKs));
    return properties;
}

Config::Config()
    : ConfigBase([] {
          // Built by the first Config constructed; later ones only share the pointer.
          static const std::shared_ptr<const Properties> properties = MakeProperties();
          return properties;
      }()) {}

Config Config::FromJson(std::string_view json, std::string_view source) {
    Config config;
    config.AppendConfig(json, source);
    return config;
}

// Judges the text alone, without touching the disk. Refused are an empty text, an embedded null
// character, a rooted path, a path ending in a separator such as "saves/", and any ".." component,
// even in "a/../b", which would stay inside. A name like "a..b" passes, because whole components
// are compared.
bool Config::IsSafeStatePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return false;
    }
    std::filesystem::path p{std::string(path)};
    // The root test also catches Windows forms such as "C:x", which have a root name but are not
    // absolute.
    if (p.is_absolute() || p.has_root_path() || !p.has_filename()) {
        return false;
    }
    for (const auto& part : p) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string Config::StatePath() const {
    if (!_statePath.empty()) {
        // Expanded at each call, so the order in which "statePath" and "stateVersion" were read
        // does not matter.
        std::string path = Format(_statePath, _stateVersion);
        if (IsSafeStatePath(path)) {
            return path;
        }
    }
    return Format(kDefaultStatePath, _stateVersion);
}

Config LoadConfig(std::string_view documentJson, std::string_view documentSource,
                  const std::filesystem::path& persistentFolder) {
    // Outside the try block below: an error in the shipped document goes to the caller, while one
    // in the append file is only logged.
    Config config = Config::FromJson(documentJson, documentSource);
    auto appendPath = persistentFolder / kAppendConfigFile;
    std::error_code ec;
    // With the error code overload a failed lookup gives false instead of throwing, and counts as
    // no append file.
    if (!std::filesystem::exists(appendPath, ec)) {
        return config;
    }
    auto text = Engine::ReadFile(appendPath);
    if (!text) {
        Engine::Log::Error("Config: cannot read " + appendPath.string() + "; it is not applied");
        return config;
    }
    try {
        config.AppendConfig(*text, appendPath.string());
    } catch (const ConfigError& e) {
        Engine::Log::Error(std::string("Config: append stopped: ") + e.what());
    }
    return config;
}

}  // namespace Stories::Configuration
