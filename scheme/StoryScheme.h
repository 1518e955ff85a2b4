#pragma once

// The story document: every story of the game, each a graph of nodes grouped into
// scenes, with its characters, scene descriptions, player settings and card.
//
// The document is read once and is read-only afterwards, except for what is made on
// first use (a story's graph is bound on the first access to its entry node, the
// resolved characters of a node, localized strings). A bound graph does not change:
// playing a node keeps its state (link transitions, their timers and view models)
// apart, and resuming gives a ResumePoint rather than amending the node it finds.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scheme/CharacterRecords.h"
#include "scheme/GameNode.h"
#include "scheme/Ids.h"
#include "scheme/NodeIndex.h"
#include "scheme/NodePayloads.h"
#include "scheme/OrderedMap.h"
#include "scheme/TextArena.h"

namespace Stories::Logic::Settings {

using Data::StoryId;

class ISceneData {
public:
    virtual ~ISceneData() = default;
    virtual const SceneId& Id() const = 0;
    // The stage resource loaded for the scene.
    virtual const std::string& Resource() const = 0;
    // The fade shown while the scene is entered.
    virtual const FadeScreenData& FadeScreen() const = 0;
};

class SceneData final : public ISceneData {
public:
    const SceneId& Id() const override { return _id; }
    const std::string& Resource() const override { return _resource; }
    const FadeScreenData& FadeScreen() const override { return _fadeScreen; }

private:
    friend class Scheme::SchemeReader;
    SceneId _id;
    std::string _resource;
    FadeScreenData _fadeScreen;
};

class IScenes {
public:
    virtual ~IScenes() = default;
    virtual const OrderedMap<SceneId, const ISceneData*>& Scenes() const = 0;
};

// The "scenes" record of a story: a description of each scene.
class ScenesData final : public IScenes {
public:
    const OrderedMap<SceneId, const ISceneData*>& Scenes() const override { return _view; }
    const OrderedMap<SceneId, std::unique_ptr<SceneData>>& SceneRecords() const { return _scenes; }

private:
    friend class Scheme::SchemeReader;
    OrderedMap<SceneId, std::unique_ptr<SceneData>> _scenes;
    OrderedMap<SceneId, const ISceneData*> _view;
};

// The nodes of one scene.
class SceneContentData {
public:
    const SceneId& Id() const { return _id; }
    // The characters at every node of the scene unless a node overrides them (ids
    // set from the keys).
    const CharacterMap& DefaultCharacters() const { return _defaultCharacters; }
    const std::vector<GameNode>& Nodes() const { return _nodes; }
    // The key of this scene in the story's "scenes" map (not otherwise used).
    const std::string& Key() const { return _key; }
    // The id of the story the scene belongs to.
    const StoryId& StoryKey() const { return _story; }

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;
    SceneId _id;
    CharacterMap _defaultCharacters;
    std::vector<GameNode> _nodes;
    // The links of all nodes, node after node; each node sees its own part. One
    // array per scene rather than one per node keeps loading fast.
    std::vector<GameNodeLink> _links;
    // The localization keys of the actions' phrases, narrations and options.
    Scheme::TextArena _texts;
    std::vector<GameNodeActionData> _actions;  // the same for the nodes' actions
    std::string _key;
    StoryId _story;
};

// The graph of a story: the entry node's id and the scenes' node lists.
class Story {
public:
    const std::string& Entry() const { return _entry; }
    const OrderedMap<std::string, SceneContentData>& Scenes() const { return _scenes; }

    // Binds the graph on the first call and returns the entry node; later calls
    // return it at once. Throws SchemeError when the graph cannot be bound (a second
    // node with the same id, an entry that names no node, a character added at a
    // node that is already there, an override of a character that is not present,
    // an override key outside the variant record, a scene default that cannot be
    // copied); a failed binding is tried again on the next call.
    const GameNode& GetEntry();
    bool IsBound() const { return _entryNode != nullptr; }
    // A node by id, once bound (null before and for unknown ids).
    const GameNode* FindNode(std::string_view id) const;
    std::size_t NodeCount() const;
    // The id of the story this graph belongs to.
    const StoryId& OwnerStory() const { return _storyId; }

private:
    friend class Scheme::SchemeReader;
    friend class Scheme::StoryBinder;
    std::string _entry;
    OrderedMap<std::string, SceneContentData> _scenes;
    StoryId _storyId;
    GameNode* _entryNode = nullptr;
    NodeIndex _nodesById;
};

class IStories {
public:
    virtual ~IStories() = default;
    // The story's entry node, bound on first access.
    virtual const GameNode& StoryGameNode() = 0;
};

// The "story" record of a story.
class StoryGraph final : public IStories {
public:
    const GameNode& StoryGameNode() override { return _story.GetEntry(); }
    Settings::Story& Graph() { return _story; }
    const Settings::Story& Graph() const { return _story; }

private:
    friend class Scheme::SchemeReader;
    Settings::Story _story;
};

class IStoryGameSetting {
public:
    virtual ~IStoryGameSetting() = default;
    virtual const IPlayerSettings& Player() const = 0;
    virtual IStories& Story() = 0;
    virtual const ICharacters& Characters() const = 0;
    virtual const IScenes& Scenes() const = 0;
};

// One story.
class StoryGameSettings final : public IStoryGameSetting {
public:
    const StoryId& Id() const { return _id; }
    const IPlayerSettings& Player() const override { return _player; }
    IStories& Story() override { return _story; }
    const ICharacters& Characters() const override { return _characters; }
    const IScenes& Scenes() const override { return _scenes; }
    const Settings::StoryInfo& StoryInfo() const { return _storyInfo; }

    // The concrete records, for tools.
    const PlayerSettings& PlayerRecord() const { return _player; }
    StoryGraph& StoryRecord() { return _story; }
    const StoryGraph& StoryRecord() const { return _story; }
    const CharactersData& CharactersRecord() const { return _characters; }
    const ScenesData& ScenesRecord() const { return _scenes; }

private:
    friend class Scheme::SchemeReader;
    StoryId _id;
    PlayerSettings _player;
    StoryGraph _story;
    CharactersData _characters;
    ScenesData _scenes;
    Settings::StoryInfo _storyInfo;
};

using StoryMap = OrderedMap<StoryId, std::unique_ptr<StoryGameSettings>>;

class IGameSettings {
public:
    virtual ~IGameSettings() = default;
    // Every story, in document order.
    virtual const StoryMap& StoriesData() const = 0;
};

// The root of the document.
class GameSettings final : public IGameSettings {
public:
    const StoryMap& StoriesData() const override { return _bookData; }
    // The story with this id, or null.
    StoryGameSettings* FindStory(const StoryId& id) const;

private:
    friend class Scheme::SchemeReader;
    StoryMap _bookData;
};

// How the story document is read.
struct ReadOptions {
    // Keep each node's action payload and audio actions as written (compact JSON
    // text), for tools that show them again. The game reads the typed records only.
    bool keepWrittenJson = false;
};

// Reads the story document held as text.
class GameSettingsCreator {
public:
    // `sourceName` names the document in error messages (a file name).
    explicit GameSettingsCreator(std::string settings, std::string sourceName = {});

    // Parses the document. The link transitions are kept as written: whoever plays
    // or validates a story makes them with its own GameNodeTransitionCreator. Throws SchemeError
    // (with the place: line, column and JSON pointer) for text that is not valid JSON, a value of
    // the wrong type or a required key that is absent.
    std::unique_ptr<GameSettings> Create(const ReadOptions& options = {});

private:
    std::string _settings;
    std::string _sourceName;
};

// Reads the story document from a file, without an extra copy of the text. Throws
// SchemeError for a file that cannot be read, as Create does for its content.
std::unique_ptr<GameSettings> LoadGameSettings(const std::filesystem::path& file,
                                               const ReadOptions& options = {});

// Parses story document text (copied once into a buffer the parser can read).
std::unique_ptr<GameSettings> ParseGameSettings(std::string_view text,
                                                const std::string& sourceName = {},
                                                const ReadOptions& options = {});

}  // namespace Stories::Logic::Settings
