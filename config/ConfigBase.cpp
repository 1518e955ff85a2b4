#include "config/ConfigBase.h"

namespace Stories::Configuration {

void ConfigBase::AppendConfig(std::string_view configJson, std::string_view source) {
    PlainObject members;
    try {
        members = ParsePlainObject(configJson, source);
    } catch (const std::runtime_error& e) {
        throw ConfigError(e.what());
    }
    AppendConfig(&members, source);
}

void ConfigBase::AppendConfig(const PlainObject* config, std::string_view source) {
    if (config == nullptr) {
        return;
    }
    for (const auto& member : *config) {
        auto it = _properties->find(member.name);
        if (it == _properties->end()) {
            continue;
        }
        try {
            it->second->SetValue(*this, member.value);
        } catch (const ConversionError& e) {
            throw ConfigError(std::string(source) + ": key \"" + member.name + "\": " + e.what());
        }
    }
}

}  // namespace Stories::Configuration
