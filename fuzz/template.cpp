// A UI template: parsed, then copied into a world with the bundled sprites, fonts
// and templates at hand.

#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Platform.h"
#include "platform/core/World.h"
#include "platform/ui/Template.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        StoriesFuzz::QuietLog();
        Engine::SetAssetsPath(STORIES_DATA_DIR);
        return true;
    }();
    (void)ready;
    std::shared_ptr<Engine::Template> parsed;
    try {
        parsed = Engine::Template::Parse(StoriesFuzz::Text(data, size), "UI/Fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    Engine::World world;
    try {
        Engine::InstantiateAll(world, *parsed);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
