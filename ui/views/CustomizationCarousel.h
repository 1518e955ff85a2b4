#pragma once

// The look carousel of the customization screen: a horizontal ring of items that
// the player drags, that coasts after a fling and glides the selected item to the
// centre. The item nearest the centre is drawn in front; an item leaving one end
// comes back at the other (with a swish), so the ring never runs out.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/World.h"
#include "platform/ui/Curve.h"
#include "platform/ui/Events.h"
#include "scheme/Ids.h"
#include "ui/viewmodels/CustomizationData.h"

namespace Engine {
class Animator;
class ComponentRegistry;
class Image;
class Sprite;
class Template;
class TemplateSettings;
class Text;
class Toggle;
class ToggleGroup;
}  // namespace Engine
namespace Stories::Resources {
class UIResources;
}
namespace Stories::Audio {
class IAudioController;
}

namespace Stories::UI::Views {

using ViewModels::CustomizationData;

// One item of the carousel (the component of each item template). Its state
// machine is held on the "Transformation" state at the item's place across the
// carousel, so its size and look follow where it stands.
class CustomizationItem : public Engine::Component {
public:
    using Callback = std::function<void(const CustomizationData&)>;
    static constexpr const char* kTransformationState = "Transformation";

    // `data` none is logged and the item shows no price. Bought items and free ones
    // show no price tag.
    void Initialize(const std::optional<CustomizationData>& data,
                    const std::vector<std::string>& boughtItems);
    // Places the item at `x` across a container `containerSize` wide: what is shown
    // keeps to the container, the item's own place does not.
    void SetPosition(float x, float containerSize);

    const std::optional<CustomizationData>& Data() const { return _data; }
    float PosX() const { return _posX; }
    // Where the item is shown, as a fraction of the container (0.5: the centre).
    float AnimValue() const { return _animValue; }
    Engine::Toggle* GetToggle() const { return _toggle; }
    bool IsOn() const;
    void SetCallback(Callback callback) { _callback = std::move(callback); }
    void SetUIResources(const Resources::UIResources* resources) { _uiResources = resources; }
    // The speed of the item at `fraction` of the container (1 without a curve).
    float Speed(float fraction) const;
    bool PriceShown() const;

protected:
    void Awake() override;
    virtual void DoInitialize() = 0;
    // Gives the icon its picture at the picture's own size (none: hidden).
    void ShowIcon(std::shared_ptr<Engine::Sprite> sprite);

    Engine::Image* _icon = nullptr;
    const Resources::UIResources* _uiResources = nullptr;

private:
    friend void RegisterCustomizationItems(Engine::ComponentRegistry& registry);
    static void Configure(CustomizationItem& item, const Engine::TemplateSettings& s);

    Engine::Toggle* _toggle = nullptr;
    Engine::GameObject* _background = nullptr;
    Engine::Animator* _animator = nullptr;
    Engine::AnimationCurve _animationCurve;
    Engine::GameObject* _priceTag = nullptr;
    Engine::Text* _price = nullptr;
    float _posX = 0;
    float _animValue = 0.5f;
    Callback _callback;
    std::optional<CustomizationData> _data;
    Engine::Subscription _toggled;
};

class CustomizationBodyColor final : public CustomizationItem {
protected:
    void DoInitialize() override;
};
// Hair styles and hair colours: the hair's icon tinted with the entry's colour.
class CustomizationHair final : public CustomizationItem {
protected:
    void DoInitialize() override;
};
class CustomizationEye final : public CustomizationItem {
protected:
    void DoInitialize() override;
};
// Emotion circles.
class CustomizationClothes final : public CustomizationItem {
protected:
    void DoInitialize() override;
};
class CustomizationFrames final : public CustomizationItem {
protected:
    void DoInitialize() override;
};

template <class T>
class ICarouselFactory {
public:
    virtual ~ICarouselFactory() = default;
    // A new item under `container`; null when the template makes none.
    virtual CustomizationItem* Create(Engine::GameObject& container) = 0;
};

// Makes the items of one mode from its template: each in the screen's toggle group,
// calling back when switched on.
class CustomizationItemsFactory final : public ICarouselFactory<CustomizationData> {
public:
    CustomizationItemsFactory(std::shared_ptr<Engine::Template> panelTemplate,
                              Engine::ToggleGroup* toggleGroup,
                              CustomizationItem::Callback toggleCallback,
                              const Resources::UIResources* uiResources)
        : _panelTemplate(std::move(panelTemplate)),
          _toggleGroup(toggleGroup),
          _toggleCallback(std::move(toggleCallback)),
          _uiResources(uiResources) {}

    CustomizationItem* Create(Engine::GameObject& container) override;

private:
    std::shared_ptr<Engine::Template> _panelTemplate;
    Engine::ToggleGroup* _toggleGroup;
    CustomizationItem::Callback _toggleCallback;
    const Resources::UIResources* _uiResources;
};

class CustomizationCarousel final : public Engine::Component,
                                    public Engine::IBeginDragHandler,
                                    public Engine::IDragHandler,
                                    public Engine::IEndDragHandler {
public:
    enum class DragState { Off = 0, Drag = 1, Inertia = 2 };

    struct Settings {
        float swapPadding = 50;
        float stepX = 500;
        float finalizingSpeed = 10;
        float finalizingPrecision = 0.001f;
        float swipeBounds = 0.4f;
        float moveDeceleration = 0.125f;
        float moveDecelerationBorder = 0.5f;
    };

    void SetSettings(const Settings& settings) { _settings = settings; }
    const Settings& GetSettings() const { return _settings; }
    // The rectangle holding the items (this object when none is set).
    void SetContainer(Engine::GameObject* container) { _container = container; }
    Engine::GameObject* Container() const;
    // The sound played on every wrap-around (none: silent), and who plays it.
    void SetSound(Audio::AudioId sound) { _sound = std::move(sound); }
    const Audio::AudioId& Sound() const { return _sound; }
    void SetAudio(Audio::IAudioController* audio) { _audioProvider = audio; }

    void Initialize(std::vector<CustomizationData> datas,
                    std::shared_ptr<ICarouselFactory<CustomizationData>> factory,
                    Logic::Data::SkinId defaultSkinId, float swipeFactor,
                    std::vector<std::string> boughtItems);

    // Pointer input, in screen pixels (turned into the container's units).
    void OnBeginDrag(Engine::PointerEventData& e) override;
    void OnDrag(Engine::PointerEventData& e) override;
    void OnEndDrag(Engine::PointerEventData& e) override;
    // The same in the container's units, for code that drags without a pointer.
    void BeginDrag();
    void Drag(float dx);
    void EndDrag();

    // Glides the item that is on to the centre.
    void CenterSelected();
    void UpdatePositions(float delta);

    const std::vector<CustomizationItem*>& Items() const { return _items; }
    CustomizationItem* Selected() const;
    DragState State() const { return _dragState; }
    float DeltaMove() const { return _deltaMove; }
    float ContainerSize() const { return _containerSize; }
    bool Snapping() const { return _finalizingRoutine && !_finalizingRoutine.IsDone(); }
    // At rest: not dragged, not coasting, not gliding.
    bool Settled() const { return _dragState == DragState::Off && !Snapping(); }
    bool SoundAvailable() const { return _soundIsAvailable; }
    // How many times an item went round to the other end.
    int Wraps() const { return _wraps; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void TrySpawnItems();
    void DragMove();
    void InertialMove();
    void StopFinalizing();
    Engine::Routine FinalizeScroll(Engine::Handle<CustomizationItem> item);
    Engine::Routine SoundGuard();
    void PlaySwap();
    float PixelsToUnits(float pixels) const;

    Settings _settings;
    Engine::GameObject* _container = nullptr;
    Audio::IAudioController* _audioProvider = nullptr;
    Audio::AudioId _sound;
    float _swipeFactor = 1;

    std::vector<CustomizationItem*> _items;
    std::shared_ptr<ICarouselFactory<CustomizationData>> _factory;
    std::vector<CustomizationData> _datas;
    DragState _dragState = DragState::Off;
    Logic::Data::SkinId _defaultSkinId;
    Engine::RoutineHandle _finalizingRoutine;
    Engine::RoutineHandle _soundGuard;
    std::vector<std::string> _boughtItems;
    float _containerSize = 0;
    float _deltaMove = 0;
    // What the pointer moved since the previous frame: a finger held still moves
    // nothing.
    float _pendingMove = 0;
    bool _soundIsAvailable = true;
    bool _started = false;
    int _wraps = 0;
};

void RegisterCustomizationItems(Engine::ComponentRegistry& registry);

}  // namespace Stories::UI::Views
