// The story document as the authors' tool and the game take it: read, then bound
// and checked story by story (characters at every scene start, link targets, each
// link's transition).

#include <string>

#include "fuzz/FuzzSupport.h"
#include "gameplay/transitions/ChoicesGameNodeTransitionCreator.h"
#include "scheme/SchemeError.h"
#include "scheme/SchemeInspection.h"
#include "scheme/StoryScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (StoriesFuzz::QuietLog(), true);
    (void)ready;
    static const Stories::Gameplay::Data::Transitions::ChoicesGameNodeTransitionCreator transitions;
    const std::string source = "stories.json";
    std::string_view text = StoriesFuzz::Text(data, size);
    try {
        auto settings = Stories::Logic::Settings::ParseGameSettings(text, source);
        Stories::Scheme::ValidateGameSettings(*settings, text, source, transitions);
    } catch (const Stories::Scheme::SchemeError&) {
    }
    return 0;
}
