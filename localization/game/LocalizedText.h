#pragma once

// A template label that names its locale key: the text element on the same object
// shows the key's translation in the run's language, and shows it again whenever
// the translation table changes (another language installed, keys added). A key
// the table lacks shows the key itself, as every localized string does.
//
// In a template, beside the label's Text:
//   {"name": "Title", "components": [
//     {"type": "RectTransform", ...},
//     {"type": "Text", "text": "Settings", "fontSize": 64},
//     {"type": "LocalizedText", "key": "settings_title"}]}
// The Text's own "text" is what the template shows before any table is installed
// (scripts/make_windows.py writes the English translation there). A label whose
// text the window's code sets (a percentage, a name, a bounty) carries no key, or
// a sample key: {"type": "LocalizedText", "key": "Romance", "sample": true} shows
// that key's translation only until anything else writes the label (the window
// filling in its story), so a window drawn on its own still reads in the run's
// language, and the window's own text is never written over.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace Engine {
class ComponentRegistry;
class Text;
}  // namespace Engine

namespace Stories::Localization {

class LocalizedText final : public Engine::Component {
public:
    // The label is the text element of this component's object.
    void SetKey(std::string key);
    const std::string& Key() const { return _key; }
    // A sample key yields for good to the first other text the label is given.
    void SetSample(bool sample);
    bool Yielded() const { return _yielded; }

    // Sets the label to the key's current translation (nothing without a label).
    void Apply();

protected:
    void OnEnable() override;
    void Update() override;

private:
    // Whether the label still shows what this component (or the template) put there.
    bool StillOurs() const;

    std::string _key;
    bool _sample = false;
    bool _yielded = false;
    // The label's text as authored, and as last written here (sample keys only).
    std::string _authored;
    std::optional<std::string> _written;
    std::uint64_t _appliedVersion = std::numeric_limits<std::uint64_t>::max();
};

// Longest key a template may name; a longer one is no honest key and is refused.
inline constexpr std::size_t kMaxLocalizedTextKey = 4096;

void RegisterLocalizedText(Engine::ComponentRegistry& registry);
void RegisterLocalizedText(Engine::World& world);

}  // namespace Stories::Localization
