/*
 * Backs the typed templates with JSON: Deserialize parses first, then takes the text for finding
 * places.
 */
#include "framework/common/Serializer.h"

namespace Vesk::Common {

std::string JsonSerializer::SerializeValue(const SerialValue& value) const {
    return value.ToJson();
}

SerialValue JsonSerializer::DeserializeValue(std::string_view text, std::string_view source) const {
    return Engine::ParseJson(text, source);
}

// Places are looked up after any byte order mark.
std::string_view JsonSerializer::PlacesText(std::string_view text) const {
    return Engine::StripByteOrderMark(text);
}

}  // namespace Vesk::Common
