#pragma once

// The game's stacking policy: which windows may be shown, which current window a
// new one replaces, which windows close by themselves, the drawing order of the
// windows under the UI root, the outside-click closer, and the registries that
// back navigation walks.
//
// Kinds: at most one current persistent window and one current overlay; any
// number of dialogs and screens, in the order shown. Screens are also pushed on
// the screen stack, which only back navigation pops.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/World.h"
#include "ui/framework/TypeId.h"
#include "ui/framework/UIDisplayable.h"
#include "ui/framework/UIViewSettings.h"

namespace Stories::UI {

class UICloser;

class UIDisplayer final : public Vesk::UI::IUIDisplayable {
public:
    using ShowCallback =
        std::function<void(const Vesk::UI::UIDisplayableData&, Vesk::UI::UIViewType)>;
    using HideCallback = std::function<void(const Vesk::UI::TypeId&)>;
    // A registry: records in registration order (after a sort: by order) with
    // their drawing-order keys.
    using Registry = std::vector<std::pair<Vesk::UI::UIDisplayableData, int>>;

    UIDisplayer(ShowCallback showCallback, HideCallback hideCallback);

    // Finds the scene's closer, remembers it and deactivates its object. A scene
    // without one has no outside-click closing.
    void InitCloser(Engine::World& world);
    UICloser* Closer() const;

    bool CanShow(const Vesk::UI::UIDisplayableData& data) override;
    void Show(const Vesk::UI::UIDisplayableData& data,
              std::vector<Vesk::UI::UIDisplayableData>& listHideWindows) override;
    void Hide(const Vesk::UI::TypeId& viewModelId, Vesk::UI::UIDisplayableData& data) override;

    // Whether the current overlay's, the current persistent's or a shown dialog's
    // or screen's interface is implemented by the class `id`.
    bool IsShown(const Vesk::UI::TypeId& id) const;

    const std::vector<Vesk::UI::UIDisplayableData>& GetScreensAndDialogs() const {
        return _uiDisplayables;
    }
    std::vector<Vesk::UI::UIDisplayableData> GetPersistents() const;
    std::vector<Vesk::UI::UIDisplayableData> GetOverlays() const;
    void RemovePersistentInList(const Vesk::UI::UIDisplayableData& data);
    void RemoveOverlayInList(const Vesk::UI::UIDisplayableData& data);
    const std::optional<Vesk::UI::UIDisplayableData>& CurrentOverlay() const {
        return _currentLoading;
    }
    const std::optional<Vesk::UI::UIDisplayableData>& CurrentPersistent() const {
        return _currentPersistent;
    }

    // View models of screens; the top is the back.
    std::vector<Vesk::UI::WindowViewModelPtr> OpenedScreenStack;

    void Dispose();

private:
    std::vector<Vesk::UI::UIDisplayableData> HideAutoclosingWindows(
        const Vesk::UI::UIDisplayableData& current);
    void SortWindow();
    void SetCloserActive(bool active);

    ShowCallback _showCallback;
    HideCallback _hideCallback;
    std::vector<Vesk::UI::UIDisplayableData> _uiDisplayables;
    std::optional<Vesk::UI::UIDisplayableData> _currentLoading;
    std::optional<Vesk::UI::UIDisplayableData> _currentPersistent;
    Registry overlays;
    Registry persistents;
    Registry screens;
    Engine::Handle<Engine::Component> _closer;
};

}  // namespace Stories::UI
