#include "platform/core/Preferences.h"

#include <simdjson.h>

#include "platform/core/Files.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"

namespace Engine {

Preferences::Preferences(std::filesystem::path file) : _file(std::move(file)) {
    Load();
}

void Preferences::Load() {
    auto text = ReadFile(_file);
    if (!text) {
        return;
    }
    try {
        simdjson::dom::parser parser;
        simdjson::dom::element root = parser.parse(*text);
        simdjson::dom::object object = root.get_object();
        for (auto [key, value] : object) {
            switch (value.type()) {
                case simdjson::dom::element_type::STRING:
                    _values[std::string(key)] = std::string(value.get_string().value());
                    break;
                case simdjson::dom::element_type::INT64:
                    _values[std::string(key)] =
                        static_cast<std::int32_t>(value.get_int64().value());
                    break;
                case simdjson::dom::element_type::DOUBLE:
                    _values[std::string(key)] = static_cast<float>(value.get_double().value());
                    break;
                default:
                    Log::Warning("Preferences " + _file.string() + ": key \"" + std::string(key) +
                                 "\" skipped: not a text or a number");
            }
        }
    } catch (const simdjson::simdjson_error& e) {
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

void Preferences::SetString(std::string_view key, std::string_view value) {
    _values.insert_or_assign(std::string(key), std::string(value));
    _dirty = true;
}
void Preferences::SetInt(std::string_view key, std::int32_t value) {
    _values.insert_or_assign(std::string(key), value);
    _dirty = true;
}
void Preferences::SetFloat(std::string_view key, float value) {
    _values.insert_or_assign(std::string(key), value);
    _dirty = true;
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
                    json.Double(v);
                }
            },
            value);
    }
    json.EndObject();
    WriteFileAtomically(_file, json.Text());
    _dirty = false;
}

}  // namespace Engine
