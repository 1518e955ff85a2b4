#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

// Small per-device settings as key-value pairs of text, int or float, kept in one
// JSON file and written atomically by Save(). Reading a key as another type than
// it holds gives the default, as for a missing key. There is no process-wide
// instance: each world has its own (World::PlayerPrefs), and tools own theirs.
class Preferences {
public:
    // Loads `file` if it exists (a leading byte-order mark is skipped). A file
    // that cannot be read as preferences is set aside (logged as an error naming
    // the place) and the preferences start empty; a value of another kind, or a
    // number the type cannot hold, is skipped with a warning.
    explicit Preferences(std::filesystem::path file);

    bool HasKey(std::string_view key) const;
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const;
    float GetFloat(std::string_view key, float fallback = 0) const;
    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file if anything changed since it was loaded or last saved.
    // Throws std::runtime_error when the file cannot be written.
    void Save();
    bool Dirty() const { return _dirty; }
    const std::filesystem::path& File() const { return _file; }

    // A preferences file no honest use writes: a larger one counts as damaged.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

private:
    using Value = std::variant<std::string, std::int32_t, float>;
    void Load();
    void Set(std::string_view key, Value value);
    std::filesystem::path _file;
    std::map<std::string, Value, std::less<>> _values;
    bool _dirty = false;
};

}  // namespace Engine
