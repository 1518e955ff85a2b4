#pragma once

#include <memory>
#include <string>

namespace Engine {
// The engine's image asset; game code only passes handles to it around.
class Sprite;
}  // namespace Engine

namespace Vesk::Localization {

using SpriteHandle = std::shared_ptr<const Engine::Sprite>;

// Where localized pictures come from (the localized UI resources).
class IImageGettable {
public:
    virtual ~IImageGettable() = default;
    // The picture for the key in the current language, or none.
    virtual SpriteHandle GetLocalizedSprite(const std::string& key) const = 0;
};

class ILocaleImage {
public:
    virtual ~ILocaleImage() = default;
    virtual SpriteHandle LocalizedSprite() const = 0;
};

// Base of localized images: the key, and the one image source shared by all.
class LocaleImageBase {
public:
    explicit LocaleImageBase(std::string key) : _key(std::move(key)) {}
    virtual ~LocaleImageBase() = default;

    const std::string& Key() const { return _key; }
    // None while no image source is installed.
    SpriteHandle TryGet() const;

    // Installs `data` when there is no source yet or `forceRecreate` is true.
    static void UpdateImageObject(std::shared_ptr<const IImageGettable> data, bool forceRecreate);
    static const IImageGettable* ImageSource();
    static void ClearImageSource();

protected:
    std::string _key;
};

class LocaleImage final : public LocaleImageBase, public ILocaleImage {
public:
    using LocaleImageBase::LocaleImageBase;
    SpriteHandle LocalizedSprite() const override { return TryGet(); }
};

class LocalesImagesDictionary {
public:
    static std::shared_ptr<const ILocaleImage> Create(std::string key);

protected:
    LocalesImagesDictionary() = default;
};

}  // namespace Vesk::Localization
