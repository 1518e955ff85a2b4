#include "framework/common/Serializer.h"

#include <simdjson.h>

#include "platform/core/JsonWriter.h"

namespace Vesk::Common {

namespace detail {
void ThrowSerialType(const char* expected) {
    throw std::runtime_error(std::string("Cannot read the stored value: expected ") + expected);
}
}  // namespace detail

namespace {

void Write(Engine::JsonWriter& json, const SerialValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                json.Null();
            } else if constexpr (std::is_same_v<V, bool>) {
                json.Bool(v);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                json.Int(v);
            } else if constexpr (std::is_same_v<V, double>) {
                json.Double(v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                json.String(v);
            } else if constexpr (std::is_same_v<V, SerialValue::Array>) {
                json.BeginArray();
                for (const auto& item : v) {
                    Write(json, item);
                }
                json.EndArray();
            } else {
                json.BeginObject();
                for (const auto& [key, item] : v) {
                    json.Key(key);
                    Write(json, item);
                }
                json.EndObject();
            }
        },
        value.value);
}

SerialValue Read(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
        case Type::NULL_VALUE:
            return {};
        case Type::BOOL:
            return {element.get_bool().value()};
        case Type::INT64:
            return {element.get_int64().value()};
        case Type::UINT64:
            return {static_cast<double>(element.get_uint64().value())};
        case Type::DOUBLE:
            return {element.get_double().value()};
        case Type::STRING:
            return {std::string(element.get_string().value())};
        case Type::ARRAY: {
            SerialValue::Array items;
            for (auto item : element.get_array()) {
                items.push_back(Read(item));
            }
            return {std::move(items)};
        }
        case Type::OBJECT: {
            SerialValue::Object members;
            for (auto [key, item] : element.get_object()) {
                members.emplace_back(std::string(key), Read(item));
            }
            return {std::move(members)};
        }
    }
    return {};
}

}  // namespace

std::string JsonSerializer::SerializeValue(const SerialValue& value) const {
    Engine::JsonWriter json;
    Write(json, value);
    return json.Take();
}

SerialValue JsonSerializer::DeserializeValue(std::string_view text) const {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    auto result = parser.parse(padded);
    if (result.error()) {
        throw std::runtime_error(std::string("Cannot read the stored value: ") +
                                 simdjson::error_message(result.error()));
    }
    return Read(result.value());
}

}  // namespace Vesk::Common
