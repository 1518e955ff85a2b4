#pragma once

#include "platform/core/JsonValue.h"

namespace Stories::Scheme {

// What the story document leaves untyped (a link's transition parameter,
// override values) and what is kept "as written" to be shown again (audio
// actions, action payloads): the platform's JSON value.
using JsonValue = Engine::JsonValue;

}  // namespace Stories::Scheme
