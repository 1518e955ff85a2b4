#include "logic/SaveFile.h"

#include <simdjson.h>

#include <limits>

#include "platform/core/Files.h"
#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"
#include "scheme/SchemeError.h"

namespace Stories::Logic {

namespace fs = std::filesystem;
using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

// ---- writing ---------------------------------------------------------------

template <class Id>
void WriteId(Engine::JsonWriter& json, const Id& id) {
    if (id.IsUndefined()) {
        json.Null();
    } else {
        json.String(id.Value());
    }
}

void WriteLooks(Engine::JsonWriter& json, const std::shared_ptr<LookMap>& looks) {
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
    Reader(std::string_view text, std::string_view source) : _text(text), _source(source) {}

    [[noreturn]] void Fail(const std::string& reason, const std::string& pointer) const {
        std::string where = _source + ":";
        std::size_t offset = Scheme::FindPointerOffset(_text, pointer);
        if (offset != std::string_view::npos) {
            auto position = Scheme::PositionOfOffset(_text, offset);
            where += std::to_string(position.line) + ":" + std::to_string(position.column) + ":";
        }
        throw SaveFileError(where + " " + reason +
                            (pointer.empty() ? "" : " (at " + pointer + ")"));
    }

    static std::string_view Kind(element value) {
        switch (value.type()) {
            case element_type::NULL_VALUE:
                return "null";
            case element_type::BOOL:
                return "a bool";
            case element_type::INT64:
            case element_type::UINT64:
            case element_type::DOUBLE:
                return "a number";
            case element_type::STRING:
                return "a text";
            case element_type::ARRAY:
                return "an array";
            case element_type::OBJECT:
                return "an object";
        }
        return "a value";
    }

    [[noreturn]] void Wrong(element value, std::string_view wanted,
                            const std::string& pointer) const {
        Fail("expected " + std::string(wanted) + ", found " + std::string(Kind(value)), pointer);
    }

    static std::string Pointer(const std::string& parent, std::string_view key) {
        return parent + "/" + Scheme::EscapePointerSegment(key);
    }

    std::optional<std::string> TextOrNull(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return std::nullopt;
        }
        if (value.type() != element_type::STRING) {
            Wrong(value, "a text or null", pointer);
        }
        return std::string(value.get_string().value());
    }

    simdjson::dom::object Object(element value, const std::string& pointer) const {
        if (value.type() != element_type::OBJECT) {
            Wrong(value, "an object or null", pointer);
        }
        return value.get_object().value();
    }

    ResourceMap Balance(element value, const std::string& pointer) const {
        if (value.is_null()) {
            Fail("\"resources\" is null", pointer);
        }
        ResourceMap map;
        for (auto [key, amount] : Object(value, pointer)) {
            std::string at = Pointer(pointer, key);
            if (amount.type() != element_type::INT64) {
                Wrong(amount, "a whole number", at);
            }
            std::int64_t v = amount.get_int64().value();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                Fail("the amount is out of range", at);
            }
            Data::ResourceId id{std::string(key)};
            if (auto* existing = map.Find(id)) {
                *existing = static_cast<int>(v);
            } else {
                map.Insert(std::move(id), static_cast<int>(v));
            }
        }
        if (map.Empty()) {
            Fail("\"resources\" is empty", pointer);
        }
        return map;
    }

    std::shared_ptr<StoryNodeMap> Nodes(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return nullptr;
        }
        auto map = std::make_shared<StoryNodeMap>();
        for (auto [key, node] : Object(value, pointer)) {
            Put(*map, std::string(key), TextOrNull(node, Pointer(pointer, key)));
        }
        return map;
    }

    std::shared_ptr<StoryFlagMap> Flags(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return nullptr;
        }
        auto map = std::make_shared<StoryFlagMap>();
        for (auto [key, flag] : Object(value, pointer)) {
            if (flag.type() != element_type::BOOL) {
                Wrong(flag, "true or false", Pointer(pointer, key));
            }
            Put(*map, std::string(key), bool(flag.get_bool().value()));
        }
        return map;
    }

    Settings::LookState Look(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return {};
        }
        std::string parts[6];
        static constexpr std::string_view kKeys[6] = {"bodyColor", "hair",          "hairColor",
                                                      "eyeColor",  "emotionCircle", "frame"};
        for (auto [key, part] : Object(value, pointer)) {
            for (int i = 0; i < 6; ++i) {
                if (key == kKeys[i]) {
                    parts[i] = TextOrNull(part, Pointer(pointer, key)).value_or("");
                }
            }
        }
        return Settings::LookState(Data::BodyColorId(parts[0]), Data::HairId(parts[1]),
                                   Data::HairColorId(parts[2]), Data::EyesColorId(parts[3]),
                                   Data::EmotionCircleId(parts[4]), Data::FrameId(parts[5]));
    }

    std::shared_ptr<LookMap> Looks(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return nullptr;
        }
        auto map = std::make_shared<LookMap>();
        for (auto [key, look] : Object(value, pointer)) {
            Put(*map, std::string(key), Look(look, Pointer(pointer, key)));
        }
        return map;
    }

    std::shared_ptr<ItemList> Items(element value, const std::string& pointer) const {
        if (value.is_null()) {
            return nullptr;
        }
        if (value.type() != element_type::ARRAY) {
            Wrong(value, "an array or null", pointer);
        }
        auto items = std::make_shared<ItemList>();
        std::size_t index = 0;
        for (element item : value.get_array()) {
            if (item.type() != element_type::STRING) {
                Wrong(item, "a text", pointer + "/" + std::to_string(index));
            }
            items->emplace_back(item.get_string().value());
            ++index;
        }
        return items;
    }

    std::unique_ptr<StaticGameState> Read() const {
        simdjson::dom::parser parser;
        element root;
        if (auto error = parser.parse(_text.data(), _text.size()).get(root)) {
            auto problem = Scheme::FindSyntaxError(_text);
            std::string where = _source + ":";
            std::string what = simdjson::error_message(error);
            if (problem.offset != std::string_view::npos) {
                auto position = Scheme::PositionOfOffset(_text, problem.offset);
                where +=
                    std::to_string(position.line) + ":" + std::to_string(position.column) + ":";
                what = problem.what;
            }
            throw SaveFileError(where + " not valid JSON: " + what);
        }
        if (root.type() != element_type::OBJECT) {
            throw SaveFileError(_source + ": not a JSON object");
        }
        auto state = std::make_unique<StaticGameState>();
        for (auto [key, value] : root.get_object()) {
            std::string pointer = Pointer("", key);
            if (key == "name") {
                state->SetName(TextOrNull(value, pointer));
            } else if (key == "resources") {
                // Only the first "resources" counts: once there is a balance a
                // later one is not even looked at.
                if (!state->Resources()) {
                    state->SetFirstResource(Balance(value, pointer));
                }
            } else if (key == "stories") {
                state->SetStories(Nodes(value, pointer));
            } else if (key == "looks") {
                state->SetLooks(Looks(value, pointer));
            } else if (key == "skins") {
                state->SetSkins(Looks(value, pointer));
            } else if (key == "boughtItems") {
                state->SetBoughtItems(Items(value, pointer));
            } else if (key == "bounties") {
                state->SetBountyTaken(Flags(value, pointer));
            } else if (key == "lastscreenson") {
                state->SetLastScreenOn(Flags(value, pointer));
            }
        }
        if (!state->Resources()) {
            throw SaveFileError(_source + ": no \"resources\": the crystal balance is missing");
        }
        return state;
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
        if (other.rfind(mine, 0) == 0 || other.rfind(backup, 0) == 0) {
            fs::remove(entry.path(), ec);
        }
    }
}

std::unique_ptr<StaticGameState> LoadFile(const fs::path& file) {
    auto text = Engine::ReadFile(file);
    if (!text) {
        throw SaveFileError(file.string() + ": cannot be read");
    }
    return ParseState(*text, file.string());
}

// Moves a damaged file aside and says so.
void SetAsideDamaged(const fs::path& file, const std::string& why) {
    fs::path aside = Engine::SetAside(file);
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
    if (state.Name()) {
        json.String(*state.Name());
    } else {
        json.Null();
    }
    json.Key("resources");
    json.BeginObject();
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

std::unique_ptr<StaticGameState> ParseState(std::string_view text, std::string_view source) {
    return Reader(text, source).Read();
}

std::unique_ptr<StaticGameState> NewState(const Configuration::Config& config) {
    auto state = std::make_unique<StaticGameState>();
    if (config.InitResources.empty()) {
        Engine::Log::Error("Config: \"initResources\" is empty: a new game has no crystal balance");
    } else {
        const auto& [id, amount] = config.InitResources.front();
        ResourceMap initial;
        initial.Append(Data::ResourceId(id), amount);
        state->SetFirstResource(initial);
    }
    state->SetBoughtItems(std::make_shared<ItemList>());
    return state;
}

fs::path StateFilePath(const Configuration::Config& config, const fs::path& folder) {
    return folder / config.StatePath();
}

LoadedState LoadState(const Configuration::Config& config, const fs::path& folder) {
    fs::path file = StateFilePath(config, folder);
    RemoveStaleTemporaries(file);
    std::error_code ec;
    bool damaged = false;
    if (fs::exists(file, ec)) {
        try {
            return {LoadFile(file), StateOrigin::File};
        } catch (const SaveFileError& e) {
            SetAsideDamaged(file, e.what());
            damaged = true;
        }
    }
    fs::path backup = Engine::BackupPath(file);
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
    if (damaged) {
        Engine::Log::Error("Save file " + file.string() +
                           ": no sound save or backup, starting from a fresh state");
    }
    return {NewState(config), StateOrigin::Fresh};
}

void OverrideState(StaticGameState& state, const Configuration::Config& config) {
    if (!config.PredefinedName.empty()) {
        state.SetName(config.PredefinedName);
    }
}

void WriteStateFile(const StaticGameState& state, const fs::path& file) {
    Engine::WriteFileAtomically(file, state.Serialize(), {.keepBackup = true});
}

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
