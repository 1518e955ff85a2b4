#include "framework/startup/boot/InitStatisticsTask.h"

#include <stdexcept>

#include "framework/startup/StartupLog.h"
#include "statistics/LoggingStatistics.h"

namespace Stories::Startup {

void InitStatisticsTask::DoStart() {
    if (_services == nullptr) {
        throw std::logic_error("InitStatisticsTask needs the service container as its context");
    }
    // No analytics service is wired in: the play events go to the log.
    _services->SetStatistics(std::make_unique<Statistics::LoggingStatistics>());
    LogDebug("Statistics: play events go to the log");
    Done();
}

}  // namespace Stories::Startup
