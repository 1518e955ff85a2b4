/*
 * Looks up members of a JSON value, names its type and serializes it. ToJson hands a single writer
 * to Write, which calls itself for nested arrays and objects, so the whole tree goes to one output
 * in container order.
 */
#include "scheme/JsonValue.h"

#include "platform/core/JsonWriter.h"

namespace Stories::Scheme {

// A linear scan, so the first of several equal keys wins. Null means "not an object" or "no such
// key"; a key written with JSON null gives a non-null pointer to a Null value.
const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) {
        return nullptr;
    }
    for (const auto& [name, value] : AsObject()) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string_view JsonValue::TypeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "bool";
        case Type::Int:
            return "integer";
        case Type::Double:
            return "double";
        case Type::String:
            return "string";
        case Type::Array:
            return "array";
        case Type::Object:
            return "object";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

std::string_view JsonValue::TypeName() const {
    return TypeName(GetType());
}

void JsonValue::Write(Engine::JsonWriter& writer) const {
    switch (GetType()) {
        case Type::Null:
            writer.Null();
            break;
        case Type::Bool:
            writer.Bool(AsBool());
            break;
        case Type::Int:
            writer.Int(AsInt());
            break;
        case Type::Double:
            writer.Double(AsDouble());
            break;
        case Type::String:
            writer.String(AsString());
            break;
        case Type::Array:
            writer.BeginArray();
            for (const auto& item : AsArray()) {
                item.Write(writer);
            }
            writer.EndArray();
            break;
        case Type::Object:
            writer.BeginObject();
            for (const auto& [key, value] : AsObject()) {
                // The key must go out before its value: {"a":[1]} is written as BeginObject, Key
                // a, BeginArray, Int 1, EndArray, EndObject.
                writer.Key(key);
                value.Write(writer);
            }
            writer.EndObject();
            break;
    }
}

std::string JsonValue::ToJson() const {
    Engine::JsonWriter writer;
    Write(writer);
    return writer.Take();
}

}  // namespace Stories::Scheme
