/*
 * Turns the game state into JSON text and back, and finds a state to start from. LoadState tries
 * the save file, then its backup, then builds a new state; a SaveFileError from one file moves it
 * aside and sends control to the next choice. Writing replaces the file atomically and asks for a
 * backup, which is what a later load falls back on. The keys written by SerializeState and
 * WriteLookJson must match those Reader looks for, since a key it does not know is skipped without
 * an error.
 */
#include "logic/SaveFile.h"

#include "platform/core/Files.h"
#include "platform/core/JsonReader.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"

namespace Stories::Logic {

namespace fs = std::filesystem;
using Engine::JsonCursor;
using Engine::JsonValue;

namespace {

// ---- writing ---------------------------------------------------------------

template <class Id>
void WriteId(Engine::JsonWriter& json, const Id& id) {
    // An undefined id becomes null rather than an empty text; Reader::Look reads that null back as
    // an id built from "".
    if (id.IsUndefined()) {
        json.Null();
    } else {
        json.String(id.Value());
    }
}

void WriteLooks(Engine::JsonWriter& json, const std::shared_ptr<LookMap>& looks) {
    // A missing map is written as null and an empty one as {}. Reader::Looks keeps the two apart,
    // so the difference survives a save and a load.
    if (!looks) {
        json.Null();
        return;
    }
    json.BeginObject();
    for (const auto& [id, look] : *looks) {
        json.Key(id);
        WriteLookJson(json, look);
    }
    json.EndObject();
}

void WriteFlags(Engine::JsonWriter& json, const std::shared_ptr<StoryFlagMap>& flags) {
    // Same distinction as in WriteLooks: null for no map, {} for a map without flags.
    if (!flags) {
        json.Null();
        return;
    }
    json.BeginObject();
    for (const auto& [story, flag] : *flags) {
        json.Key(story).Bool(flag);
    }
    json.EndObject();
}

// ---- reading ---------------------------------------------------------------

class Reader {
public:
    // The text is only viewed, so it must stay alive until Read returns; the source name is
    // copied.
    Reader(std::string_view text, std::string_view source) : _text(text), _source(source) {}

    // Null is a valid answer here and gives nullopt. For other types the code relies on Wrong not
    // returning, as AsString follows without another check.
    static std::optional<std::string> TextOrNull(const JsonCursor& at) {
        if (at->IsNull()) {
            return std::nullopt;
        }
        if (!at->IsString()) {
            at.Wrong("a text or null");
        }
        return at->AsString();
    }

    // Null fails here too, whatever the message allows, so each caller deals with null before
    // calling this.
    static const JsonValue::Object& Object(const JsonCursor& at) {
        if (!at->IsObject()) {
            at.Wrong("an object or null");
        }
        return at->AsObject();
    }

    // Stricter than the other sections: null and {} are errors here, while elsewhere null simply
    // means nothing was saved.
    static ResourceMap Balance(const JsonCursor& at) {
        if (at->IsNull()) {
            at.Fail("\"resources\" is null");
        }
        ResourceMap map;
        for (const auto& member : Object(at)) {
            JsonCursor amount = at.Member(member);
            // An amount such as 1.5 or "5" is refused rather than converted.
            if (!amount->IsInt()) {
                amount.Wrong("a whole number");
            }
            int v = amount.Integer<int>();
            Data::ResourceId id{member.first};
            // A repeated id overwrites the earlier amount instead of adding to it: 5 and then 7
            // for the same resource leaves one entry of 7.
            if (auto* existing = map.Find(id)) {
                *existing = v;
            } else {
                map.Insert(std::move(id), v);
            }
        }
        // An empty object passes the type check and skips the loop, so it has to be caught
        // afterwards.
        if (map.Empty()) {
            at.Fail("\"resources\" is empty");
        }
        return map;
    }

    static std::shared_ptr<StoryNodeMap> Nodes(const JsonCursor& at) {
        if (at->IsNull()) {
            return nullptr;
        }
        auto map = std::make_shared<StoryNodeMap>();
        for (const auto& member : Object(at)) {
            // A story whose node is null still gets an entry, holding nullopt, which differs from
            // a story that is not in the map.
            Put(*map, member.first, TextOrNull(at.Member(member)));
        }
        return map;
    }

    static std::shared_ptr<StoryFlagMap> Flags(const JsonCursor& at) {
        if (at->IsNull()) {
            return nullptr;
        }
        auto map = std::make_shared<StoryFlagMap>();
        for (const auto& member : Object(at)) {
            Put(*map, member.first, at.Member(member).Bool());
        }
        return map;
    }

    static Settings::LookState Look(const JsonCursor& at) {
        if (at->IsNull()) {
            return {};
        }
        // Parts that are absent or null stay "", so a partial look loads without an error.
        std::string parts[6];
        // The order matters: position i here fills parts[i], and the constructor call below takes
        // the parts by the same positions. "eyeColor" is at 3, so its text ends up in
        // EyesColorId(parts[3]). Reordering one side alone would mix up the parts silently.
        static constexpr std::string_view kKeys[6] = {"bodyColor", "hair",          "hairColor",
                                                      "eyeColor",  "emotionCircle", "frame"};
        for (const auto& member : Object(at)) {
            for (int i = 0; i < 6; ++i) {
                if (member.first == kKeys[i]) {
                    // With a repeated key the later value wins, even a null: "hair" given as "a"
                    // and then null ends as "".
                    parts[i] = TextOrNull(at.Member(member)).value_or("");
                }
            }
        }
        return Settings::LookState(Data::BodyColorId(parts[0]), Data::HairId(parts[1]),
                                   Data::HairColorId(parts[2]), Data::EyesColorId(parts[3]),
                                   Data::EmotionCircleId(parts[4]), Data::FrameId(parts[5]));
    }

    static std::shared_ptr<LookMap> Looks(const JsonCursor& at) {
        if (at->IsNull()) {
            return nullptr;
        }
        auto map = std::make_shared<LookMap>();
        for (const auto& member : Object(at)) {
            Put(*map, member.first, Look(at.Member(member)));
        }
        return map;
    }

    static std::shared_ptr<ItemList> Items(const JsonCursor& at) {
        if (at->IsNull()) {
            return nullptr;
        }
        if (!at->IsArray()) {
            at.Wrong("an array or null");
        }
        auto items = std::make_shared<ItemList>();
        // Keeps the order of the file and does not drop duplicates.
        at.ForEachItem([&](const JsonCursor& item) { items->push_back(item.String()); });
        return items;
    }

    // Every JsonError raised while parsing or reading leaves as a SaveFileError. LoadState catches
    // only that type, so a JsonError that got out would skip the backup and the fresh start.
    std::unique_ptr<StaticGameState> Read() const {
        try {
            Engine::JsonLimits limits;
            limits.maxBytes = kMaxSaveFileBytes;
            Engine::JsonDocument document = Engine::JsonDocument::Parse(_text, _source, limits);
            JsonCursor root(document.root, document.Source());
            if (!document.root.IsObject()) {
                root.Fail("not a JSON object");
            }
            auto state = std::make_unique<StaticGameState>();
            // Members are taken in file order, and a key that matches no branch is ignored along
            // with its value.
            for (const auto& member : document.root.AsObject()) {
                const std::string& key = member.first;
                JsonCursor value = root.Member(member);
                if (key == "name") {
                    state->SetName(TextOrNull(value));
                } else if (key == "resources") {
                    // Only the first "resources" counts: once there is a balance a
                    // later one is not even looked at.
                    if (!state->Resources()) {
                        state->SetFirstResource(Balance(value));
                    }
                } else if (key == "stories") {
                    state->SetStories(Nodes(value));
                } else if (key == "looks") {
                    state->SetLooks(Looks(value));
                } else if (key == "skins") {
                    state->SetSkins(Looks(value));
                } else if (key == "boughtItems") {
                    state->SetBoughtItems(Items(value));
                } else if (key == "bounties") {
                    state->SetBountyTaken(Flags(value));
                } else if (key == "lastscreenson") {
                    state->SetLastScreenOn(Flags(value));
                }
            }
            // Can only be checked after the loop, because "resources" may come anywhere in the
            // object or not at all.
            if (!state->Resources()) {
                root.Fail("no \"resources\": the crystal balance is missing");
            }
            return state;
        } catch (const Engine::JsonError& e) {
            throw SaveFileError(e.what());
        }
    }

private:
    template <class Map, class V>
    static void Put(Map& map, std::string key, V value) {
        if (auto* existing = map.Find(key)) {
            *existing = std::move(value);  // a later member wins
        } else {
            map.Insert(std::move(key), std::move(value));  // keeps the map's index
        }
    }

    std::string_view _text;
    std::string _source;
};

// Removes "<file>.tmp-*" and "<file>.bak.tmp-*" left by writes that were cut off.
void RemoveStaleTemporaries(const fs::path& file) {
    // Errors from is_directory and remove go into ec, which is not examined: a leftover that
    // cannot be deleted just stays.
    std::error_code ec;
    fs::path folder = file.parent_path();
    if (!fs::is_directory(folder, ec)) {
        return;
    }
    std::string name = file.filename().string();
    std::string mine = name + ".tmp-";
    std::string backup = name + ".bak.tmp-";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string other = entry.path().filename().string();
        // rfind with position 0 tests for a prefix. For "save.json" it matches "save.json.tmp-1"
        // and "save.json.bak.tmp-1", but not "save.json" or "save.json.bak", which must survive.
        if (other.rfind(mine, 0) == 0 || other.rfind(backup, 0) == 0) {
            fs::remove(entry.path(), ec);
        }
    }
}

std::unique_ptr<StaticGameState> LoadFile(const fs::path& file) {
    auto text = Engine::ReadFile(file);
    // An unreadable file raises the same error type as a malformed one, so LoadState handles both
    // as damage.
    if (!text) {
        throw SaveFileError(file.string() + ": cannot be read");
    }
    return ParseState(*text, file.string());
}

// Moves a damaged file aside and says so.
void SetAsideDamaged(const fs::path& file, const std::string& why) {
    fs::path aside = Engine::SetAside(file);
    // An empty path means the move failed. That is only logged, and loading goes on either way.
    if (aside.empty()) {
        Engine::Log::Error("Save file " + file.string() +
                           " is damaged and could not be moved aside: " + why);
    } else {
        Engine::Log::Error("Save file " + file.string() + " is damaged and was kept as " +
                           aside.string() + ": " + why);
    }
}

}  // namespace

std::string SerializeState(const StaticGameState& state) {
    Engine::JsonWriter json;
    json.BeginObject();
    json.Key("name");
    // No name is written as null and an empty name as "", and TextOrNull reads them back as
    // different values.
    if (state.Name()) {
        json.String(*state.Name());
    } else {
        json.Null();
    }
    json.Key("resources");
    json.BeginObject();
    // The state needs at least one resource for the text to load again, since Reader::Balance
    // refuses an empty object.
    for (const auto& [id, amount] : state.FirstResource()) {
        json.Key(id.Value()).Int(amount);
    }
    json.EndObject();
    json.Key("stories");
    if (const auto& stories = state.Stories()) {
        json.BeginObject();
        for (const auto& [story, node] : *stories) {
            json.Key(story);
            if (node) {
                json.String(*node);
            } else {
                json.Null();
            }
        }
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("looks");
    WriteLooks(json, state.Looks());
    json.Key("skins");
    WriteLooks(json, state.Skins());
    json.Key("boughtItems");
    if (const auto& items = state.BoughtItems()) {
        json.BeginArray();
        for (const auto& item : *items) {
            json.String(item);
        }
        json.EndArray();
    } else {
        json.Null();
    }
    json.Key("bounties");
    WriteFlags(json, state.BountyTaken());
    json.Key("lastscreenson");
    WriteFlags(json, state.LastScreenOn());
    json.EndObject();
    return json.Take();
}

// Throws SaveFileError when the text is not a valid state. The source is there to name the text in
// errors; LoadFile passes the file's path.
std::unique_ptr<StaticGameState> ParseState(std::string_view text, std::string_view source) {
    return Reader(text, source).Read();
}

std::unique_ptr<StaticGameState> NewState(const Configuration::Config& config) {
    auto state = std::make_unique<StaticGameState>();
    // An empty list is logged but is not fatal: the caller still gets a state, without a balance.
    if (config.InitResources.empty()) {
        Engine::Log::Error("Config: \"initResources\" is empty: a new game has no crystal balance");
    } else {
        // Only the first entry is used. With two entries of 10 and 20, the new game starts with
        // the 10 and the second is ignored.
        const auto& [id, amount] = config.InitResources.front();
        ResourceMap initial;
        initial.Append(Data::ResourceId(id), amount);
        state->SetFirstResource(initial);
    }
    // Starts with an empty list rather than none, so GetBoughtItems has a list to show from the
    // beginning.
    state->SetBoughtItems(std::make_shared<ItemList>());
    return state;
}

fs::path StateFilePath(const Configuration::Config& config, const fs::path& folder) {
    // If the configured path is absolute, the / operator drops the folder and uses that path
    // alone.
    return folder / config.StatePath();
}

LoadedState LoadState(const Configuration::Config& config, const fs::path& folder) {
    fs::path file = StateFilePath(config, folder);
    RemoveStaleTemporaries(file);
    std::error_code ec;
    bool damaged = false;
    // With an error code, exists returns false on failure instead of throwing, so a path that
    // cannot be checked counts as absent and the backup is tried.
    if (fs::exists(file, ec)) {
        try {
            return {LoadFile(file), StateOrigin::File};
        } catch (const SaveFileError& e) {
            SetAsideDamaged(file, e.what());
            damaged = true;
        }
    }
    fs::path backup = Engine::BackupPath(file);
    // Reached when the save is damaged and also when it is simply absent. Loading the backup does
    // not write it back to the main path.
    if (fs::exists(backup, ec)) {
        try {
            LoadedState loaded{LoadFile(backup), StateOrigin::Backup};
            Engine::Log::Warning("Save file " + file.string() + ": loaded the backup " +
                                 backup.string());
            return loaded;
        } catch (const SaveFileError& e) {
            SetAsideDamaged(backup, e.what());
            damaged = true;
        }
    }
    // Set only when a file was found and failed to load, so a first start with neither file gives
    // a fresh state without this error.
    if (damaged) {
        Engine::Log::Error("Save file " + file.string() +
                           ": no sound save or backup, starting from a fresh state");
    }
    return {NewState(config), StateOrigin::Fresh};
}

// Changes only the state in memory; an empty predefined name leaves the loaded one as it is.
void OverrideState(StaticGameState& state, const Configuration::Config& config) {
    if (!config.PredefinedName.empty()) {
        state.SetName(config.PredefinedName);
    }
}

void WriteStateFile(const StaticGameState& state, const fs::path& file) {
    WriteStateText(state.Serialize(), file);
}

void WriteStateText(std::string_view text, const fs::path& file) {
    // The atomic write means a cut-off save does not leave a half-written file under the real
    // name, only a temporary that RemoveStaleTemporaries clears at the next load.
    Engine::WriteFileAtomically(file, text, {.keepBackup = true});
}

// These keys must stay equal to kKeys in Reader::Look. If one were renamed here alone, that part
// would load as "" with no error.
void WriteLookJson(Engine::JsonWriter& json, const Settings::LookState& look) {
    json.BeginObject();
    json.Key("bodyColor");
    WriteId(json, look.BodyColor());
    json.Key("hair");
    WriteId(json, look.Hair());
    json.Key("hairColor");
    WriteId(json, look.HairColor());
    json.Key("eyeColor");
    WriteId(json, look.EyeColor());
    json.Key("emotionCircle");
    WriteId(json, look.EmotionCircle());
    json.Key("frame");
    WriteId(json, look.Frame());
    json.EndObject();
}

}  // namespace Stories::Logic
