/*
 * Applies configuration members to a record, either from JSON text or from an object already
 * parsed. Both entry points end in one loop that finds each member's setter by name, and both turn
 * JSON errors into ConfigError, so callers have one type to catch.
 */
#include "config/ConfigBase.h"

namespace Stories::Configuration {

void ConfigBase::AppendConfig(std::string_view configJson, std::string_view source) {
    try {
        Engine::JsonLimits limits;
        limits.maxBytes = kMaxTextBytes;
        Engine::JsonDocument document =
            Engine::JsonDocument::Parse(configJson, std::string(source), limits);
        // Made before the type check so that a failure there can report its place in the source.
        JsonCursor root(document.root, document.Source());
        if (!document.root.IsObject()) {
            root.Fail("not a JSON object");
        }
        Apply(document.root.AsObject(), root);
    } catch (const Engine::JsonError& e) {
        throw ConfigError(e.what());
    }
}

void ConfigBase::AppendConfig(const PlainObject* config, std::string_view source) {
    if (config == nullptr) {
        return;
    }
    // Members given as values have no text: errors name the key only.
    static const PlainValue noText;
    try {
        Apply(*config, JsonCursor(noText, {source, {}}));
    } catch (const Engine::JsonError& e) {
        throw ConfigError(e.what());
    }
}

void ConfigBase::Apply(const PlainObject& members, const JsonCursor& root) {
    for (const auto& member : members) {
        auto it = _properties->find(member.first);
        // An unknown key is skipped without an error.
        if (it != _properties->end()) {
            it->second->SetValue(*this, root.Member(member.first, member.second));
        }
    }
}

}  // namespace Stories::Configuration
