#!/usr/bin/env python3
"""Writes data/UI/Gallery.json: one screen that shows every element of the visual layer.

Run from the repository root: python3 platform/ui/tools/make_gallery.py
The template is plain data; this script only keeps its many rectangles consistent.
"""
import json
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "data", "UI", "Gallery.json")


def rect(x, y, w, h, anchor=(0.5, 1), pivot=(0.5, 1), **extra):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "pivot": list(pivot), "size": [w, h], "position": [x, y]}
    r.update(extra)
    return r


def stretch(**extra):
    r = {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0], "position": [0, 0]}
    r.update(extra)
    return r


def text(value, size=36, color="#E8EAF0", align="MiddleCenter", **extra):
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align}
    t.update(extra)
    return t


def obj(name, components, children=None, **extra):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    o.update(extra)
    return o


def caption(name, value, x, y, w=480):
    return obj(name, [rect(x, y, w, 40), text(value, 28, "#8A93A6")])


def toggle(name, label, on):
    return obj(name, [
        {"type": "RectTransform", "size": [290, 90]},
        {"type": "Toggle", "isOn": on, "graphic": {"ref": f"Toggles/{name}/Background/Checkmark"},
         "group": {"ref": "Toggles"}, "targetGraphic": {"ref": f"Toggles/{name}/Background"}},
    ], [
        obj("Background", [rect(0, 0, 80, 80, (0, 0.5), (0, 0.5)),
                           {"type": "Image", "sprite": "Sprites/Circle", "color": "#505A70"}], [
            obj("Checkmark", [rect(0, 0, 56, 56, (0.5, 0.5), (0.5, 0.5)),
                              {"type": "Image", "sprite": "Sprites/Check", "color": "#5CE08A"}]),
        ]),
        obj("Label", [rect(95, 0, 190, 80, (0, 0.5), (0, 0.5)), text(label, 36, align="MiddleLeft")]),
    ])


def row(name, color, label):
    return obj(name, [
        {"type": "RectTransform", "size": [0, 0]},
        {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": color},
        {"type": "LayoutElement", "preferredHeight": 70},
    ], [obj("Label", [stretch(), text(label, 32, "#FFFFFF")])])


def item(i):
    shade = "#2E3546" if i % 2 else "#39425A"
    return obj(f"Item{i}", [
        {"type": "RectTransform", "size": [0, 0]},
        {"type": "Image", "color": shade},
        {"type": "LayoutElement", "preferredHeight": 80},
    ], [obj("Label", [stretch(), text(f"Item {i}", 32, "#DDE3F0")])])


animation = {
    "parameters": [{"name": "fast", "type": "bool"}],
    "layers": [{
        "name": "Base", "defaultState": "Swing",
        "states": [{
            "name": "Swing", "length": 2, "loop": True,
            "tracks": [
                {"path": "Mover", "property": "position", "keys": [[0, -380, 40], [1, 380, 40], [2, -380, 40]]},
                {"path": "Mover", "property": "color", "keys": [[0, "#E0409AFF"], [1, "#40C0E0FF"], [2, "#E0409AFF"]]},
                {"path": "Dial", "property": "fill", "keys": [[0, 0], [2, 1]]},
                {"path": "Pulse", "property": "alpha", "keys": [[0, 1], [1, 0.25], [2, 1]]},
                {"path": "Pulse", "property": "scale", "keys": [[0, 1, 1], [1, 0.7, 0.7], [2, 1, 1]]},
            ],
        }, {
            "name": "Fast", "length": 1, "loop": True, "speed": 2,
            "tracks": [{"path": "Mover", "property": "position", "keys": [[0, -380, 40], [0.5, 380, 40], [1, -380, 40]]}],
        }],
        "transitions": [
            {"from": "Swing", "to": "Fast", "conditions": [{"param": "fast", "is": True}]},
            {"from": "Fast", "to": "Swing", "conditions": [{"param": "fast", "is": False}]},
        ],
    }],
}

gallery = obj("Gallery", [stretch(), {"type": "Image", "color": "#181A21"}], [
    obj("Title", [rect(0, -30, 1000, 90), text("<b>Gallery</b>", 64, "#FFFFFF")]),

    # Images: a sprite at its native size, a colourful sprite, the same one in grey.
    obj("Star", [rect(-330, -150, 0, 0), {"type": "Image", "sprite": "Sprites/Star", "nativeSize": True}]),
    obj("Rainbow", [rect(0, -150, 200, 200), {"type": "Image", "sprite": "Sprites/Rainbow"}]),
    obj("RainbowGrey", [rect(330, -150, 200, 200),
                        {"type": "Image", "sprite": "Sprites/Rainbow",
                         "material": {"name": "Sprite", "floats": {"_Desaturation": 1}}}]),
    caption("StarCaption", "Image (native size)", -330, -360, 330),
    caption("RainbowCaption", "Colour", 0, -360, 330),
    caption("GreyCaption", "_Desaturation 1", 330, -360, 330),

    # Rich text in English and in Russian.
    obj("English", [rect(0, -420, 960, 120),
                    text("The <i>quick</i> brown fox <color=#FF7A1A>jumps</color> over the <b>lazy</b> dog.",
                         44, align="UpperLeft")]),
    obj("Russian", [rect(0, -545, 960, 120),
                    text("Съешь же ещё этих <i>мягких</i> французских булок, да <color=#3FC8FF>выпей чаю</color>.",
                         44, align="UpperLeft")]),

    # A button whose click changes the status label and shows a badge.
    obj("Button", [rect(-250, -690, 420, 120),
                   {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#3D7BFF"},
                   {"type": "Button", "onClick": [
                       {"target": {"ref": "Status"}, "call": "SetText", "value": "Button clicked"},
                       {"target": {"ref": "ClickBadge"}, "call": "SetActive", "value": True},
                       {"target": {"ref": "Animated"}, "call": "SetBool", "param": "fast", "value": True},
                       {"target": {"ref": "Button"}, "call": "Log", "value": "Gallery: the button was clicked"}]}],
        [obj("Label", [stretch(), text("<b>Press me</b>", 44, "#FFFFFF")])]),
    obj("Status", [rect(230, -690, 440, 120), text("Not clicked yet", 40, "#C8CEDB")]),
    obj("ClickBadge", [rect(470, -700, 40, 40), {"type": "Image", "sprite": "Sprites/Circle", "color": "#5CE08A"}],
        active=False),

    # A toggle group of three.
    caption("TogglesCaption", "Toggle group", 0, -830, 600),
    obj("Toggles", [rect(0, -870, 960, 100),
                    {"type": "HorizontalLayoutGroup", "spacing": 45, "childAlignment": "MiddleCenter",
                     "childControlWidth": False, "childControlHeight": False,
                     "childForceExpandWidth": False, "childForceExpandHeight": False},
                    {"type": "ToggleGroup"}],
        [toggle("One", "One", True), toggle("Two", "Two", False), toggle("Three", "Three", False)]),

    # A slider and a text field.
    obj("Slider", [rect(-230, -1010, 560, 50), {"type": "Slider", "value": 0.6,
                                                "fillRect": {"ref": "Slider/FillArea/Fill"},
                                                "handleRect": {"ref": "Slider/HandleArea/Handle"},
                                                "targetGraphic": {"ref": "Slider/HandleArea/Handle"}}], [
        obj("Background", [stretch(size=[0, -20]),
                           {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#394056"}]),
        obj("FillArea", [stretch(size=[-20, -20])], [
            obj("Fill", [stretch(),
                         {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#FF9A2E"}]),
        ]),
        obj("HandleArea", [stretch(size=[-40, 0])], [
            obj("Handle", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "size": [60, 10]},
                           {"type": "Image", "sprite": "Sprites/Circle", "color": "#FFFFFF"}]),
        ]),
    ]),
    obj("Field", [rect(280, -995, 400, 80),
                  {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#E8EAF0"},
                  {"type": "InputField", "characterLimit": 16, "textComponent": {"ref": "Field/Text"},
                   "placeholder": {"ref": "Field/Placeholder"}}], [
        obj("Placeholder", [stretch(size=[-30, 0]), text("<i>Your name…</i>", 34, "#8A93A6", "MiddleLeft")]),
        obj("Text", [stretch(size=[-30, 0]), text("", 34, "#181A21", "MiddleLeft")]),
    ]),

    # A vertical layout, sized to its rows.
    caption("LayoutCaption", "Vertical layout", -270, -1110),
    obj("Column", [rect(-270, -1160, 480, 0),
                   {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#252A36"},
                   {"type": "VerticalLayoutGroup", "padding": [20, 20, 20, 20], "spacing": 12,
                    "childForceExpandHeight": False},
                   {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
        [row("Red", "#D9534F", "First"), row("Green", "#4CAE4C", "Second"), row("Blue", "#428BCA", "Third")]),

    # A scroll area: items clipped by the viewport's mask.
    caption("ScrollCaption", "Scroll area", 270, -1110),
    obj("Scroll", [rect(270, -1160, 480, 380),
                   {"type": "Image", "color": "#10131A"},
                   {"type": "ScrollRect", "content": {"ref": "Scroll/Viewport/Content"},
                    "viewport": {"ref": "Scroll/Viewport"}, "horizontal": False}], [
        obj("Viewport", [stretch(), {"type": "RectMask2D"}, {"type": "Image", "color": "#00000001"}], [
            obj("Content", [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                             "pivot": [0.5, 1], "size": [0, 0], "position": [0, 0]},
                            {"type": "VerticalLayoutGroup", "spacing": 4, "childForceExpandHeight": False},
                            {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
                [item(i) for i in range(1, 13)]),
        ]),
    ]),

    # An animated panel: moving, colour-changing, fading and filling.
    caption("AnimatedCaption", "Animated panel", 0, -1610, 600),
    obj("Animated", [rect(0, -1650, 1000, 200),
                     {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#252A36"},
                     {"type": "Animator", "controller": animation}], [
        obj("Mover", [rect(-380, 40, 160, 80, (0.5, 0.5), (0.5, 0.5)),
                      {"type": "Image", "sprite": "Sprites/Panel", "imageType": "Sliced", "color": "#E0409A"}]),
        obj("Dial", [rect(-420, -50, 90, 90, (0.5, 0.5), (0.5, 0.5)),
                     {"type": "Image", "sprite": "Sprites/Circle", "color": "#FFD84A",
                      "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0}]),
        obj("Pulse", [rect(420, -50, 90, 90, (0.5, 0.5), (0.5, 0.5)),
                      {"type": "Image", "sprite": "Sprites/Star"}]),
    ]),
], layer="UI")


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        json.dump(gallery, f, ensure_ascii=False, indent=1)
        f.write("\n")
    print("written", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
