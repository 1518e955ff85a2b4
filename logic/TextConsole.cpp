/*
 * Runs the game's logic from lines of text and answers in text, mostly JSON. TextConsole::Answer
 * drops blank lines and comments, splits the rest into tokens and hands them to ConsoleTable,
 * which finds the first token among its commands or queries. A command's arguments are packed and
 * sent through the command funnel, with the reason for a failure picked up from the log; a query
 * calls the query object directly. A LineError marks a line that could not be run or a query that
 * failed, and it becomes an error reply at the outermost level.
 */
#include "logic/TextConsole.h"

#include "logic/SaveFile.h"

#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <stdexcept>

#include "platform/core/JsonWriter.h"
#include "platform/core/Log.h"

namespace Stories::Logic {

namespace {

using Engine::JsonWriter;

// A line the console could not make sense of, or a query that failed.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Splits at white space; double quotes keep spaces inside one token, and a backslash within them
// takes the next character literally. So `ChangeName "Anna \"A\" B"` gives two tokens, ChangeName
// and Anna "A" B, and `""` gives an empty one. A quote counts as such only at the start of a
// token: `a"b c"` splits into `a"b` and `c"`.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        // The cast is needed because isspace is undefined for negative values, which bytes of
        // non-ASCII text can have where char is signed.
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash that ends the line has nothing to escape and is added as it is; the
                // quote is then still open, so the line is refused below.
                if (c == '\\' && i < line.size()) {
                    token += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    token += c;
                }
            }
            if (!closed) {
                throw LineError("unterminated quote");
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                token += line[i++];
            }
        }
        // Reached for an empty quoted token too, so an empty argument still counts as one. Text
        // right after a closing quote starts a new token: `"a"b` gives a and b.
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// The whole text must be one int. "-5" passes, while "12x" stops at the x and is refused, as are
// "+5", empty text and values outside the range of int.
int ToInt(const std::string& text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) {
        throw LineError("\"" + text + "\" is not a whole number");
    }
    return value;
}

// Only these two lower-case spellings count; "True" and "1" are errors.
bool ToBool(const std::string& text) {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    throw LineError("\"" + text + "\" is not true or false");
}

// Builds a record with a single entry, which suits FundsModule, as that reads only the first.
CostData ToCost(const std::string& resource, const std::string& amount) {
    CostData cost;
    cost.Insert(Data::ResourceId(resource), ToInt(amount));
    return cost;
}

// ---- answers ---------------------------------------------------------------

void WriteText(JsonWriter& json, const std::optional<std::string>& text) {
    if (text) {
        json.String(*text);
    } else {
        json.Null();
    }
}

template <class Id>
void WriteId(JsonWriter& json, const Id& id) {
    // An undefined id is written as null, which keeps it distinct from an id with empty text.
    if (id.IsUndefined()) {
        json.Null();
    } else {
        json.String(id.Value());
    }
}

std::string NodeJson(const Settings::ResumePoint& point) {
    JsonWriter json;
    json.BeginObject().Key("id").String(point.Node().Id()).Key("scene");
    WriteId(json, point.Scene());
    json.EndObject();
    return json.Take();
}

std::string BalanceJson(const std::shared_ptr<ResourceMap>& balance) {
    JsonWriter json;
    // No balance map gives null; a map without entries gives {}.
    if (!balance) {
        return "null";
    }
    json.BeginObject();
    for (const auto& [id, amount] : *balance) {
        json.Key(id.Value()).Int(amount);
    }
    json.EndObject();
    return json.Take();
}

// Uses the save file's own writer, so a look reads the same here as in a save.
std::string LookStateJson(const Settings::LookState& look) {
    JsonWriter json;
    WriteLookJson(json, look);
    return json.Take();
}

std::string LookSkinJson(const std::optional<Settings::LookSkin>& skin) {
    if (!skin) {
        return "null";
    }
    JsonWriter json;
    json.BeginObject()
        .Key("bodyColorSkin")
        .String(skin->BodyColorSkin())
        .Key("hairSkin")
        .String(skin->HairSkin())
        .Key("hairColorSkin")
        .String(skin->HairColorSkin())
        .Key("eyesColorSkin")
        .String(skin->EyesColorSkin())
        .Key("emotionCircle")
        .String(skin->EmotionCircle())
        .Key("frame")
        .String(skin->Frame())
        .EndObject();
    return json.Take();
}

template <class Id>
std::string ItemsJson(const Stories::Scheme::OrderedMap<Id, Settings::LookItemPtr>& items) {
    JsonWriter json;
    json.BeginObject();
    for (const auto& [id, item] : items) {
        json.Key(id.Value()).BeginObject();
        json.Key("name").String(item->NameKey()).Key("skin").String(item->Skin()).Key("cost");
        try {
            // Fetched before BeginObject: when the item has no price and this throws, only the key
            // "cost" has been written, and the null in the handler completes it.
            const auto& cost = item->CostData();
            json.BeginObject();
            for (const auto& [resource, amount] : cost) {
                json.Key(resource.Value()).Int(amount);
            }
            json.EndObject();
        } catch (const std::runtime_error&) {
            json.Null();  // an item without a price
        }
        json.EndObject();
    }
    json.EndObject();
    return json.Take();
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

// Writes a bare text answer as a JSON string, so quotes and control characters in it arrive
// escaped.
std::string Quoted(std::string_view text) {
    std::string out;
    JsonWriter::AppendQuoted(out, text);
    return out;
}

// ---- the console -----------------------------------------------------------

class ConsoleTable {
public:
    // Keeps a reference to the logic, which must outlive the table. Register runs in the body,
    // once both maps exist.
    explicit ConsoleTable(LogicFacade& logic) : _logic(logic) { Register(); }

    // The answer to one line; throws LineError when the line cannot be run.
    std::string Answer(const std::vector<std::string>& tokens) {
        const std::string& name = tokens.front();
        std::vector<std::string> args(tokens.begin() + 1, tokens.end());
        // Commands are searched first, so a name present in both tables would run the command.
        if (auto it = _commands.find(name); it != _commands.end()) {
            // The count must be checked before packing, because the pack functions index their
            // arguments without a check.
            CheckCount(name, it->second.usage, args);
            // Packing happens before RunCommand is entered, so a bad number or flag leaves as a
            // LineError and the command is not sent.
            return RunCommand(name, it->second.pack(args));
        }
        if (auto it = _queries.find(name); it != _queries.end()) {
            CheckCount(name, it->second.usage, args);
            // TextConsole::Answer catches LineError alone, so other standard exceptions of a query
            // are turned into one here, keeping their message.
            try {
                return it->second.answer(args);
            } catch (const LineError&) {
                throw;
            } catch (const std::exception& e) {
                throw LineError(e.what());
            }
        }
        throw LineError("unknown command or query " + name);
    }

private:
    // One name for each argument: the count is what CheckCount enforces, and the names make up the
    // usage message.
    struct Usage {
        std::vector<std::string> names;
    };
    struct CommandSpec {
        Usage usage;
        // Turns the text arguments into the typed ones the command takes; throws LineError for
        // text that does not convert.
        std::function<CommandArguments(const std::vector<std::string>&)> pack;
    };
    struct QuerySpec {
        Usage usage;
        std::function<std::string(const std::vector<std::string>&)> answer;
    };

    // The match is exact, with no optional arguments. `ChangeNode S` has one argument for two
    // names and gives "usage: ChangeNode STORY NODE".
    static void CheckCount(const std::string& name, const Usage& usage,
                           const std::vector<std::string>& args) {
        if (args.size() != usage.names.size()) {
            std::string text = name;
            for (const auto& arg : usage.names) {
                text += " " + arg;
            }
            throw LineError("usage: " + text);
        }
    }

    // Send tells only whether the command succeeded, so the reason is taken from the error line
    // logged meanwhile. Failures come back as answer text rather than as a LineError, since the
    // line itself was understood.
    std::string RunCommand(const std::string& name, CommandArguments args) {
        // Declared before `listening` so that it is destroyed after it: the callback writes to
        // this variable.
        std::optional<std::string> failure;
        auto listening = Engine::Log::Listen([&](Engine::LogLevel level, const std::string& line) {
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix. A later matching line replaces an earlier one, and the last is reported.
            if (level == Engine::LogLevel::Error && line.rfind(kCommandErrorPrefix, 0) == 0) {
                failure = line;
            }
        });
        try {
            if (_logic.CommandFunnel().Send(name, std::move(args))) {
                return "ok";
            }
        } catch (const std::exception& e) {
            // The command ran but the save file could not be written.
            return "error: " + std::string(e.what());
        }
        // Without a matching log line the answer is the bare word "failed".
        return failure.value_or("failed");
    }

    void Command(std::string name, std::vector<std::string> usage,
                 std::function<CommandArguments(const std::vector<std::string>&)> pack) {
        // The inner braces build the Usage, the outer ones the spec. Registering a name twice
        // keeps the later entry.
        _commands[std::move(name)] = {{std::move(usage)}, std::move(pack)};
    }
    // The look commands share one form, a character id and the id of the new part; `part` is only
    // the name shown in the usage message.
    void Look(std::string name, std::string part) {
        Command(std::move(name), {"CHARACTER", std::move(part)}, [](const auto& a) {
            return CommandArguments{a[0], a[1]};
        });
    }
    void Ask(std::string name, std::vector<std::string> usage,
             std::function<std::string(const std::vector<std::string>&)> answer) {
        _queries[std::move(name)] = {{std::move(usage)}, std::move(answer)};
    }

    // Fills both tables. A command's name is also the text passed to the funnel, so it must match
    // the name the command has there. In each entry the usage list must be as long as the number
    // of arguments the function reads, or CheckCount no longer protects the indexing.
    void Register() {
        Command("ClearName", {}, [](const auto&) { return CommandArguments{}; });
        Command("ChangeName", {"NAME"}, [](const auto& a) { return CommandArguments{a[0]}; });
        // `ChangeNode S ""` passes an empty node id, which StoriesModule::ChangeNode takes as
        // clearing the saved node.
        Command("ChangeNode", {"STORY", "NODE"}, [](const auto& a) {
            return CommandArguments{a[0], a[1]};
        });
        Command("SpendFunds", {"RESOURCE", "AMOUNT"},
                [](const auto& a) { return CommandArguments{ToCost(a[0], a[1])}; });
        // The amount goes in twice: `AddFunds R 50` packs the record {R: 50} and the number 50.
        // FundsModule::AddFund takes the currency from the first and the amount from the second.
        Command("AddFunds", {"RESOURCE", "AMOUNT"}, [](const auto& a) {
            return CommandArguments{ToCost(a[0], a[1]), ToInt(a[1])};
        });
        Look("SetBodyColor", "BODY_COLOR");
        Look("SetHair", "HAIR");
        Look("SetHairColor", "HAIR_COLOR");
        Look("SetEyesColor", "EYE_COLOR");
        Look("SetEmotionCircle", "EMOTION_CIRCLE");
        Look("SetFrame", "FRAME");
        Command("ClearCharactersLocks", {}, [](const auto&) { return CommandArguments{}; });
        Command("SetBountyTaken", {"true|false"},
                [](const auto& a) { return CommandArguments{ToBool(a[0])}; });
        Command("SetLastScreen", {"true|false"},
                [](const auto& a) { return CommandArguments{ToBool(a[0])}; });
        Command("SetCurrentStory", {"STORY"}, [](const auto& a) { return CommandArguments{a[0]}; });

        // The functions below keep a reference to this object, not a copy, so it must live as long
        // as the table and their answers follow the current state.
        auto& q = _logic.Query();
        Ask("GetResources", {}, [&q](const auto&) { return BalanceJson(q.GetResources()); });
        Ask("IsFundsEnough", {"RESOURCE", "AMOUNT"},
            [&q](const auto& a) { return Bool(q.IsFundsEnough(ToCost(a[0], a[1]))); });
        Ask("IsNameValid", {"NAME"}, [&q](const auto& a) { return Bool(q.IsNameValid(a[0])); });
        Ask("GetPlayerNameMinValideLength", {},
            [&q](const auto&) { return std::to_string(q.GetPlayerNameMinValideLength()); });
        Ask("GetPlayerNameMaxValideLength", {},
            [&q](const auto&) { return std::to_string(q.GetPlayerNameMaxValideLength()); });
        Ask("GetCurrentStory", {},
            [&q](const auto&) { return Quoted(q.GetCurrentStory().Value()); });
        Ask("IsStoryFinished", {"STORY"},
            [&q](const auto& a) { return Bool(q.IsStoryFinished(Data::StoryId(a[0]))); });
        Ask("IsBountyTaken", {}, [&q](const auto&) { return Bool(q.IsBountyTaken()); });
        Ask("IsItLastScreen", {}, [&q](const auto&) { return Bool(q.IsItLastScreen()); });
        Ask("GetSavedNode", {"STORY"},
            [&q](const auto& a) { return NodeJson(q.GetSavedNode(Data::StoryId(a[0]))); });
        Ask("GetNode", {"STORY", "NODE"},
            [&q](const auto& a) { return NodeJson(q.GetNode(Data::StoryId(a[0]), a[1])); });
        Ask("GetStartNode", {"STORY"},
            [&q](const auto& a) { return NodeJson(q.GetStartNode(Data::StoryId(a[0]))); });
        Ask("GetSceneData", {"SCENE"}, [&q](const auto& a) {
            const auto* scene = q.GetSceneData(Data::SceneId(a[0]));
            if (!scene) {
                // Spelled as std::string because both returns of the lambda must deduce the same
                // type; a plain literal would not compile beside json.Take().
                return std::string("null");
            }
            JsonWriter json;
            json.BeginObject().Key("id").String(scene->Id().Value());
            json.Key("resource").String(scene->Resource()).EndObject();
            return json.Take();
        });
        Ask("GetAllStories", {}, [&q](const auto&) {
            JsonWriter json;
            json.BeginArray();
            // Lists the ids only, in the order of the map.
            for (const auto& [id, story] : q.GetAllStories()) {
                json.String(id.Value());
            }
            json.EndArray();
            return json.Take();
        });
        Ask("GetCharacterData", {"CHARACTER"}, [&q](const auto& a) {
            const auto* character = q.GetCharacterData(Data::CharacterId(a[0]));
            if (!character) {
                return std::string("null");
            }
            JsonWriter json;
            json.BeginObject().Key("name").String(character->CharacterNameKey());
            // Written as text rather than as the enum's number, so the answer does not depend on
            // the order of the enumerators.
            json.Key("sex").String(Settings::EnumText(character->Sex()));
            json.Key("resource").String(character->Resource());
            json.Key("avatar");
            // An avatar that is not set is written as null, like the group below; both keys are
            // present either way.
            WriteText(json, character->Avatar());
            json.Key("group");
            if (character->Group()) {
                json.String(character->Group()->Value());
            } else {
                json.Null();
            }
            json.EndObject();
            return json.Take();
        });
        Ask("GetAllBodyColors", {}, [&q](const auto&) { return ItemsJson(q.GetAllBodyColors()); });
        // Hairs are asked for by body colour and hair colours by hair, so a script goes through
        // the parts in that order.
        Ask("GetAllHairs", {"BODY_COLOR"},
            [&q](const auto& a) { return ItemsJson(q.GetAllHairs(Data::BodyColorId(a[0]))); });
        Ask("GetAllHairColors", {"HAIR"},
            [&q](const auto& a) { return ItemsJson(q.GetAllHairColors(Data::HairId(a[0]))); });
        Ask("GetAllEyeColors", {}, [&q](const auto&) { return ItemsJson(q.GetAllEyeColors()); });
        Ask("GetAllEmotionCircles", {},
            [&q](const auto&) { return ItemsJson(q.GetAllEmotionCircles()); });
        Ask("GetAllFrames", {}, [&q](const auto&) { return ItemsJson(q.GetAllFrames()); });
        Ask("GetDefaultBodyHair", {"BODY_COLOR"}, [&q](const auto& a) {
            return Quoted(q.GetDefaultBodyHair(Data::BodyColorId(a[0])).Value());
        });
        Ask("GetBoughtItems", {}, [&q](const auto&) {
            const auto& items = q.GetBoughtItems();
            // Null means the state has no list at all; an empty list gives [].
            if (!items) {
                return std::string("null");
            }
            JsonWriter json;
            json.BeginArray();
            for (const auto& item : *items) {
                json.String(item);
            }
            json.EndArray();
            return json.Take();
        });
        // Answers with the skin texts of the look, or null when there is none, whereas
        // GetLookState below gives the six parts as the save file writes them.
        Ask("GetLook", {"CHARACTER"},
            [&q](const auto& a) { return LookSkinJson(q.GetLook(Data::CharacterId(a[0]))); });
        Ask("GetLookState", {"CHARACTER"},
            [&q](const auto& a) { return LookStateJson(q.GetLookState(Data::CharacterId(a[0]))); });
    }

    LogicFacade& _logic;
    std::map<std::string, CommandSpec> _commands;
    std::map<std::string, QuerySpec> _queries;
};

}  // namespace

// Keeps ConsoleTable, which is local to this source file, out of the class definition.
struct TextConsole::Impl {
    explicit Impl(LogicFacade& logic) : table(logic) {}
    ConsoleTable table;
};

TextConsole::TextConsole(LogicFacade& logic) : _impl(std::make_unique<Impl>(logic)) {}
// Defaulted here and not in the class, because unique_ptr can delete Impl only where the type is
// complete.
TextConsole::~TextConsole() = default;

// No value for a line that asks for nothing, otherwise the answer with a flag. The flag is false
// when a LineError stopped the line: `Foo` gives "error: unknown command or query Foo" and false.
// A command that ran and failed still has true, with the failure in the text.
std::optional<TextConsole::Reply> TextConsole::Answer(std::string_view line) {
    std::string text(line);
    // Lines read from text with Windows line ends keep the carriage return, which is dropped here;
    // a line holding nothing else then counts as blank.
    if (!text.empty() && text.back() == '\r') {
        text.pop_back();
    }
    auto first = text.find_first_not_of(" \t");
    // A # starts a comment only as the first character after blanks; further along it is part of a
    // token.
    if (first == std::string::npos || text[first] == '#') {
        return std::nullopt;
    }
    // Splitting is inside the block as well, so an unterminated quote becomes an error reply like
    // an unknown name.
    try {
        auto tokens = Split(text);
        return Reply{_impl->table.Answer(tokens), true};
    } catch (const LineError& e) {
        return Reply{"error: " + std::string(e.what()), false};
    }
}

}  // namespace Stories::Logic
