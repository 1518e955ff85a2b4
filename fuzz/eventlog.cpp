// An analytics event file of the data folder read back (the collector's outbox at
// start): any bytes, a crash's torn line among them.

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/EventSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    std::string_view text = StoriesFuzz::Text(data, size);
    auto read = Engine::ParseEventLog(text);
    std::size_t lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    if (read.events.size() > lines) {
        StoriesFuzz::Broken("more events than complete lines were read");
    }
    for (const auto& event : read.events) {
        if (!event.IsObject()) {
            StoriesFuzz::Broken("an event that is no object was read");
        }
        // What was read is written back as one line and read again the same.
        auto again = Engine::ParseEventLog(event.ToJson() + "\n");
        if (again.events.size() != 1 || !(again.events[0] == event)) {
            StoriesFuzz::Broken("an event does not read back as written");
        }
    }
    return 0;
}
