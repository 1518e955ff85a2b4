/*
 * Turns JSON text into a tree of JsonValue nodes that own their data. Parse has simdjson build its
 * document, then Convert copies it recursively through the Make functions, which set the type tag
 * and the one field that goes with it. The other fields keep their defaults, so Find on a node
 * that is not an object searches an empty list.
 */
#include "platform/ui/Json.h"

#include <simdjson.h>

#include <stdexcept>

namespace Engine {

namespace {

// simdjson's elements point into memory the parser owns, so keys and texts are copied here; the
// result can then outlive the parser in Parse.
JsonValue Convert(simdjson::dom::element e) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::ARRAY: {
            std::vector<JsonValue> items;
            for (auto child : e.get_array()) {
                items.push_back(Convert(child));
            }
            return JsonValue::MakeArray(std::move(items));
        }
        case element_type::OBJECT: {
            std::vector<std::pair<std::string, JsonValue>> members;
            for (auto field : e.get_object()) {
                // A repeated key is kept as a second entry, not merged; Find returns the first.
                members.emplace_back(std::string(field.key), Convert(field.value));
            }
            return JsonValue::MakeObject(std::move(members));
        }
        case element_type::INT64:
            // Doubles hold integers exactly only up to 2^53: 9007199254740993 becomes
            // 9007199254740992.
            return JsonValue::MakeNumber(static_cast<double>(int64_t(e)));
        case element_type::UINT64:
            return JsonValue::MakeNumber(static_cast<double>(uint64_t(e)));
        case element_type::DOUBLE:
            return JsonValue::MakeNumber(double(e));
        case element_type::STRING:
            return JsonValue::MakeString(std::string(std::string_view(e)));
        case element_type::BOOL:
            return JsonValue::MakeBool(bool(e));
        case element_type::NULL_VALUE:
            return JsonValue();
    }
    return JsonValue();
}

}  // namespace

JsonValue JsonValue::MakeBool(bool v) {
    JsonValue j;
    j._type = Type::Bool;
    j._bool = v;
    return j;
}
JsonValue JsonValue::MakeNumber(double v) {
    JsonValue j;
    j._type = Type::Number;
    j._number = v;
    return j;
}
JsonValue JsonValue::MakeString(std::string v) {
    JsonValue j;
    j._type = Type::String;
    j._string = std::move(v);
    return j;
}
JsonValue JsonValue::MakeArray(std::vector<JsonValue> items) {
    JsonValue j;
    j._type = Type::Array;
    j._items = std::move(items);
    return j;
}
JsonValue JsonValue::MakeObject(std::vector<std::pair<std::string, JsonValue>> members) {
    JsonValue j;
    j._type = Type::Object;
    j._members = std::move(members);
    return j;
}

JsonValue JsonValue::Parse(std::string_view text, const std::string& origin) {
    simdjson::dom::parser parser;
    // simdjson may read past the end of its input, so the text is copied into a buffer with spare
    // bytes.
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    auto error = parser.parse(padded).get(root);
    if (error) {
        throw std::runtime_error(origin + ": not valid JSON (" + simdjson::error_message(error) +
                                 ")");
    }
    return Convert(root);
}

// A linear scan in document order. The pointer leads into this node and must not outlive it; a
// member holding null still gives a pointer, to a Null node.
const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& [k, v] : _members) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

const char* JsonValue::TypeName(Type type) {
    switch (type) {
        case Type::Null:
            return "null";
        case Type::Bool:
            return "a boolean";
        case Type::Number:
            return "a number";
        case Type::String:
            return "a text";
        case Type::Array:
            return "a list";
        case Type::Object:
            return "an object";
    }
    return "?";
}

}  // namespace Engine
