/*
 * Supplies the out-of-line half of the JSON value tree: lookups that tolerate a value of another
 * kind, the names used in messages, and the bridges to and from text. Parsing is handed to
 * ParseJson, while writing walks the tree recursively and passes each node to a JsonWriter, which
 * builds the string and places the commas. The lookups return references or pointers into the
 * value itself, so a result must not be used after the value is destroyed or its containers
 * change.
 */
#include "platform/core/JsonValue.h"

#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"

namespace Engine {

namespace {
// Shared empty containers, so that Items() and Members() have something to return by reference
// when the value is of another kind.
const JsonValue::Array kNoItems;
const JsonValue::Object kNoMembers;
}  // namespace

const JsonValue::Array& JsonValue::Items() const {
    return IsArray() ? AsArray() : kNoItems;
}

const JsonValue::Object& JsonValue::Members() const {
    return IsObject() ? AsObject() : kNoMembers;
}

std::size_t JsonValue::Size() const {
    return IsArray() ? AsArray().size() : IsObject() ? AsObject().size() : 0;
}

const JsonValue* JsonValue::Find(std::string_view key) const {
    if (!IsObject()) {
        return nullptr;
    }
    // A linear scan in document order: with members a=1, a=2 a search for "a" stops at the 1.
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
    return "unknown";
}

std::string_view JsonValue::TypeName() const {
    return TypeName(GetType());
}

std::string_view JsonValue::KindName() const {
    switch (GetType()) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "a bool";
        case Type::Int:
        case Type::Double:
            return "a number";
        case Type::String:
            return "a text";
        case Type::Array:
            return "an array";
        case Type::Object:
            return "an object";
    }
    return "a value";
}

JsonValue JsonValue::Parse(std::string_view json, std::string_view source) {
    return ParseJson(json, source);
}

void JsonValue::Write(JsonWriter& writer) const {
    switch (GetType()) {
        case Type::Null:
            writer.Null();
            break;
        case Type::Bool:
            writer.Bool(AsBool());
            break;
        // Integers and doubles take separate paths so that the text keeps them apart: 3 is written
        // as 3, but 3.0 as 3.0.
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
            // Stored order is kept and repeated keys are written again. Each nesting level adds a
            // call to the stack.
            for (const auto& [key, value] : AsObject()) {
                writer.Key(key);
                value.Write(writer);
            }
            writer.EndObject();
            break;
    }
}

std::string JsonValue::ToJson() const {
    JsonWriter writer;
    Write(writer);
    return writer.Take();
}

}  // namespace Engine
