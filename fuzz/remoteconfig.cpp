// The values a remote configuration service answers with (and the kept copy of
// them read at the next start).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/JsonReader.h"
#include "platform/core/RemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    using Engine::RemoteConfigService;
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        auto values = RemoteConfigService::ParseValues(text, "https://example.org/ab.json");
        if (values.size() > RemoteConfigService::kMaxValues) {
            StoriesFuzz::Broken("more values than the limit were read");
        }
    } catch (const Engine::JsonError&) {
    }
    return 0;
}
