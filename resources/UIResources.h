#pragma once

// The shared tables of pictures and colours that views use, keyed by text, read
// from "UI/UIResources" in the bundled data:
//
//   {
//     "colors": {"pink": "#F4A6C8"},              text -> colour ("#RRGGBB[AA]")
//     "emotions": {"joy": "#FFD54AFF"},
//     "backgroundIcons": {"last_train": "Sprites/Panel"},   text -> picture path
//     "fullIcons": {...}, "halfIcons": {...}, "genreIcons": {...},
//     "messageImages": {...}, "bodyColorImageIcons": {...}, "fillWeaveImages": {...},
//     "hairImages": {...}, "emotionCirclesImages": {...}, "frames": {...},
//     "topFrameImages": {...}, "botFrameImages": {...}, "tailsImages": {...},
//     "eyesImages": {...}, "uiSprites": {...},
//     "answerDiamondBack": "Sprites/Star"        one picture
//   }
//
// Every member may be left out (an empty table). A lookup that finds nothing is
// logged and gives none (pictures) or the empty colour (transparent black).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"
#include "scheme/Ids.h"

namespace Stories::Resources {

using SpritePtr = std::shared_ptr<Engine::Sprite>;
using SpritesDictionary = std::map<std::string, SpritePtr, std::less<>>;
using ColorsDictionary = std::map<std::string, Engine::Color, std::less<>>;
// A picture per character, per text (avatars).
using AvatarsDictionary = std::map<std::string, SpritesDictionary, std::less<>>;

// A picture per position on the stage (hair pieces), per text.
using HairPosandTypeDictionary = std::vector<std::pair<SpritePtr, Engine::Vector2>>;
using HairDictionary = std::map<std::string, HairPosandTypeDictionary, std::less<>>;
// Object templates by text (stage objects, resource panels).
using SceneObjectsDictionary =
    std::map<std::string, std::shared_ptr<Engine::Template>, std::less<>>;
using ResourcePanelDictionary = SceneObjectsDictionary;

// Finds a picture by its path in the bundled data; null when there is none.
using SpriteLoader = std::function<SpritePtr(std::string_view path)>;

struct UIResourceLimits {
    static constexpr std::size_t MaxBytes = std::size_t{4} << 20;
    static constexpr std::size_t MaxEntries = 10'000;  // per table
    static constexpr std::size_t MaxKeyBytes = 256;
};

class UIResources final {
public:
    UIResources() = default;

    // Reads the tables from `text` (the file `origin`). A malformed file raises
    // std::runtime_error "origin:line:col: reason (at /pointer)"; a picture path
    // that finds no picture is logged with its place and left out.
    static std::unique_ptr<UIResources> Parse(std::string_view text, const std::string& origin,
                                              const SpriteLoader& sprites);

    Engine::Color GetColor(const Logic::Data::ColorId& colorId) const;
    Engine::Color GetEmotionColor(const Logic::Data::ColorId& colorId) const;
    Engine::Color GetHairColor(const Logic::Data::HairColorId& hairColorId) const;
    SpritePtr GetEyesIcon(const Logic::Data::EyesColorId& eyesId) const;
    SpritePtr GetBodyColorIcon(const Logic::Data::BodyColorId& bodyColorId) const;
    SpritePtr GetHairIcon(const Logic::Data::HairId& hairId) const;
    SpritePtr GetEmotionCircleIcon(const Logic::Data::EmotionCircleId& emotionCircleId) const;
    SpritePtr GetFramesIcon(const Logic::Data::FrameId& frameId) const;
    SpritePtr GetFillWeave(const Logic::Data::SkinId& fillId) const;
    SpritePtr GetFrameTop(const Logic::Data::SkinId& frameId) const;
    SpritePtr GetFrameBot(const Logic::Data::SkinId& frameId) const;
    SpritePtr GetBackgroundStorySprite(std::string_view icon) const;
    SpritePtr GetStoryFullSprite(std::string_view icon) const;
    SpritePtr GetStoryHalfSprite(std::string_view icon) const;
    SpritePtr GetGenreSprite(std::string_view icon) const;
    SpritePtr GetMessageSprite(std::string_view image) const;
    SpritePtr GetUIsprite(std::string_view image) const;
    SpritePtr GetTail(std::string_view image) const;
    SpritePtr GetAnswerDiamondBack() const { return _answerDiamondBack; }

    // Looks `icon` up in `icons`, as the getters above do.
    static SpritePtr GetSprite(std::string_view icon, const SpritesDictionary& icons);
    // The picture table of character `id` in `avatarsDict`; none (logged) when absent.
    static const SpritesDictionary* GetCharacterDict(std::string_view id,
                                                     const AvatarsDictionary& avatarsDict);

    // The tables by member name, for tools ("colors", "fullIcons", ...).
    const SpritesDictionary* SpriteTable(std::string_view member) const;
    const ColorsDictionary* ColorTable(std::string_view member) const;

private:
    static Engine::Color FindColor(const ColorsDictionary& colors, std::string_view key,
                                   const char* message);

    ColorsDictionary _colors;
    SpritesDictionary _backgroundIcons;
    SpritesDictionary _fullIcons;
    SpritesDictionary _halfIcons;
    SpritesDictionary _genreIcons;
    SpritesDictionary _messageImages;
    SpritesDictionary _bodyColorImageIcons;
    SpritesDictionary _fillWeaveImages;
    ColorsDictionary _emotions;
    SpritesDictionary _hairImages;
    SpritesDictionary _emotionCirclesImages;
    SpritesDictionary _frames;
    SpritesDictionary _topFrameImages;
    SpritesDictionary _botFrameImages;
    SpritesDictionary _tailsImages;
    SpritesDictionary _eyesImages;
    SpritePtr _answerDiamondBack;
    SpritesDictionary _uiSprites;
};

// "RGBA(0.000, 0.000, 0.000, 0.000)": a colour as the log names it.
std::string ColorText(const Engine::Color& color);

}  // namespace Stories::Resources
