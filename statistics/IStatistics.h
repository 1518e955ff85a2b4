#pragma once

namespace Stories::Statistics {

// The typed play events the game reports. Held by the service container; its
// operations come with the statistics controller.
class IStatistics {
public:
    virtual ~IStatistics() = default;
};

}  // namespace Stories::Statistics
