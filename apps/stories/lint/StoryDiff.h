#pragma once

// What a new version of a story document does to the players' saved games: the
// storable nodes it drops, cannot find again or moves to another scene, the
// scenes whose first node changes and the look items it removes, each with what
// happens to a player whose save points there.

#include <string>

#include "apps/stories/lint/Findings.h"
#include "scheme/Enums.h"
#include "scheme/StoryScheme.h"

namespace StoriesTool::Lint {

// Compares every story of `before` with the story of the same id in `after`.
// Errors send a saved game back (it resumes at the start of its story); warnings
// change what such a player sees; notes change nothing saved. The findings about
// `before` go to `inBefore`, those about `after` to `inAfter` (each to be placed
// in its own document). Both documents' stories are bound on the way.
void DiffGameSettings(Stories::Logic::Settings::GameSettings& before,
                      Stories::Logic::Settings::GameSettings& after,
                      Stories::Logic::Settings::GameNodeFlags saveFlags, FindingList& inBefore,
                      FindingList& inAfter);

}  // namespace StoriesTool::Lint
