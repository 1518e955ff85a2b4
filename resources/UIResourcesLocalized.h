#pragma once

// The localized pictures (logos) that views show through localized images, read
// from "UI/UIResourcesLocalized" in the bundled data:
//
//   {"logos": {"logo_main": {"En": "Sprites/Star", "Ru": "Sprites/Circle"}}}
//
// Languages go by their names ("En", "Ru").

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "localization/Language.h"
#include "localization/LocaleImage.h"
#include "resources/UIResources.h"

namespace Stories::Resources {

using LocalizedSpriteDictionary = std::map<Vesk::Localization::Language, SpritePtr>;
using LocalizedImages = std::map<std::string, LocalizedSpriteDictionary, std::less<>>;

class UIResourcesLocalized final : public Vesk::Localization::IImageGettable {
public:
    // As UIResources::Parse: a malformed file raises with its place; an unknown
    // language or a path with no picture is logged with its place and left out.
    static std::shared_ptr<UIResourcesLocalized> Parse(std::string_view text,
                                                       const std::string& origin,
                                                       const SpriteLoader& sprites);

    // The picture of `key` in the current language; none (logged) when the key
    // or the language is missing.
    Vesk::Localization::SpriteHandle GetLocalizedSprite(const std::string& key) const override;

    const LocalizedImages& Logos() const { return _logos; }

private:
    LocalizedImages _logos;
};

const char* LanguageName(Vesk::Localization::Language language);

}  // namespace Stories::Resources
