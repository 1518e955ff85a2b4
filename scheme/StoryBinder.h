#pragma once

#include "scheme/StoryScheme.h"

namespace Stories::Scheme {

// Binds a story's graph and resolves the characters present at a node.
class StoryBinder {
public:
    // Binds `story` and returns its entry node (see Story::GetEntry).
    static Logic::Settings::GameNode& Bind(Logic::Settings::Story& story);

    // The characters present at a bound node: copies of the scene defaults, changed
    // by the node's overrides, then the node's own characters.
    static Logic::Settings::CharacterMap InitCharacters(const Logic::Settings::GameNode& node);

    // The same; with `copyDefaults` false the defaults that no override changes are
    // the scene's own records (to check a node without copying them all). With
    // `checkOnly` as well, each override is tried on a scratch copy and every entry
    // stays the scene's record: the result then only tells who is present, and the
    // errors are the same.
    static Logic::Settings::CharacterMap ResolveCharacters(const Logic::Settings::GameNode& node,
                                                           bool copyDefaults,
                                                           bool checkOnly = false);

    // Applies one override object to a variant (the node's own copy), entry by entry.
    // Throws SchemeError with the pointer below the override object.
    static void ApplyOverride(Logic::Settings::VariantCharacterData& variant,
                              const JsonValue& changes);

    // `story "S", scene "A", node "N": ` for messages.
    static std::string Where(const Logic::Settings::GameNode& node);
};

}  // namespace Stories::Scheme
