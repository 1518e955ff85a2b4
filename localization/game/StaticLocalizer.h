#pragma once

// Scene components that label text elements from the numbered key sets: each
// holds a set name ("Name", "UI", "Notification") and a list of (label, number)
// pairs, and on its first frame sets every label's text to that member's
// translation. A number the set does not hold leaves its label as authored.
//
// In a template:
//   {"type": "StaticLocalizer", "set": "UI",
//    "texts": [{"label": {"ref": "Title"}, "id": 13}]}
// "StaticLocalizerRich" is the same for rich-text labels (tags kept as markup).

#include <string>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"

namespace Engine {
class Text;
}

namespace Stories::Localization {

class StaticLocalizer : public Engine::Component {
public:
    struct Entry {
        Engine::Handle<Engine::Text> label;
        int id = 0;
    };

    void Setup(std::string localesSetId, std::vector<Entry> textes);
    const std::string& LocalesSetId() const { return _localesSetId; }

protected:
    // Throws std::invalid_argument "No Locale dict" for a set name not known.
    void Start() override;
    virtual bool Rich() const { return false; }

private:
    std::string _localesSetId;
    std::vector<Entry> _textes;
};

class StaticLocalizerRich final : public StaticLocalizer {
protected:
    bool Rich() const override { return true; }
};

// Adds both kinds, and the key-named LocalizedText, to the world's template
// component registry.
void RegisterStaticLocalizers(Engine::World& world);

}  // namespace Stories::Localization
