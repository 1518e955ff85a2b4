/*
 * Turns a JSON text into tables of pictures and colours and answers lookups in them. Parse picks a
 * reader for each root member by its name; the readers raise on a malformed entry, which abandons
 * the whole parse, but log a picture that cannot be found and go on. The tables are filled only
 * there. The getters choose a table and pass the id's text to GetSprite or FindColor, so misses
 * are handled in one place for each kind.
 */
#include "resources/UIResources.h"

#include <cstdio>

#include "platform/core/JsonReader.h"
#include "platform/core/Log.h"

namespace Stories::Resources {

namespace {

using Engine::JsonCursor;

// The length counts bytes, not characters: 256 bytes pass and 257 fail. Fail raises, so a bad key
// never reaches a table.
std::string ReadKey(const JsonCursor& member) {
    std::string key(member.Key());
    if (key.empty() || key.size() > UIResourceLimits::MaxKeyBytes) {
        member.Fail("a key of 1 to " + std::to_string(UIResourceLimits::MaxKeyBytes) + " bytes");
    }
    return key;
}

// Runs before any entry is read, so an oversized table is refused without loading its pictures.
// Exactly 10,000 entries still pass.
void CountEntries(const JsonCursor& table) {
    if (table.Object().size() > UIResourceLimits::MaxEntries) {
        table.Fail("more than " + std::to_string(UIResourceLimits::MaxEntries) + " entries");
    }
}

// An empty path means "no picture" and gives null silently. A missing loader or an unknown path
// gives null too, but is logged.
SpritePtr ReadSprite(const JsonCursor& at, const SpriteLoader& sprites) {
    const std::string& path = at.String();
    if (path.empty()) {
        return nullptr;
    }
    SpritePtr sprite = sprites ? sprites(path) : nullptr;
    if (!sprite) {
        // Fail is raised and caught on the spot to get its message, which names the place in the
        // file, for the log.
        try {
            at.Fail("no picture \"" + path + "\" in the bundled data");
        } catch (const std::exception& e) {
            // The game goes on without the picture; its lookups log as usual.
            Engine::Log::Error(e.what());
        }
    }
    return sprite;
}

void ReadSprites(const JsonCursor& table, SpritesDictionary& into, const SpriteLoader& sprites) {
    CountEntries(table);
    table.ForEachMember([&](const JsonCursor& member) {
        std::string key = ReadKey(member);
        // A null picture is not stored, so a later lookup treats the key as absent and logs it
        // instead of handing out a stored null.
        if (SpritePtr sprite = ReadSprite(member, sprites)) {
            into[key] = std::move(sprite);
        }
    });
}

void ReadColors(const JsonCursor& table, ColorsDictionary& into) {
    CountEntries(table);
    table.ForEachMember([&](const JsonCursor& member) {
        std::string key = ReadKey(member);
        auto color = Engine::Color::Parse(member.String());
        // Unlike a missing picture, a colour that cannot be read ends the parse.
        if (!color) {
            member.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        }
        into[key] = *color;
    });
}

}  // namespace

std::string ColorText(const Engine::Color& c) {
    // Four components such as 0.000 make a text of 32 characters. Very large values would be cut
    // at 95 characters, since snprintf does not write past the buffer.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
    return buffer;
}

std::unique_ptr<UIResources> UIResources::Parse(std::string_view text, const std::string& origin,
                                                const SpriteLoader& sprites) {
    Engine::JsonLimits limits;
    // The size limit is 4 << 20, or 4,194,304 bytes.
    limits.maxBytes = UIResourceLimits::MaxBytes;
    limits.maxDepth = 8;
    Engine::JsonDocument document = Engine::JsonDocument::Parse(text, origin, limits);
    JsonCursor root(document.root, document.Source());
    auto out = std::make_unique<UIResources>();
    // Maps each member name to the table it fills, inside the object that is returned. A new
    // picture table needs its entry here to be read and another in SpriteTable to be found by
    // name.
    const std::map<std::string_view, SpritesDictionary*> spriteTables = {
        {"backgroundIcons", &out->_backgroundIcons},
        {"fullIcons", &out->_fullIcons},
        {"halfIcons", &out->_halfIcons},
        {"genreIcons", &out->_genreIcons},
        {"messageImages", &out->_messageImages},
        {"bodyColorImageIcons", &out->_bodyColorImageIcons},
        {"fillWeaveImages", &out->_fillWeaveImages},
        {"hairImages", &out->_hairImages},
        {"emotionCirclesImages", &out->_emotionCirclesImages},
        {"frames", &out->_frames},
        {"topFrameImages", &out->_topFrameImages},
        {"botFrameImages", &out->_botFrameImages},
        {"tailsImages", &out->_tailsImages},
        {"eyesImages", &out->_eyesImages},
        {"uiSprites", &out->_uiSprites}};
    // Members may come in any order, and a table that is left out stays empty. An unknown name
    // raises, so a misspelt table is noticed instead of being silently empty.
    root.ForEachMember([&](const JsonCursor& member) {
        std::string_view key = member.Key();
        if (auto it = spriteTables.find(key); it != spriteTables.end()) {
            ReadSprites(member, *it->second, sprites);
        } else if (key == "colors") {
            ReadColors(member, out->_colors);
        } else if (key == "emotions") {
            ReadColors(member, out->_emotions);
        } else if (key == "answerDiamondBack") {
            out->_answerDiamondBack = ReadSprite(member, sprites);
        } else {
            member.Fail("unknown table \"" + std::string(key) + "\"");
        }
    });
    return out;
}

// The message must contain "{0}", otherwise replace throws std::out_of_range. The mark is replaced
// by the colour being returned: "color not found {0}" is logged as "color not found RGBA(0.000,
// 0.000, 0.000, 0.000)".
Engine::Color UIResources::FindColor(const ColorsDictionary& colors, std::string_view key,
                                     const char* message) {
    auto it = colors.find(key);
    if (it != colors.end()) {
        return it->second;
    }
    Engine::Color empty = Engine::Color::Clear();
    std::string text = message;
    text.replace(text.find("{0}"), 3, ColorText(empty));
    Engine::Log::Error(text);
    return empty;
}

// The caller gets a share in the picture, so it stays valid even after the tables are gone. The
// maps compare with std::less<>, so the text is looked up without building a std::string.
SpritePtr UIResources::GetSprite(std::string_view icon, const SpritesDictionary& icons) {
    auto it = icons.find(icon);
    if (it != icons.end()) {
        return it->second;
    }
    Engine::Log::Error("No sprite for icon " + std::string(icon));
    return nullptr;
}

// The pointer leads into the caller's dictionary and holds only as long as that entry does.
const SpritesDictionary* UIResources::GetCharacterDict(std::string_view id,
                                                       const AvatarsDictionary& avatarsDict) {
    auto it = avatarsDict.find(id);
    if (it != avatarsDict.end()) {
        return &it->second;
    }
    Engine::Log::Error("No sprite dictionary for icon " + std::string(id));
    return nullptr;
}

Engine::Color UIResources::GetColor(const Logic::Data::ColorId& colorId) const {
    return FindColor(_colors, colorId.Value(), "color not found {0}");
}
// Emotions have their own table, so one id can stand for different colours here and in GetColor.
Engine::Color UIResources::GetEmotionColor(const Logic::Data::ColorId& colorId) const {
    return FindColor(_emotions, colorId.Value(), "emotion is not found {0}");
}
// Hair colours have no table of their own: their ids must be listed under "colors".
Engine::Color UIResources::GetHairColor(const Logic::Data::HairColorId& hairColorId) const {
    return FindColor(_colors, hairColorId.Value(), "color not found {0}");
}
SpritePtr UIResources::GetEyesIcon(const Logic::Data::EyesColorId& eyesId) const {
    return GetSprite(eyesId.Value(), _eyesImages);
}
SpritePtr UIResources::GetBodyColorIcon(const Logic::Data::BodyColorId& bodyColorId) const {
    return GetSprite(bodyColorId.Value(), _bodyColorImageIcons);
}
SpritePtr UIResources::GetHairIcon(const Logic::Data::HairId& hairId) const {
    return GetSprite(hairId.Value(), _hairImages);
}
SpritePtr UIResources::GetEmotionCircleIcon(const Logic::Data::EmotionCircleId& id) const {
    return GetSprite(id.Value(), _emotionCirclesImages);
}
SpritePtr UIResources::GetFramesIcon(const Logic::Data::FrameId& frameId) const {
    return GetSprite(frameId.Value(), _frames);
}
// One skin id is the key to three separate tables, for the fill, the top frame and the bottom
// frame, so a skin needs an entry in each.
SpritePtr UIResources::GetFillWeave(const Logic::Data::SkinId& fillId) const {
    return GetSprite(fillId.Value(), _fillWeaveImages);
}
SpritePtr UIResources::GetFrameTop(const Logic::Data::SkinId& frameId) const {
    return GetSprite(frameId.Value(), _topFrameImages);
}
SpritePtr UIResources::GetFrameBot(const Logic::Data::SkinId& frameId) const {
    return GetSprite(frameId.Value(), _botFrameImages);
}
SpritePtr UIResources::GetBackgroundStorySprite(std::string_view icon) const {
    return GetSprite(icon, _backgroundIcons);
}
SpritePtr UIResources::GetStoryFullSprite(std::string_view icon) const {
    return GetSprite(icon, _fullIcons);
}
SpritePtr UIResources::GetStoryHalfSprite(std::string_view icon) const {
    return GetSprite(icon, _halfIcons);
}
SpritePtr UIResources::GetGenreSprite(std::string_view icon) const {
    return GetSprite(icon, _genreIcons);
}
SpritePtr UIResources::GetMessageSprite(std::string_view image) const {
    return GetSprite(image, _messageImages);
}
SpritePtr UIResources::GetUIsprite(std::string_view image) const {
    return GetSprite(image, _uiSprites);
}
SpritePtr UIResources::GetTail(std::string_view image) const {
    return GetSprite(image, _tailsImages);
}

// An unknown name gives null without a log entry, as do "colors" and "answerDiamondBack", which
// are not picture tables. The names have to match those in Parse. The map is built on each call
// because it points at this object's own members.
const SpritesDictionary* UIResources::SpriteTable(std::string_view member) const {
    const std::map<std::string_view, const SpritesDictionary*> tables = {
        {"backgroundIcons", &_backgroundIcons},
        {"fullIcons", &_fullIcons},
        {"halfIcons", &_halfIcons},
        {"genreIcons", &_genreIcons},
        {"messageImages", &_messageImages},
        {"bodyColorImageIcons", &_bodyColorImageIcons},
        {"fillWeaveImages", &_fillWeaveImages},
        {"hairImages", &_hairImages},
        {"emotionCirclesImages", &_emotionCirclesImages},
        {"frames", &_frames},
        {"topFrameImages", &_topFrameImages},
        {"botFrameImages", &_botFrameImages},
        {"tailsImages", &_tailsImages},
        {"eyesImages", &_eyesImages},
        {"uiSprites", &_uiSprites}};
    auto it = tables.find(member);
    return it == tables.end() ? nullptr : it->second;
}

const ColorsDictionary* UIResources::ColorTable(std::string_view member) const {
    if (member == "colors") {
        return &_colors;
    }
    if (member == "emotions") {
        return &_emotions;
    }
    return nullptr;
}

}  // namespace Stories::Resources
