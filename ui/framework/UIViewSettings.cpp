/*
 * Turns the "UIViewSettings" entry of a window template into the settings component on the
 * window's object. Unknown keys are checked before any field is written, and ToString gives the
 * view types the same names the template uses.
 */
#include "ui/framework/UIViewSettings.h"

#include <limits>

#include "platform/ui/Template.h"

namespace Vesk::UI {

const char* ToString(UIViewType type) {
    switch (type) {
        case UIViewType::Persistent:
            return "Persistent";
        case UIViewType::Dialog:
            return "Dialog";
        case UIViewType::Overlay:
            return "Overlay";
        case UIViewType::Screen:
            return "Screen";
    }
    // Reached only by a value outside the four enumerators, which a cast from an integer can
    // produce.
    return "?";
}

void RegisterViewSettingsKind(Engine::ComponentRegistry& registry) {
    registry.Register<UIViewSettingsComponent>(
        "UIViewSettings", [](UIViewSettingsComponent& c, const Engine::TemplateSettings& s) {
            // A misspelt key would silently leave its setting at the default.
            for (const auto& member : s.Json().Members()) {
                const std::string& key = member.first;
                // "type" is let through because it names the component kind in the same JSON
                // object.
                if (key != "type" && key != "viewType" && key != "isClosedOutside" &&
                    key != "isCached" && key != "autoClose" && key != "order") {
                    s.Fail(key,
                           "is not a window setting (viewType, isClosedOutside, isCached, "
                           "autoClose, order)");
                }
            }
            UIViewSettings& out = c.Settings;
            // The names must stay in the enumerators' numeric order, since the result is cast
            // directly: "Dialog" is at index 1, which is UIViewType::Dialog.
            out._type = static_cast<UIViewType>(
                s.Enum("viewType", {"Persistent", "Dialog", "Overlay", "Screen"}, 0));
            out._isClosedOutside = s.Bool("isClosedOutside", false);
            out._isCached = s.Bool("isCached", false);
            out._autoClose = s.Bool("autoClose", false);
            out._order = s.Int("order", 0);
        });
}

}  // namespace Vesk::UI
