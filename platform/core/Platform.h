#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Where the player's data lives: the option --data, else the environment variable
// STORIES_DATA, else $XDG_DATA_HOME/stories, else ~/.local/share/stories.
std::filesystem::path PersistentDataPath();
// Overrides the folder for this process (the --data option). Empty: back to the default.
void SetPersistentDataPath(std::filesystem::path path);

// The bundled, read-only game data: the option --assets, else the environment
// variable STORIES_ASSETS, else the data folder this build was made from.
std::filesystem::path AssetsPath();
void SetAssetsPath(std::filesystem::path path);

// The system language's English name ("English", "Russian", "German", ...) from the
// locale environment (LC_ALL, LC_MESSAGES, LANG); "Unknown" when not set.
std::string SystemLanguage();
// The same for a locale text such as "ru_RU.UTF-8".
std::string LanguageOfLocale(std::string_view locale);

enum class RuntimePlatform { LinuxPlayer, WindowsPlayer, OSXPlayer, Android, IPhonePlayer };
RuntimePlatform Platform();
const char* ToString(RuntimePlatform platform);

// Opens an http or https address in the system browser, without a shell: the
// address is one argument of the opener. Anything else is refused (false).
bool OpenURL(std::string_view url);
bool IsOpenableURL(std::string_view url);

}  // namespace Engine
