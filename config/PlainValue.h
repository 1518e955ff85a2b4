#pragma once

#include "platform/core/JsonValue.h"

namespace Stories::Configuration {

// An untyped value as read from a JSON text: what AppendConfig applies to the
// configuration's keys. Objects keep their members in text order, duplicates
// kept.
using PlainValue = Engine::JsonValue;
using PlainObject = PlainValue::Object;

}  // namespace Stories::Configuration
