#pragma once

// How a window is stacked and kept: authored with its template as the component
// "UIViewSettings" on the object of the window's view component:
//
//   {"type": "UIViewSettings", "viewType": "Dialog", "isClosedOutside": true,
//    "isCached": false, "autoClose": true, "order": 10}
//
// "viewType" is one of Persistent, Dialog, Overlay, Screen (or 0 to 3); every key
// may be left out (Persistent, false, false, false, 0).

#include <cstdint>

#include "platform/core/World.h"

namespace Engine {
class ComponentRegistry;
}

namespace Vesk::UI {

enum class UIViewType : std::int32_t { Persistent = 0, Dialog = 1, Overlay = 2, Screen = 3 };

const char* ToString(UIViewType type);

class IUIViewSettings {
public:
    virtual ~IUIViewSettings() = default;
    virtual bool IsClosedOutside() const = 0;
    virtual UIViewType ViewType() const = 0;
    virtual std::int32_t Order() const = 0;
    virtual bool IsCached() const = 0;
    virtual bool AutoClose() const = 0;
};

struct UIViewSettings final : IUIViewSettings {
    UIViewType _type = UIViewType::Persistent;
    bool _isClosedOutside = false;  // a click outside the window closes it
    bool _isCached = false;         // kept (inactive) after hiding and reused
    bool _autoClose = false;        // closes when another dialog or screen is shown
    std::int32_t _order = 0;        // drawing-order key within its group

    UIViewSettings() = default;
    UIViewSettings(UIViewType type, bool isClosedOutside, bool isCached, bool autoClose,
                   std::int32_t order)
        : _type(type),
          _isClosedOutside(isClosedOutside),
          _isCached(isCached),
          _autoClose(autoClose),
          _order(order) {}
    UIViewSettings(const UIViewSettings&) = default;
    UIViewSettings& operator=(const UIViewSettings&) = default;

    bool IsClosedOutside() const override { return _isClosedOutside; }
    UIViewType ViewType() const override { return _type; }
    std::int32_t Order() const override { return _order; }
    bool IsCached() const override { return _isCached; }
    bool AutoClose() const override { return _autoClose; }

    bool operator==(const UIViewSettings& other) const {
        return _type == other._type && _isClosedOutside == other._isClosedOutside &&
               _isCached == other._isCached && _autoClose == other._autoClose &&
               _order == other._order;
    }
};

// The authored settings on a window's object; the window reads them from here.
class UIViewSettingsComponent final : public Engine::Component {
public:
    UIViewSettings Settings;
};

// Registers the template kind "UIViewSettings". A value of the wrong kind is
// refused naming the template's file, line:column and JSON pointer.
void RegisterViewSettingsKind(Engine::ComponentRegistry& registry);

}  // namespace Vesk::UI
