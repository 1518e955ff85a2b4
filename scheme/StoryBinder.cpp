/*
 * Ties the nodes, links and scenes of a story together and works out which characters stand at a
 * node. Bind numbers the nodes, indexes them by id, tries out their character overrides and only
 * then resolves links and the entry, since a link may lead to a node further on. The characters of
 * a node are the scene's defaults, changed or removed by the node's overrides, plus the node's
 * own. Problems are thrown as SchemeError, and each level the error passes on its way out adds its
 * part of the JSON pointer.
 */
#include "scheme/StoryBinder.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/JsonReader.h"
#include "scheme/SchemeError.h"

namespace Stories::Scheme {

using namespace Logic::Settings;
using Logic::Data::CharacterId;
using Logic::Data::SceneId;

namespace {

// Runs f and, if it throws a SchemeError, puts key in front of the error's path before passing it
// on. Nested calls build the path from the inside out: a bad "start" of the part "eyes" gets
// "start", then "eyes", then "animations".
template <class F>
void InKey(std::string_view key, F&& f) {
    try {
        f();
    } catch (SchemeError& e) {
        e.PrependKey(key);
        throw;
    }
}

// The text goes in as it is, without escaping, so the result suits messages but not JSON.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// Turns an override's value into a member of E. A name that matches no member is refused with the
// list of names that do; a value that is neither a string nor an integer is refused with its type.
template <class E>
E OverrideEnum(const JsonValue& value, bool ignoreCase) {
    if (value.IsString()) {
        if (auto member = EnumFromName<E>(value.AsString(), ignoreCase)) {
            return *member;
        }
        throw SchemeError(Quoted(value.AsString()) + " is no " +
                          std::string(EnumMembers<E>::typeName) + " (one of " +
                          EnumMemberList<E>() + ")");
    }
    if (value.IsInt()) {
        return static_cast<E>(value.AsInt());
    }
    throw SchemeError("expected a member name of " + std::string(EnumMembers<E>::typeName) +
                      ", found " + std::string(value.TypeName()));
}

// Accepts what WholeNumber takes as whole, within the range of an int; 2147483648 is one too many
// and throws.
int OverrideInt(const JsonValue& value) {
    // Range first: converting a double outside an int's range is undefined.
    if (std::int64_t n = 0; Engine::WholeNumber(value, n) && n >= INT32_MIN && n <= INT32_MAX) {
        return static_cast<int>(n);
    }
    throw SchemeError("expected a whole number, found " + std::string(value.TypeName()));
}

// Changes only the fields named in changes and keeps the others. Fields are set one after another,
// so when a later one throws, the earlier ones stay changed; the caller must hand in a part it can
// throw away.
void ApplyToPart(AnimParameters& part, const JsonValue& changes) {
    for (const auto& [key, value] : changes.AsObject()) {
        InKey(key, [&, &key = key, &value = value] {
            if (value.IsObject()) {
                throw SchemeError(Quoted(key) +
                                  " of an animation part takes a value, not an object");
            }
            if (key == "name") {
                if (!value.IsString()) {
                    throw SchemeError("expected a string, found " + std::string(value.TypeName()));
                }
                part.SetName(value.AsString());
            } else if (key == "playType") {
                // Case is ignored here, while position and direction of the character need the
                // exact spelling.
                part.SetPlayType(OverrideEnum<AnimationPlayType>(value, true));
            } else if (key == "mixTime") {
                if (!value.IsNumber()) {
                    throw SchemeError("expected a number, found " + std::string(value.TypeName()));
                }
                part.SetMixTime(static_cast<float>(value.AsNumber()));
            } else if (key == "start") {
                part.SetMin(OverrideInt(value));
            } else if (key == "finish") {
                part.SetMax(OverrideInt(value));
            } else {
                throw SchemeError(Quoted(key) +
                                  " is no field of an animation part (name, playType, mixTime, "
                                  "start, finish)");
            }
        });
    }
}

// Part gives the slot for a key, or null for an unknown key. A known slot may itself be empty,
// which is a separate error further down.
void ApplyToAnimations(CharacterAnimations& animations, const JsonValue& changes) {
    for (const auto& [key, value] : changes.AsObject()) {
        InKey(key, [&, &key = key, &value = value] {
            auto* slot = animations.Part(key);
            if (!slot) {
                throw SchemeError(Quoted(key) +
                                  " is no animation part (lids, eyes, mouth, pose, "
                                  "mouth_emotion, eyes_emotion)");
            }
            // Null takes the part away, and does so without an error even if the slot is already
            // empty.
            if (value.IsNull()) {
                slot->reset();
                return;
            }
            if (!value.IsObject()) {
                throw SchemeError("an animation part takes an object or null, found " +
                                  std::string(value.TypeName()));
            }
            // An override can change or remove a part but not create one.
            if (!*slot) {
                throw SchemeError("the animation part " + Quoted(key) + " is not there to change");
            }
            ApplyToPart(**slot, value);
        });
    }
}

}  // namespace

// Start of a message, ending in ": " so that the reason can follow directly. A node not yet bound
// has no owner and is named by its id alone.
std::string StoryBinder::Where(const GameNode& node) {
    std::string where;
    if (const auto* owner = node.Owner()) {
        where = "story " + Quoted(owner->StoryKey().Value()) + ", scene " +
                Quoted(owner->Id().Value()) + ", ";
    }
    return where + "node " + Quoted(node.Id()) + ": ";
}

// Applies one character's override in place. Like ApplyToPart it may stop halfway with some
// changes made, so variant must be a copy and never the scene's shared default.
void StoryBinder::ApplyOverride(VariantCharacterData& variant, const JsonValue& changes) {
    for (const auto& [key, value] : changes.AsObject()) {
        InKey(key, [&, &key = key, &value = value] {
            if (key == "position") {
                variant.SetPosition(OverrideEnum<CharacterPosition>(value, false));
            } else if (key == "direction") {
                variant.SetDirection(OverrideEnum<Direction>(value, false));
            } else if (key == "animations") {
                // Null drops the animations as a whole; an object changes the ones present, and
                // there must be some.
                if (value.IsNull()) {
                    variant.SetAnimations(std::nullopt);
                    return;
                }
                if (!value.IsObject()) {
                    throw SchemeError("\"animations\" takes an object or null, found " +
                                      std::string(value.TypeName()));
                }
                auto* animations = variant.Animations();
                if (!animations) {
                    throw SchemeError("the character has no animations to change");
                }
                ApplyToAnimations(*animations, value);
            } else {
                throw SchemeError(Quoted(key) +
                                  " is not a key an override may change (position, direction, "
                                  "animations)");
            }
        });
    }
}

// Copies each default, so the caller can change those variants without touching the scene. The
// node's own characters are still shared with the node.
CharacterMap StoryBinder::InitCharacters(const GameNode& node) {
    return ResolveCharacters(node, true);
}

// With copyDefaults the map holds copies of the defaults; without it, it shares the scene's
// variants and copies one only when an override changes it. With checkOnly the caller wants just
// the errors, so without copyDefaults overrides are tried on a scratch value and the returned map
// does not show them.
CharacterMap StoryBinder::ResolveCharacters(const GameNode& node, bool copyDefaults,
                                            bool checkOnly) {
    CharacterMap characters;
    // An unbound node has no scene to take defaults from, so it gets an empty map.
    if (!node._owner) {
        return characters;
    }
    const SceneContentData& scene = *node._owner;
    characters.Reserve(scene.DefaultCharacters().Size() +
                       (node.NodeCharacters() ? node.NodeCharacters()->Size() : 0));
    for (const auto& [id, variant] : scene.DefaultCharacters()) {
        try {
            characters.Append(id, copyDefaults ? variant->Copy() : variant);
        } catch (const std::runtime_error& e) {
            throw SchemeError(
                Where(node) + "the scene default character " + Quoted(id.Value()) +
                    " cannot be copied: " + e.what(),
                JoinPointer({"stories", scene.StoryKey().Value(), "story", "story", "scenes",
                             scene.Key(), "default_characters", id.Value()}));
        }
    }
    if (const OverrideMap* overrides = node.OverrideCharacterParameters()) {
        for (const auto& [id, changes] : *overrides) {
            // Null removes the character before the presence check below, so that check's error is
            // not raised for it.
            if (changes.IsNull()) {
                characters.Erase(id);
                continue;
            }
            VariantCharacterPtr* variant = characters.Find(id);
            // Captured through an init-capture: clang 14 does not let a lambda
            // capture a structured binding itself.
            auto pointer = [&node, &id = id] {
                return node.DocumentPointer() + "/override_character_parameters/" +
                       EscapePointerSegment(id.Value());
            };
            if (!variant) {
                throw SchemeError(Where(node) + "the override of character " + Quoted(id.Value()) +
                                      ", who is not present at the node",
                                  pointer());
            }
            try {
                if (checkOnly && !copyDefaults) {
                    // The scene's first node has copied every default, so a copy
                    // made here cannot fail; whether the override applies does not
                    // depend on where it is tried.
                    VariantCharacterData scratch = **variant;
                    ApplyOverride(scratch, changes);
                    continue;
                }
                // At this point the map holds defaults only, so Find has a match. A pointer equal
                // to the scene's means the variant is still shared and has to be replaced before
                // it is changed.
                if (!copyDefaults && *variant == *scene.DefaultCharacters().Find(id)) {
                    *variant = (*variant)->Copy();  // the override changes a copy only
                }
                ApplyOverride(**variant, changes);
            } catch (SchemeError& e) {
                // The caught error knows only the path inside the override, such as
                // /animations/eyes/start; the new one puts the node's path and the character's id
                // in front.
                SchemeError located(
                    Where(node) + "override of character " + Quoted(id.Value()) + ": " + e.Reason(),
                    pointer() + e.Pointer());
                throw located;
            }
        }
    }
    // Added after the overrides, for two reasons: a null override can first make room for a
    // character of the same id, and an override cannot reach the node's own characters.
    if (const CharacterMap* own = node.NodeCharacters()) {
        for (const auto& [id, variant] : *own) {
            if (characters.Contains(id)) {
                throw SchemeError(
                    Where(node) + "the character " + Quoted(id.Value()) +
                        " is already present at the node (a scene default); an "
                        "override with null must remove it first",
                    node.DocumentPointer() + "/characters/" + EscapePointerSegment(id.Value()));
            }
            characters.Append(id, variant);
        }
    }
    return characters;
}

// Sets owners, numbers, link targets and the entry, and returns the entry node. The story keeps
// plain addresses of nodes and scenes afterwards, so adding, removing or moving either calls for
// another Bind.
GameNode& StoryBinder::Bind(Story& story) {
    // The ids' hashes first, node after node, so that the inserts below can fetch
    // their slots of the index ahead (on a long story each one is a cache miss).
    std::vector<std::uint64_t> hashes;
    // The ordinal runs on through the whole story while the index starts again in each scene:
    // scenes of 3 and 2 nodes give ordinals 0 to 4 and indexes 0, 1, 2, 0, 1.
    std::uint32_t ordinal = 0;
    std::size_t count = 0;
    for (auto& [key, scene] : story._scenes) {
        count += scene._nodes.size();
    }
    hashes.reserve(count);
    for (auto& [key, scene] : story._scenes) {
        std::uint32_t index = 0;
        for (GameNode& node : scene._nodes) {
            // Characters are made only for nodes with an owner: only a binding tried
            // before can have left some (and reading every node's details would be a
            // cache miss each).
            if (node._owner && node._details) {
                node._details->characters.reset();
            }
            node._owner = &scene;
            node._index = index++;
            node._ordinal = ordinal++;
            // The next pass walks scenes and nodes in this same order and matches hashes by
            // position alone.
            hashes.push_back(NodeIndex::Hash(node._id));
        }
    }
    NodeIndex nodes;
    nodes.Reserve(hashes.size());
    constexpr std::size_t kAhead = 32;
    // Fetches the first 32 slots; the loop below then stays 32 ahead. With 100 nodes, position 0
    // fetches slot 32, position 67 fetches slot 99, and later positions fetch nothing.
    for (std::size_t i = 0; i < kAhead && i < hashes.size(); ++i) {
        nodes.Prefetch(hashes[i]);
    }

    std::size_t position = 0;
    for (auto& [key, scene] : story._scenes) {
        // A scene default that cannot be copied fails at the scene's first node; the
        // check is made once per scene, not for every node.
        bool defaultsChecked = false;
        const std::size_t sceneSize = scene._nodes.size();
        for (std::size_t n = 0; n < sceneSize; ++n) {
            GameNode& node = scene._nodes[n];
            if (position + kAhead < hashes.size()) {
                nodes.Prefetch(hashes[position + kAhead]);
            }
            if (n + 8 < sceneSize && scene._nodes[n + 8]._details) {
                __builtin_prefetch(scene._nodes[n + 8]._details.get());
            }
            // Insert returns the node already holding the id, or null if the id was new. Position
            // must advance once for each node to stay in step with hashes.
            if (const GameNode* taken = nodes.Insert(node._id, hashes[position++], &node)) {
                const GameNode& first = *taken;
                throw SchemeError(Where(node) + "the node id " + Quoted(node._id) +
                                      " is used twice in the story (first in scene " +
                                      Quoted(first._owner->Id().Value()) + ")",
                                  node.DocumentPointer() + "/id");
            }
            // A node without overrides or characters of its own adds nothing that could fail, so
            // past the scene's first node it is skipped.
            if (node.OverrideCharacterParameters() || node.NodeCharacters() || !defaultsChecked) {
                // Resolving checks everything; the result is made again on first use.
                // The defaults are copied at the first node only: copying is the part
                // that can fail, the same way at every node of the scene.
                (void)ResolveCharacters(node, !defaultsChecked, /*checkOnly=*/true);
                defaultsChecked = true;
            }
            // Going back is allowed from two links on; with one link or none it is off.
            if (node._customizes) {
                node._action->Customize()->SetCanBack(node._links.size() > 1);
            }
        }
    }

    // Links wait until all ids are indexed and known to be unique, so forward links and links into
    // later scenes are found too.
    for (auto& [key, scene] : story._scenes) {
        const std::size_t sceneSize = scene._nodes.size();
        for (std::size_t i = 0; i < sceneSize; ++i) {
            GameNode& node = scene._nodes[i];
            for (GameNodeLink& link : node._links) {
                // Most links lead to one of the next nodes of the scene; node ids are
                // unique by now, so a match there is the node the index would give.
                GameNode* target = nullptr;
                // Looks at up to four following nodes: for i = 10 in a scene of 13 nodes, at 11
                // and 12.
                for (std::size_t j = i + 1; j < sceneSize && j <= i + 4; ++j) {
                    if (scene._nodes[j]._id == link._node) {
                        target = &scene._nodes[j];
                        break;
                    }
                }
                if (!target) {
                    // Covers links that lead back, to the node itself, further ahead or into
                    // another scene.
                    target = nodes.Find(link._node);
                }
                if (!target) {
                    // A link to an unknown node is no error here. Its target becomes null, also
                    // replacing one left by an earlier binding, so code following links must check
                    // for null.
                    link._target = nullptr;
                    continue;
                }
                link._target = target;
                // Within one scene record the ids are the same (and an empty id would
                // only be set to itself).
                if (target->_owner != &scene && scene._id != target->_owner->_id) {
                    // A node reached from a scene with another id records the id of its own scene.
                    target->MutableDetails().scene = target->_owner->_id;
                }
            }
        }
    }

    GameNode* entry = nodes.Find(story._entry);
    if (!entry) {
        const std::string& storyKey = story._storyId.Value();
        throw SchemeError("story " + Quoted(storyKey) + ": the entry " + Quoted(story._entry) +
                              " names no node of the story",
                          JoinPointer({"stories", storyKey, "story", "story", "entry"}));
    }
    GameNode& entryNode = *entry;
    // The entry records its scene even if no link from another scene leads to it.
    entryNode.MutableDetails().scene = entryNode._owner->_id;
    // Stored after the last check that can throw, so a failed Bind leaves the story's previous
    // index and entry node as they were, though owners, numbers and links may have changed.
    story._nodesById = std::move(nodes);
    story._entryNode = &entryNode;
    return entryNode;
}

}  // namespace Stories::Scheme
