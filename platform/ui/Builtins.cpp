// The component kinds of the visual layer, as templates name them, and the
// settings each one reads.

#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Template.h"
#include "platform/ui/Text.h"

namespace Engine {

namespace {

// Enum results are cast straight to TextAlign and to ChildAlignment, so the order here has to
// match both enums. It runs row by row from the top, three to a row: MiddleCenter sits at index 4
// and LowerRight at 8.
const std::vector<std::string_view> kAlignments = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                   "LowerLeft",  "LowerCenter",  "LowerRight"};

// Shared by Image and Text. Each setting falls back to the graphic's present value, so a key the
// template leaves out changes nothing.
void ReadGraphic(Graphic& g, const TemplateSettings& s) {
    g.SetColor(s.GetColor("color", g.GetColor()));
    g.SetRaycastTarget(s.Bool("raycastTarget", g.RaycastTarget()));
    g.SetMaskable(s.Bool("maskable", g.Maskable()));
    if (s.Has("material")) {
        TemplateSettings m = s.Child("material");
        // A new Material is made for each graphic read, so changing its floats later does not
        // touch another graphic that names the same material.
        auto material = std::make_shared<Material>(m.String("name", "Default"));
        if (m.Json().Find("floats")) {
            for (const auto& [name, value] : m.Json().Find("floats")->Members()) {
                // Checked before AsNumber, so a string or an object under "floats" stops the read
                // with the setting's name.
                if (!value.IsNumber()) {
                    m.Fail("floats", "holds a value that is not a number");
                }
                material->SetFloat(name, static_cast<float>(value.AsNumber()));
            }
        }
        g.SetMaterial(std::move(material));
    }
}

// Shared by Button, Toggle, Slider and InputField. Interactable falls back to true rather than to
// the present value, and a missing targetGraphic leaves the present target in place instead of
// clearing it.
void ReadSelectable(Selectable& sel, const TemplateSettings& s) {
    sel.SetInteractable(s.Bool("interactable", true));
    if (auto* target = s.Component<Graphic>("targetGraphic")) {
        sel.SetTargetGraphic(target);
    }
    if (s.Has("colors")) {
        TemplateSettings c = s.Child("colors");
        // Starts from the present colours, so a "colors" block that names only "pressed" keeps the
        // other four.
        Selectable::Colors colors = sel.GetColors();
        colors.normal = c.GetColor("normal", colors.normal);
        colors.highlighted = c.GetColor("highlighted", colors.highlighted);
        colors.pressed = c.GetColor("pressed", colors.pressed);
        colors.selected = c.GetColor("selected", colors.selected);
        colors.disabled = c.GetColor("disabled", colors.disabled);
        sel.SetColors(colors);
    }
}

// Accepts three forms: nothing or null gives no controller, an object is a controller written
// inside the template, and a string is the path of a controller file. The last two each go through
// a cache of their own.
std::shared_ptr<const AnimatorController> ReadController(const TemplateSettings& s) {
    const JsonValue* v = s.Json().Find("controller");
    if (!v || v->IsNull()) {
        return nullptr;
    }
    if (v->IsObject()) {
        return AnimatorControllerCache::Of(s.GetWorld())
            .Within(s.Context().document, s.Context().origin, *v);
    }
    std::string path = s.String("controller");
    auto& cache = ResourceCache::Of(s.GetWorld());
    // Looked up before loading, so every animator that names this path shares one parsed
    // controller and the file is parsed only on first use.
    if (auto cached = cache.Find<AnimatorController>(path)) {
        return cached;
    }
    auto text = Resources::Load<TextAsset>(s.GetWorld(), path);
    if (!text) {
        s.Fail("controller", "names \"" + path + "\", which the bundled data does not have");
    }
    // Parse gets the resolved file path beside the text, not the shorter name the template may
    // have used.
    auto file = Resources::Resolve(cache.Root(), path, ResourceTraits<TextAsset>::Extensions());
    auto controller = AnimatorController::Parse(text->Text(), file->string());
    // Stored under the path as the template wrote it, the same key Find uses above. Storing under
    // the resolved path would make each later lookup miss.
    cache.Store(path, controller);
    return controller;
}

}  // namespace

// Turns the entries under the key into closures, in the order they are listed. Names, targets and
// needed components are checked here, so a mistake shows up when the template is read and not at
// the first click. Nothing runs until the caller invokes a closure.
std::vector<std::function<void()>> ReadPersistentCalls(const TemplateSettings& settings,
                                                       std::string_view key) {
    std::vector<std::function<void()>> calls;
    for (const TemplateSettings& c : settings.List(key)) {
        // Read before the call name, so each entry needs a target, even a Log entry, which makes
        // no use of it.
        GameObject* target = c.Object("target");
        if (!target) {
            c.Fail("target", "is missing");
        }
        // The closures hold this handle and not the raw pointer, because the target can be
        // destroyed long before the call is made. Each one that uses it tests it first and does
        // nothing when the object is gone.
        auto handle = target->GetHandle();
        std::string call = c.String("call");
        if (call == "SetActive") {
            bool v = c.Bool("value", true);
            calls.push_back([handle, v] {
                if (handle) {
                    handle->SetActive(v);
                }
            });
        } else if (call == "ToggleActive") {
            // Reads the object's state when called, not when the template is read, so repeated
            // clicks alternate. ActiveSelf is the object's own flag, so an inactive parent does
            // not affect the toggle.
            calls.push_back([handle] {
                if (handle) {
                    handle->SetActive(!handle->ActiveSelf());
                }
            });
        } else if (call == "SetText") {
            // Only proves that the template is right. The closure looks the Text up again, since
            // the component may have been removed by the time it runs.
            if (!target->GetComponent<Text>()) {
                c.Fail("target", "has no Text for SetText");
            }
            std::string v = c.String("value");
            calls.push_back([handle, v] {
                if (handle) {
                    if (auto* t = handle->GetComponent<Text>()) {
                        t->SetText(v);
                    }
                }
            });
        } else if (call == "Play" || call == "SetTrigger" || call == "ResetTrigger" ||
                   call == "SetBool") {
            if (!target->GetComponent<Animator>()) {
                c.Fail("target", "has no Animator for " + call);
            }
            // SetBool needs two settings, so its parameter name moves to "param" and "value" holds
            // the flag: param "Open" with value false ends in SetBool("Open", false). For the
            // other three calls "value" is the name of the state or trigger.
            std::string v = c.String(call == "SetBool" ? "param" : "value");
            bool b = c.Bool("value", true);
            if (call == "SetBool" && !c.Has("param")) {
                c.Fail("param", "is missing");
            }
            // One closure serves all four calls and picks by its own copy of the call name. The
            // last branch can only be SetBool, so a name added to the condition above needs a
            // branch here too.
            calls.push_back([handle, v, b, call] {
                auto* a = handle ? handle->GetComponent<Animator>() : nullptr;
                if (!a) {
                    return;
                }
                if (call == "Play") {
                    a->Play(v, 0, 0.0f);
                } else if (call == "SetTrigger") {
                    a->SetTrigger(v);
                } else if (call == "ResetTrigger") {
                    a->ResetTrigger(v);
                } else {
                    a->SetBool(v, b);
                }
            });
        } else if (call == "Log") {
            std::string v = c.String("value");
            calls.push_back([v] { Log::Debug(v); });
        } else {
            // Keep this list in step with the branches above; it is what a template author sees
            // after misspelling a call.
            c.Fail("call",
                   "is not one of SetActive, ToggleActive, SetText, Play, SetTrigger, "
                   "ResetTrigger, SetBool, Log");
        }
    }
    return calls;
}

// Ties each name that templates use to a component type and to the function that applies its
// settings. The strings are part of the template format, so renaming one breaks the templates that
// use it. Within a reader the order of the setters often matters, because later ones read or
// replace what earlier ones set.
void RegisterBuiltinKinds(ComponentRegistry& r) {
    r.Register<RectTransform>("RectTransform", [](RectTransform& rt, const TemplateSettings& s) {
        // Goes first because the settings below fall back to the rect's present values. A template
        // can therefore stretch a rect and still override a single anchor, the size or the
        // position.
        if (s.Bool("stretch", false)) {
            rt.Stretch();
        }
        rt.SetAnchorMin(s.Vec2("anchorMin", rt.AnchorMin()));
        rt.SetAnchorMax(s.Vec2("anchorMax", rt.AnchorMax()));
        // Shorthand that wins over anchorMin and anchorMax. An anchor of (0.5, 1) puts both
        // corners on that one point.
        if (s.Has("anchor")) {
            rt.SetAnchors(s.Vec2("anchor"), s.Vec2("anchor"));
        }
        rt.SetPivot(s.Vec2("pivot", rt.Pivot()));
        rt.SetSizeDelta(s.Vec2("size", rt.SizeDelta()));
        rt.SetAnchoredPosition(s.Vec2("position", rt.AnchoredPosition()));
        rt.SetLocalScale(s.Vec2("scale", rt.LocalScale()));
    });
    r.Register<Image>("Image", [](Image& img, const TemplateSettings& s) {
        ReadGraphic(img, s);
        img.SetSprite(s.GetSprite("sprite"));
        // The position of the name becomes the ImageType, so this list and the enum must keep the
        // same order. The same holds for the other Enum reads cast in this function.
        img.SetType(static_cast<ImageType>(s.Enum("imageType", {"Simple", "Sliced", "Filled"})));
        img.SetFillMethod(
            static_cast<FillMethod>(s.Enum("fillMethod", {"Horizontal", "Vertical", "Radial360"})));
        img.SetFillOrigin(s.Int("fillOrigin", 0));
        img.SetFillAmount(s.Float("fillAmount", 1));
        img.SetPreserveAspect(s.Bool("preserveAspect", false));
        // Comes after SetSprite, since the native size is taken from the sprite.
        if (s.Bool("nativeSize", false)) {
            img.SetNativeSize();
        }
    });
    r.Register<Text>("Text", [](Text& t, const TemplateSettings& s) {
        ReadGraphic(t, s);
        t.SetFontSize(s.Int("fontSize", t.FontSize()));
        bool bold = s.Bool("bold", false), italic = s.Bool("italic", false);
        t.SetStyle(MakeStyle(bold, italic));
        t.SetWrap(s.Bool("wrap", true));
        t.SetRich(s.Bool("rich", true));
        t.SetLineSpacing(s.Float("lineSpacing", 1));
        t.SetAlignment(static_cast<TextAlign>(s.Enum("alignment", kAlignments)));
        // No margins, or an empty list, keeps the present ones; otherwise exactly four numbers are
        // needed. The order is left, top, right, bottom, which differs from the padding of the
        // layout groups below.
        auto m = s.Floats("margins");
        if (!m.empty()) {
            if (m.size() != 4) {
                s.Fail("margins", "is not four numbers (left, top, right, bottom)");
            }
            t.SetMargins({m[0], m[1], m[2], m[3]});
        }
        t.SetText(s.String("text"));
    });
    r.Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const TemplateSettings& s) {
        g.SetAlpha(s.Float("alpha", 1));
        g.SetInteractable(s.Bool("interactable", true));
        g.SetBlocksRaycasts(s.Bool("blocksRaycasts", true));
    });
    r.Register<RectMask2D>("RectMask2D");
    r.Register<EllipseMask2D>("EllipseMask2D", [](EllipseMask2D& m, const TemplateSettings& s) {
        float softness = s.Float("softness", m.Softness());
        // Written as a negated range test so that NaN fails as well: both comparisons are false
        // for it. Both ends are allowed. The message spells the upper limit out, so it has to
        // change together with kMaxSoftness.
        if (!(softness >= 0 && softness <= EllipseMask2D::kMaxSoftness)) {
            s.Fail("softness", "is not a number of pixels from 0 to 64");
        }
        m.SetSoftness(softness);
    });
    r.Register<Canvas>("Canvas", [](Canvas& c, const TemplateSettings& s) {
        c.SetMode(static_cast<RenderMode>(s.Enum("renderMode", {"Overlay", "Camera"})));
        c.SetSortingOrder(s.Int("sortingOrder", 0));
        c.SetReferenceResolution(s.Vec2("referenceResolution", kReferenceResolution));
        // Must follow SetMode: SetCamera switches the canvas to Camera mode, so a canvas that
        // names a camera ends in that mode even if renderMode says Overlay. With no camera the
        // call is skipped and the mode read above stands.
        if (auto* cam = s.Component<Camera>("camera")) {
            c.SetCamera(cam);
        }
    });
    r.Register<Camera>("Camera", [](Camera& c, const TemplateSettings& s) {
        c.SetDepth(s.Int("depth", 0));
        c.SetClears(s.Bool("clears", true));
        c.SetBackground(s.GetColor("background", Color::Black()));
        c.SetReferenceResolution(s.Vec2("referenceResolution", kReferenceResolution));
        c.SetZoom(s.Float("zoom", 1));
        auto layers = s.Strings("cullingMask");
        // An absent or empty list leaves the camera's present mask alone; it does not mean that
        // nothing is drawn. Otherwise the mask is built from zero and holds just the named layers.
        if (!layers.empty()) {
            std::uint32_t mask = 0;
            for (const auto& name : layers) {
                int layer = LayerFromName(name);
                // A negative layer means the name is unknown, and it has to be caught before
                // LayerBit turns it into a bit.
                if (layer < 0) {
                    s.Fail("cullingMask", "names the unknown layer \"" + name + "\"");
                }
                mask |= LayerBit(layer);
            }
            c.SetCullingMask(mask);
        }
    });
    r.Register<SpriteRenderer>("SpriteRenderer", [](SpriteRenderer& sr, const TemplateSettings& s) {
        sr.SetSprite(s.GetSprite("sprite"));
        sr.SetColor(s.GetColor("color", Color::White()));
        sr.SetFlipX(s.Bool("flipX", false));
        sr.SetFlipY(s.Bool("flipY", false));
        sr.SetSortingOrder(s.Int("sortingOrder", 0));
        if (s.Has("material")) {
            TemplateSettings m = s.Child("material");
            auto material = std::make_shared<Material>(m.String("name", "Default"));
            if (auto* floats = m.Json().Find("floats")) {
                for (const auto& [name, value] : floats->Members()) {
                    material->SetFloat(name, static_cast<float>(value.AsNumber()));
                }
            }
            sr.SetMaterial(std::move(material));
        }
    });
    r.Register<Collider2D>("Collider2D", [](Collider2D& c, const TemplateSettings& s) {
        // The presence of "radius" picks the shape. With it, "size" is not read at all; without it
        // the collider is a box, 100 by 100 unless a size is given.
        if (s.Has("radius")) {
            c.SetCircle(s.Float("radius"), s.Vec2("offset"));
        } else {
            c.SetBox(s.Vec2("size", {100, 100}), s.Vec2("offset"));
        }
    });
    r.Register<LayoutElement>("LayoutElement", [](LayoutElement& e, const TemplateSettings& s) {
        e.SetIgnoreLayout(s.Bool("ignoreLayout", false));
        // A size the template leaves out is passed on as -1, which keeps it apart from an explicit
        // 0.
        e.SetMinWidth(s.Float("minWidth", -1));
        e.SetMinHeight(s.Float("minHeight", -1));
        e.SetPreferredWidth(s.Float("preferredWidth", -1));
        e.SetPreferredHeight(s.Float("preferredHeight", -1));
        e.SetFlexibleWidth(s.Float("flexibleWidth", -1));
        e.SetFlexibleHeight(s.Float("flexibleHeight", -1));
    });
    // Takes the common base class, so the vertical and the horizontal group share one reader and
    // one set of defaults.
    auto readGroup = [](LayoutGroup& g, const TemplateSettings& s) {
        // The order is left, right, top, bottom, unlike the margins of Text. For example, 10, 10,
        // 4, 4 pads the sides by 10 and the top and bottom by 4.
        auto p = s.Floats("padding");
        if (!p.empty()) {
            if (p.size() != 4) {
                s.Fail("padding", "is not four numbers (left, right, top, bottom)");
            }
            g.SetPadding({p[0], p[1], p[2], p[3]});
        }
        g.SetSpacing(s.Float("spacing", 0));
        g.SetAlignment(static_cast<ChildAlignment>(s.Enum("childAlignment", kAlignments)));
        g.SetChildControlWidth(s.Bool("childControlWidth", true));
        g.SetChildControlHeight(s.Bool("childControlHeight", true));
        g.SetChildForceExpandWidth(s.Bool("childForceExpandWidth", true));
        g.SetChildForceExpandHeight(s.Bool("childForceExpandHeight", true));
    };
    r.Register<VerticalLayoutGroup>("VerticalLayoutGroup", readGroup);
    r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup", readGroup);
    r.Register<ContentSizeFitter>("ContentSizeFitter", [](ContentSizeFitter& f,
                                                          const TemplateSettings& s) {
        const std::vector<std::string_view> modes = {"Unconstrained", "MinSize", "PreferredSize"};
        f.SetHorizontalFit(static_cast<FitMode>(s.Enum("horizontalFit", modes)));
        f.SetVerticalFit(static_cast<FitMode>(s.Enum("verticalFit", modes)));
    });
    r.Register<Button>("Button", [](Button& b, const TemplateSettings& s) {
        ReadSelectable(b, s);
        // The closures are moved into the button in template order. A bad entry fails inside
        // ReadPersistentCalls, before the first one is added.
        for (auto& call : ReadPersistentCalls(s, "onClick")) {
            b.AddAuthoredCall(std::move(call));
        }
    });
    r.Register<ToggleGroup>("ToggleGroup", [](ToggleGroup& g, const TemplateSettings& s) {
        g.SetAllowSwitchOff(s.Bool("allowSwitchOff", false));
    });
    r.Register<Toggle>("Toggle", [](Toggle& t, const TemplateSettings& s) {
        ReadSelectable(t, s);
        // The starting state is set without notifying, so building the object does not look like a
        // user's click to listeners.
        t.SetIsOnWithoutNotify(s.Bool("isOn", false));
        t.SetMark(s.Component<Graphic>("graphic"));
        t.SetGroup(s.Component<ToggleGroup>("group"));
    });
    r.Register<Slider>("Slider", [](Slider& sl, const TemplateSettings& s) {
        ReadSelectable(sl, s);
        sl.SetDirection(static_cast<Slider::Direction>(
            s.Enum("direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"})));
        sl.SetFillRect(s.Component<RectTransform>("fillRect"));
        sl.SetHandleRect(s.Component<RectTransform>("handleRect"));
        sl.SetWholeNumbers(s.Bool("wholeNumbers", false));
        // The value is set last, once the whole-number rule and the range it belongs to are in
        // place. Set earlier, it would meet the slider's previous range.
        sl.SetRange(s.Float("minValue", 0), s.Float("maxValue", 1));
        sl.SetValueWithoutNotify(s.Float("value", 0));
    });
    r.Register<InputField>("InputField", [](InputField& f, const TemplateSettings& s) {
        ReadSelectable(f, s);
        f.SetTextComponent(s.Component<Text>("textComponent"));
        f.SetPlaceholder(s.Component<Graphic>("placeholder"));
        f.SetCharacterLimit(s.Int("characterLimit", 0));
        // Set after the text component and the character limit, so the starting text meets the
        // field as the template configured it.
        f.SetTextWithoutNotify(s.String("text"));
    });
    r.Register<ScrollRect>("ScrollRect", [](ScrollRect& sr, const TemplateSettings& s) {
        sr.SetContent(s.Component<RectTransform>("content"));
        sr.SetViewport(s.Component<RectTransform>("viewport"));
        sr.SetHorizontal(s.Bool("horizontal", true));
        sr.SetVertical(s.Bool("vertical", true));
        // The trailing 1 is the fallback index, so a template that names no movement type gets
        // Elastic and not the first name in the list.
        sr.SetMovement(static_cast<ScrollRect::MovementType>(
            s.Enum("movementType", {"Unrestricted", "Elastic", "Clamped"}, 1)));
        sr.SetElasticity(s.Float("elasticity", 0.1f));
        sr.SetInertia(s.Bool("inertia", true));
        sr.SetDecelerationRate(s.Float("decelerationRate", 0.135f));
        sr.SetScrollSensitivity(s.Float("scrollSensitivity", 30));
    });
    r.Register<Animator>("Animator", [](Animator& a, const TemplateSettings& s) {
        // A null controller is passed on as well, so an Animator may be declared without one.
        a.SetController(ReadController(s));
        a.SetSpeed(s.Float("speed", 1));
        a.SetEnabled(s.Bool("enabled", true));
    });
    r.Register<EventSystem>("EventSystem", [](EventSystem& e, const TemplateSettings& s) {
        e.SetDragThreshold(s.Float("dragThreshold", 10));
    });
    // Kinds registered without a reader take no settings of their own from the template.
    r.Register<MouseInputModule>("MouseInputModule");
    r.Register<EventTrigger>("EventTrigger");
    r.Register<TouchInputModule>("TouchInputModule");
}

}  // namespace Engine
