#pragma once

namespace Stories::Resources {

// The shared tables of pictures and colours keyed by text that views use. Held by
// the service container; the tables come with the resource dictionaries.
class UIResources {
public:
    virtual ~UIResources() = default;
};

}  // namespace Stories::Resources
