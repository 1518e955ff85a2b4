/*
 * Decides which windows may show, which must close for a new one, and how they are layered. Show
 * records the window in its slot or list, reports the windows to close, runs the show callback and
 * then sorts; Hide takes the record out again and hands it back. The current slots and the list
 * say what is shown now, while the three registries remember records for sorting and may still
 * hold windows that are no longer current. InitCloser has to run before Show for outside clicks to
 * work.
 */
#include "ui/framework/UIDisplayer.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "ui/framework/UIComponents.h"

namespace Stories::UI {

using Vesk::UI::TypeId;
using Vesk::UI::UIDisplayableData;
using Vesk::UI::UIViewType;

namespace {

// Compares whole records, the window object included, so the same view model shown in a newly
// created window counts as a new entry.
bool Registered(const UIDisplayer::Registry& registry, const UIDisplayableData& data) {
    return std::any_of(registry.begin(), registry.end(),
                       [&](const auto& entry) { return entry.first == data; });
}

void Remove(UIDisplayer::Registry& registry, const UIDisplayableData& data) {
    registry.erase(std::remove_if(registry.begin(), registry.end(),
                                  [&](const auto& entry) { return entry.first == data; }),
                   registry.end());
}

std::vector<UIDisplayableData> Keys(const UIDisplayer::Registry& registry) {
    std::vector<UIDisplayableData> keys;
    keys.reserve(registry.size());
    for (const auto& entry : registry) {
        keys.push_back(entry.first);
    }
    return keys;
}

}  // namespace

UIDisplayer::UIDisplayer(ShowCallback showCallback, HideCallback hideCallback)
    : _showCallback(std::move(showCallback)), _hideCallback(std::move(hideCallback)) {}

void UIDisplayer::InitCloser(Engine::World& world) {
    auto* closer = world.FindObjectOfType<UICloser>();
    if (!closer) {
        // Clearing the handle makes Closer() return null, and the later closer steps are then
        // skipped.
        _closer = {};
        return;
    }
    _closer = closer->GetHandle();
    closer->GetGameObject().SetActive(false);
}

UICloser* UIDisplayer::Closer() const {
    return static_cast<UICloser*>(_closer.Get());
}

void UIDisplayer::SetCloserActive(bool active) {
    if (auto* closer = Closer()) {
        closer->GetGameObject().SetActive(active);
    }
}

// The test differs by kind. An overlay is refused when the current one has the same view class, a
// persistent window only when it has the very same view model, and a dialog or screen when any
// shown dialog or screen has its view class, whichever of the two kinds that one is.
bool UIDisplayer::CanShow(const UIDisplayableData& data) {
    switch (data.Settings().ViewType()) {
        case UIViewType::Overlay:
            return !(_currentLoading && _currentLoading->ViewId == data.ViewId);
        case UIViewType::Persistent:
            return !(_currentPersistent && _currentPersistent->ViewModel == data.ViewModel);
        case UIViewType::Dialog:
        case UIViewType::Screen:
            return std::none_of(
                _uiDisplayables.begin(), _uiDisplayables.end(),
                [&](const UIDisplayableData& shown) { return shown.ViewId == data.ViewId; });
    }
    return true;
}

void UIDisplayer::Show(const UIDisplayableData& data, std::vector<UIDisplayableData>& hideList) {
    hideList.clear();
    const auto& settings = data.Settings();
    const UIViewType kind = settings.ViewType();
    if (kind == UIViewType::Screen) {
        OpenedScreenStack.push_back(data.ViewModel);
    }
    switch (kind) {
        case UIViewType::Persistent:
            // The old window has to be read before the slot is overwritten. Without AutoClose it
            // is not listed for closing, and it keeps its registry entry.
            if (_currentPersistent && _currentPersistent->Settings().AutoClose()) {
                hideList.push_back(*_currentPersistent);
            }
            _currentPersistent = data;
            break;
        case UIViewType::Overlay:
            _currentLoading = data;  // the previous overlay is replaced, not closed
            break;
        case UIViewType::Dialog:
        case UIViewType::Screen:
            if (settings.IsClosedOutside()) {
                SetCloserActive(true);
                if (auto* closer = Closer()) {
                    closer->SetCurrentModel(data.ViewModel);
                }
            }
            hideList = HideAutoclosingWindows(data);
            break;
    }
    // The new record is already in place when the callback runs, but the windows have not yet been
    // reordered.
    if (_showCallback) {
        _showCallback(data, kind);
    }
    SortWindow();
}

// Splits the shown windows and keeps the order within both parts. With A and C closing
// automatically and B not, showing D returns A, C and leaves B, D as the shown list.
std::vector<UIDisplayableData> UIDisplayer::HideAutoclosingWindows(
    const UIDisplayableData& current) {
    std::vector<UIDisplayableData> closing;
    std::vector<UIDisplayableData> staying;
    for (auto& shown : _uiDisplayables) {
        (shown.Settings().AutoClose() ? closing : staying).push_back(shown);
    }
    staying.push_back(current);  // even when it closes automatically itself
    _uiDisplayables = std::move(staying);
    return closing;
}

// Looks in the overlay slot, then the persistent slot, then the dialogs and screens, and removes
// the first match only. An unknown id yields an empty record, yet the hide callback still runs.
// Registry entries are not touched here.
void UIDisplayer::Hide(const TypeId& viewModelId, UIDisplayableData& data) {
    if (_currentLoading && _currentLoading->ViewModelId == viewModelId) {
        data = *_currentLoading;
        _currentLoading.reset();
    } else if (_currentPersistent && _currentPersistent->ViewModelId == viewModelId) {
        data = *_currentPersistent;
        _currentPersistent.reset();
    } else {
        auto it = std::find_if(
            _uiDisplayables.begin(), _uiDisplayables.end(),
            [&](const UIDisplayableData& shown) { return shown.ViewModelId == viewModelId; });
        if (it != _uiDisplayables.end()) {
            data = *it;
            _uiDisplayables.erase(it);
        } else {
            data = UIDisplayableData{};
        }
        // Only dialogs and screens count for the closer, so it is worked out again only on this
        // path; it goes inactive once none of those left closes on an outside click.
        SetCloserActive(std::any_of(
            _uiDisplayables.begin(), _uiDisplayables.end(),
            [](const UIDisplayableData& shown) { return shown.Settings().IsClosedOutside(); }));
    }
    if (_hideCallback) {
        _hideCallback(viewModelId);
    }
}

void UIDisplayer::SortWindow() {
    if (_currentPersistent && !Registered(persistents, *_currentPersistent)) {
        persistents.emplace_back(*_currentPersistent, _currentPersistent->Settings().Order());
    }
    if (_currentLoading && !Registered(overlays, *_currentLoading)) {
        overlays.emplace_back(*_currentLoading, _currentLoading->Settings().Order());
    }
    // A dialog or screen whose window was destroyed can never come back under the
    // same record (a new window is a new object), so its entry would only hold
    // its view model and slow every later sort for the rest of the run.
    screens.erase(std::remove_if(screens.begin(), screens.end(),
                                 [](const auto& entry) { return !entry.first.ViewObject; }),
                  screens.end());
    for (const auto& shown : _uiDisplayables) {
        if (!Registered(screens, shown)) {
            screens.emplace_back(shown, shown.Settings().Order());
        }
    }
    // Stable sorting keeps equal orders in registry order. With orders 10 and 20, the loop below
    // moves 10 to the back first and then 20 behind it, which leaves 10 in front.
    auto byOrder = [](const auto& a, const auto& b) { return a.second < b.second; };
    std::stable_sort(overlays.begin(), overlays.end(), byOrder);
    std::stable_sort(persistents.begin(), persistents.end(), byOrder);
    std::stable_sort(screens.begin(), screens.end(), byOrder);
    // Each moved object goes to the back: within a group the smallest order ends
    // up in front, and the groups end up screens, persistents, overlays from the
    // back to the front.
    for (const Registry* registry : {&overlays, &persistents, &screens}) {
        for (const auto& [record, order] : *registry) {
            if (auto* object = record.ViewObject.Get()) {
                object->SetAsFirstSibling();
            }
        }
    }
    // The current overlay goes in front of everything, whatever its order, because older overlays
    // may still be registered and have just been moved too.
    if (_currentLoading) {
        if (auto* object = _currentLoading->ViewObject.Get()) {
            object->SetAsLastSibling();
        } else {
            Engine::Log::Warning("No current loading screen found");
        }
    }
    if (_uiDisplayables.empty()) {
        return;
    }
    // Searched from the newest backwards, so the closer belongs to the window shown last among
    // those that close on an outside click.
    auto last = std::find_if(
        _uiDisplayables.rbegin(), _uiDisplayables.rend(),
        [](const UIDisplayableData& shown) { return shown.Settings().IsClosedOutside(); });
    auto* closer = Closer();
    if (last == _uiDisplayables.rend() || !closer) {
        return;
    }
    if (auto* object = last->ViewObject.Get()) {
        // Just behind the window: whatever is drawn over the closer is the window
        // or in front of it.
        Engine::GameObject& closerObject = closer->GetGameObject();
        std::size_t window = object->SiblingIndex();
        std::size_t current = closerObject.SiblingIndex();
        // Under a shared parent, taking the closer out shifts the later siblings down by one. With
        // the closer at 1 and the window at 4, the window drops to 3, so inserting at 3 puts the
        // closer right behind it. With the closer at 5 and the window at 2, inserting at 2 pushes
        // the window to 3.
        if (closerObject.Parent() == object->Parent()) {
            closerObject.SetSiblingIndex(current < window ? window - 1 : window);
        } else {
            // The index is unsigned, so a window at 0 must not have one subtracted.
            closerObject.SetSiblingIndex(window > 0 ? window - 1 : 0);
        }
    }
}

// Here `id` is a concrete class tested against the interfaces of the shown windows, whereas Hide
// expects the interface id itself.
bool UIDisplayer::IsShown(const TypeId& id) const {
    if (_currentLoading && id.Implements(_currentLoading->ViewModelId)) {
        return true;
    }
    if (_currentPersistent && id.Implements(_currentPersistent->ViewModelId)) {
        return true;
    }
    return std::any_of(
        _uiDisplayables.begin(), _uiDisplayables.end(),
        [&](const UIDisplayableData& shown) { return id.Implements(shown.ViewModelId); });
}

std::vector<UIDisplayableData> UIDisplayer::GetPersistents() const {
    return Keys(persistents);
}

std::vector<UIDisplayableData> UIDisplayer::GetOverlays() const {
    return Keys(overlays);
}

void UIDisplayer::RemovePersistentInList(const UIDisplayableData& data) {
    Remove(persistents, data);
}

void UIDisplayer::RemoveOverlayInList(const UIDisplayableData& data) {
    Remove(overlays, data);
}

// Forgets what is shown without running the hide callback.
void UIDisplayer::Dispose() {
    _uiDisplayables.clear();
    _currentLoading.reset();
    _currentPersistent.reset();
}

}  // namespace Stories::UI
