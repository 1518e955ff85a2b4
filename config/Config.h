#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigBase.h"
#include "config/ConfigEnums.h"
#include "config/SDKType.h"

namespace Stories::Configuration {

// Every tunable value of the game, read once at start-up from the shipped
// configuration document and amended by the append file and the remote override.
// A key that the texts do not give keeps its type's empty value.
class Config : public ConfigBase {
public:
    Config();
    Config(const Config&) = default;
    Config& operator=(const Config&) = default;

    // Reads a whole configuration document. Throws ConfigError naming `source`
    // when it is not a JSON object or a value does not fit its key.
    static Config FromJson(std::string_view json, std::string_view source);

    // The save file's path inside the persistent data folder: "statePath" with
    // every "{0}" replaced by "stateVersion". Always relative and free of "..":
    // when no acceptable "statePath" was given, kDefaultStatePath stands in.
    std::string StatePath() const;
    // The texts as set, for tools.
    const std::string& StatePathFormat() const { return _statePath; }
    int StateVersion() const { return _stateVersion; }

    // Whether a "statePath" text keeps the save inside the persistent data folder.
    static bool IsSafeStatePath(std::string_view path);
    static constexpr std::string_view kDefaultStatePath = "GameState_{0}.json";

    KeyedValues<std::string> GameSettingsPathes;
    KeyedValues<float> StatisticsTimeEventType;
    int MaxBatchCommands = 0;
    float sleepTime = 0;
    std::string SocialLink;
    std::string ChatLink;
    std::string AttributionToken;
    float SpeechBubbleClickDelay = 0;
    float ChoiceBubbleClickDelay = 0;
    float NarrationClickDelay = 0;
    float TextChangeTime = 0;
    bool SpeechAsound = false;
    KeyedValues<int> InitResources;
    std::string PredefinedName;
    float CustomizationSwipeFactor = 0;
    float NotificationDelay = 0;
    std::vector<float> NotificationComebackDays;
    float DefaultSpeechAnimationTime = 0;
    std::string DefaultStory;
    int BountySizeOnFinish = 0;
    Logic::Settings::GameNodeFlags SaveFlags = Logic::Settings::GameNodeFlags::Unsavable;
    std::vector<StatisticsVesk::SDKType> EnabledAnalyticsSDKs;

private:
    class StatePathSetter;
    static std::shared_ptr<const Properties> MakeProperties();

    std::string _statePath;
    int _stateVersion = 0;
};

// The shipped configuration document, as a resource name, and the append file
// looked for in the persistent data folder.
inline constexpr std::string_view kConfigDocument = "Config/config";
inline constexpr std::string_view kAppendConfigFile = "AppendConfig.json";

// What start-up does: reads the document text (throwing ConfigError when it
// cannot be read), then, if "AppendConfig.json" exists in `persistentFolder`,
// appends it. An append file that cannot be read or stops at a bad value is
// logged as an error naming it; the keys applied before the bad one stay.
Config LoadConfig(std::string_view documentJson, std::string_view documentSource,
                  const std::filesystem::path& persistentFolder);

}  // namespace Stories::Configuration
