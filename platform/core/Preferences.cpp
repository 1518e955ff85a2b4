/*
 * Keeps typed settings in a map in memory and copies them from and to one JSON file. The
 * constructor loads the file once; after that the getters read the map, and the setters and
 * deletions change it and mark it dirty. Nothing reaches the disk until Save is called, and Save
 * does nothing while the mark is clear. A setting's type is part of its value, so callers must
 * read a key with the type it was set with.
 */
#include "platform/core/Preferences.h"

#include <cmath>
#include <limits>

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"

namespace Engine {

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

void Preferences::Load() {
    auto text = ReadFile(_file);
    // A missing file is no error: the map stays empty and clean, so no file appears until
    // something is set and saved.
    if (!text) {
        return;
    }
    try {
        JsonLimits limits;
        limits.maxBytes = kMaxFileBytes;
        const std::string source = _file.string();
        JsonValue root = ParseJson(*text, source, limits);
        // plain points into *text, which must stay alive as long as the cursor does.
        std::string_view plain = StripByteOrderMark(*text);
        JsonCursor cursor(root, {source, plain});
        if (!root.IsObject()) {
            cursor.Fail("preferences are a JSON object");
        }
        for (const auto& member : root.AsObject()) {
            // A skipped key is absent from the map, so the next Save that writes leaves it out of
            // the file.
            const JsonValue& value = member.second;
            auto skip = [&](std::string_view why) {
                JsonError place =
                    JsonErrorAt(source, plain, cursor.Member(member).Pointer(),
                                "key \"" + member.first + "\" skipped: " + std::string(why));
                Log::Warning(std::string("Preferences ") + place.what());
            };
            if (value.IsString()) {
                // Stored directly rather than through Set, so that loading does not mark the
                // preferences dirty.
                _values[member.first] = value.AsString();
            } else if (value.IsInt()) {
                std::int64_t n = value.AsInt();
                // 2147483647 is kept; 2147483648 would not survive the cast and is skipped.
                if (n < std::numeric_limits<std::int32_t>::min() ||
                    n > std::numeric_limits<std::int32_t>::max()) {
                    skip("the number does not fit 32 bits");
                } else {
                    _values[member.first] = static_cast<std::int32_t>(n);
                }
            } else if (value.IsDouble()) {
                double d = value.AsDouble();
                // Written as a negated comparison so that NaN, for which <= is false, is skipped
                // too, as is 1e39.
                if (!(std::fabs(d) <= std::numeric_limits<float>::max())) {
                    skip("the number is beyond the range of a float");
                } else {
                    _values[member.first] = static_cast<float>(d);
                }
            } else {
                skip("not a text or a number");
            }
        }
    } catch (const JsonError& e) {
        _values.clear();
        auto aside = SetAside(_file);
        Log::Error("Preferences " + _file.string() + " are damaged (" + e.what() + "); " +
                   (aside.empty() ? std::string("it could not be moved aside")
                                  : "kept as " + aside.string()) +
                   ", starting with none");
    }
}

bool Preferences::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (auto* s = std::get_if<std::string>(&it->second)) {
            return *s;
        }
    }
    return std::string(fallback);
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        // The type must match exactly: a key holding the float 2 gives the fallback here, not 2.
        if (auto* v = std::get_if<std::int32_t>(&it->second)) {
            return *v;
        }
    }
    return fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
    auto it = _values.find(key);
    if (it != _values.end()) {
        if (auto* v = std::get_if<float>(&it->second)) {
            return *v;
        }
    }
    return fallback;
}

void Preferences::Set(std::string_view key, Value value) {
    // A value set again as it is changes nothing to write: callers that set and
    // save whenever they look (the sound switches) do not rewrite the file.
    auto it = _values.find(key);
    // The variant compares the type before the value, so replacing the int 1 by the float 1 counts
    // as a change.
    if (it != _values.end() && it->second == value) {
        return;
    }
    _values.insert_or_assign(std::string(key), std::move(value));
    _dirty = true;
}
void Preferences::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}
void Preferences::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}
void Preferences::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Preferences::DeleteKey(std::string_view key) {
    auto it = _values.find(key);
    if (it != _values.end()) {
        _values.erase(it);
        _dirty = true;
    }
}
void Preferences::DeleteAll() {
    if (!_values.empty()) {
        _values.clear();
        _dirty = true;
    }
}

void Preferences::Save() {
    if (!_dirty) {
        return;
    }
    JsonWriter json;
    json.BeginObject();
    for (const auto& [key, value] : _values) {
        json.Key(key);
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    json.String(v);
                } else if constexpr (std::is_same_v<V, std::int32_t>) {
                    json.Int(v);
                } else {
                    // The remaining alternative is float, which widens to double without loss.
                    json.Double(v);
                }
            },
            value);
    }
    json.EndObject();
    WriteFileAtomically(_file, json.Text());
    // Cleared only after the write: when it throws, the changes stay marked and a later Save tries
    // again.
    _dirty = false;
}

}  // namespace Engine
