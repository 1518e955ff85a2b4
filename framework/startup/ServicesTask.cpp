/*
 * Turns a start-up task's container pointer, possibly null, into a reference, or throws
 * std::logic_error with the task's name.
 */
#include "framework/startup/ServicesTask.h"

#include <stdexcept>
#include <string>

namespace Stories::Startup {

Services& Need(Services* services, std::string_view task) {
    if (services == nullptr) {
        throw std::logic_error(std::string(task) + " needs the service container as its context");
    }
    return *services;
}

}  // namespace Stories::Startup
