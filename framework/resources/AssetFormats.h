#pragma once

// The asset types the resource system loads, and how their bytes are decoded,
// whether they come from the bundled data or out of a container.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/resources/ResourceRequest.h"
#include "platform/audio/AudioClip.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Template.h"

namespace Vesk::ResourceSystem {

template <>
struct AssetFormat<Engine::TextAsset> {
    static std::vector<std::string> Extensions() {
        return Engine::ResourceTraits<Engine::TextAsset>::Extensions();
    }
    static std::shared_ptr<Engine::TextAsset> Decode(std::string_view bytes,
                                                     const std::string& path,
                                                     const SiblingReader&) {
        return std::make_shared<Engine::TextAsset>(path, std::string(bytes));
    }
};

template <>
struct AssetFormat<Engine::Sprite> {
    static std::vector<std::string> Extensions() {
        return Engine::ResourceTraits<Engine::Sprite>::Extensions();
    }
    // A sprite's settings sit beside it as "<name>.sprite.json".
    static std::shared_ptr<Engine::Sprite> Decode(std::string_view bytes, const std::string& path,
                                                  const SiblingReader& sibling) {
        std::optional<std::string> sidecar;
        if (sibling) {
            sidecar = sibling(".sprite.json");
        }
        return Engine::ResourceTraits<Engine::Sprite>::Decode(bytes, path,
                                                              sidecar ? &*sidecar : nullptr, path);
    }
    // The file's header and settings now, its pixels when something reads them.
    static std::shared_ptr<Engine::Sprite> ReadOnDemand(const std::filesystem::path& file,
                                                        const std::string& path) {
        return Engine::ResourceTraits<Engine::Sprite>::Read(file, path, true);
    }
};

template <>
struct AssetFormat<Engine::Template> {
    static std::vector<std::string> Extensions() {
        return Engine::ResourceTraits<Engine::Template>::Extensions();
    }
    static std::shared_ptr<Engine::Template> Decode(std::string_view bytes, const std::string& path,
                                                    const SiblingReader&) {
        return Engine::Template::Parse(bytes, path);
    }
};

// OGG Vorbis or WAV. A clip is immutable once decoded, so handing it out
// without const changes nothing.
template <>
struct AssetFormat<Engine::AudioClip> {
    static std::vector<std::string> Extensions() { return {".ogg", ".wav"}; }
    static std::shared_ptr<Engine::AudioClip> Decode(std::string_view bytes,
                                                     const std::string& path,
                                                     const SiblingReader&) {
        std::string name = path;
        if (auto slash = name.find_last_of("/:"); slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
        if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
            name = name.substr(0, dot);
        }
        return std::const_pointer_cast<Engine::AudioClip>(
            Engine::DecodeAudioClip(bytes, name, path));
    }
};

}  // namespace Vesk::ResourceSystem
