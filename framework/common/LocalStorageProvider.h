#pragma once

#include <string>
#include <string_view>

#include "framework/common/Serializer.h"
#include "platform/core/Preferences.h"

namespace Vesk::Common {

// Keeps serialized values under a name in the key-value preferences.
class LocalStorageProvider {
public:
    LocalStorageProvider(const ISerializer& serializer, Engine::Preferences& preferences)
        : _serializer(&serializer), _preferences(&preferences) {}

    // Stores the value's text under `name`. Not flushed: the caller saves the
    // preferences when it needs the value on disk.
    template <class T>
    void SaveData(const T& data, std::string_view name) {
        _preferences->SetString(name, _serializer->Serialize(data));
    }

    // The value stored under `name`; T's default when the key is absent or empty.
    // Fails with the serializer's error (naming the key and the place) when the
    // text cannot be read as a T.
    template <class T>
    T LoadData(std::string_view name) const {
        std::string text = _preferences->GetString(name);
        if (text.empty()) {
            return T{};
        }
        return _serializer->Deserialize<T>(text, "stored value \"" + std::string(name) + "\"");
    }

private:
    const ISerializer* _serializer;
    Engine::Preferences* _preferences;
};

}  // namespace Vesk::Common
