/*
 * Turns JSON text into the program's own value tree and back. ParsePlainObject has simdjson parse
 * the whole text, then FromElement copies the result recursively into a PlainValue, so nothing
 * returned refers to the parser's memory. ToJson goes the other way, with Write walking the tree
 * into a JsonWriter. Input that is not a JSON object ends in a std::runtime_error that starts with
 * the source name.
 */
#include "config/PlainValue.h"

#include <simdjson.h>

#include <stdexcept>

#include "platform/core/JsonWriter.h"

namespace Stories::Configuration {

namespace {

PlainValue FromElement(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    // The type is tested first, so each value() below asks for what the element holds and does not
    // throw.
    switch (element.type()) {
        case Type::NULL_VALUE:
            return nullptr;
        case Type::BOOL:
            return bool(element.get_bool().value());
        case Type::INT64:
            return std::int64_t(element.get_int64().value());
        // simdjson gives this type only to integers from 9223372036854775808 up. A double has 53
        // significant bits, so the low digits may be rounded.
        case Type::UINT64:
            // Beyond the signed range: no key of the configuration holds such a
            // number as an integer, so it travels as a double.
            return double(element.get_uint64().value());
        case Type::DOUBLE:
            return double(element.get_double().value());
        case Type::STRING:
            return std::string(element.get_string().value());
        case Type::ARRAY: {
            PlainValue::Array array;
            for (simdjson::dom::element item : element.get_array()) {
                array.push_back(FromElement(item));
            }
            return array;
        }
        case Type::OBJECT: {
            PlainValue::Object object;
            for (auto [key, value] : element.get_object()) {
                object.push_back({std::string(key), FromElement(value)});
            }
            return object;
        }
    }
    // Reached only by an element type the switch does not list; it reads as null.
    return nullptr;
}

// Opens a container, writes its children by recursion, then closes it. The last branch, the plain
// else, is the one for objects.
void Write(Engine::JsonWriter& json, const PlainValue& value) {
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::nullptr_t>) {
                json.Null();
            } else if constexpr (std::is_same_v<V, bool>) {
                json.Bool(v);
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                json.Int(v);
            } else if constexpr (std::is_same_v<V, double>) {
                json.Double(v);
            } else if constexpr (std::is_same_v<V, std::string>) {
                json.String(v);
            } else if constexpr (std::is_same_v<V, PlainValue::Array>) {
                json.BeginArray();
                for (const auto& item : v) {
                    Write(json, item);
                }
                json.EndArray();
            } else {
                json.BeginObject();
                for (const auto& member : v) {
                    json.Key(member.name);
                    Write(json, member.value);
                }
                json.EndObject();
            }
        },
        value.value);
}

}  // namespace

PlainObject ParsePlainObject(std::string_view json, std::string_view source) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    auto error = parser.parse(json.data(), json.size()).get(root);
    if (error) {
        throw std::runtime_error(std::string(source) +
                                 ": not valid JSON: " + simdjson::error_message(error));
    }
    // Valid JSON with another root, such as [1, 2] or 5, is refused here, which is why the
    // std::get below finds an object.
    if (root.type() != simdjson::dom::element_type::OBJECT) {
        throw std::runtime_error(std::string(source) + ": not a JSON object");
    }
    PlainValue value = FromElement(root);
    // The members are moved out of the local value, which spares a second copy of the whole tree.
    return std::move(std::get<PlainObject>(value.value));
}

std::string ToJson(const PlainValue& value) {
    Engine::JsonWriter json;
    Write(json, value);
    return json.Take();
}

}  // namespace Stories::Configuration
