#!/usr/bin/env python3
"""Writes the window templates of the game (data/UI/<Folder>/<Window>.json).

Run from the repository root: python3 scripts/make_windows.py [Folder/Window ...]
The templates are plain data; this script only keeps their many rectangles,
colours and fonts consistent. Every window is laid out for the 1080 x 1920
reference screen. Sprites come from scripts/make_window_art.py (data/Sprites/Windows).

A label whose words are the game's own names its locale key: text(key="...")
writes the English translation as the label's text and a "LocalizedText"
component beside it, which shows the run's language (data/Locales/En.json and
Ru.json must both hold the key; the script stops on a key either lacks). Labels
that the window's code fills (names, amounts, percentages) take a sample text
and no key; where the sample is words of the game (the story's name, a hint),
text(sample="...") names their key as a sample, which a window drawn on its own
shows in the run's language and which gives way to the text the window sets.
"""
import json
import os
import sys

DATA = os.path.join(os.path.dirname(__file__), "..", "data")


def _locale(language):
    with open(os.path.join(DATA, "Locales", language + ".json"), encoding="utf-8") as f:
        return json.load(f)


LOCALES = {language: _locale(language) for language in ("En", "Ru")}


def tr(key, language="En"):
    """The translation of a locale key; a key a locale file lacks stops the script."""
    for lang, table in LOCALES.items():
        if key not in table:
            raise SystemExit(f"make_windows: locale key '{key}' is missing from Locales/{lang}.json")
    return LOCALES[language][key]

# The palette, shared by every window.
INK = "#181A21"          # deepest background
NIGHT = "#1D1830"        # story backgrounds
PANEL = "#252A36"        # cards and sheets
PANEL_HI = "#2E3546"     # rows on cards
LINE = "#3A4257"         # separators and tracks
TEXT = "#E8EAF0"         # text on dark
MUTED = "#8A93A6"        # secondary text on dark
DARK_TEXT = "#1E2230"    # text on light
ROSE = "#FF5C8A"         # the game's accent: main actions
ROSE_DARK = "#C23A66"
GOLD = "#FFC94A"         # crystals and rewards
MINT = "#5CE08A"         # confirmations
SKY = "#4FA3FF"          # links
DANGER = "#FF6B6B"
FEMALE = "#E0409A"
SPRITES = "Sprites/Windows/"

# The kind, drawing order and flags of each window, written into its template.
#   kind: Persistent, Dialog, Overlay or Screen
#   order: within its group (dialogs and screens share one), smaller is in front
#   autoClose: closes when another dialog or screen shows. Only the settings
#   window does: a screen that did would close under the settings opened from it,
#   a bubble under the tap-to-continue prompt or a pop-up message.
SETTINGS = {
    "LoadingScreen": dict(kind="Overlay", order=0, cached=True, closedOutside=False, autoClose=False),
    "TermsOfUseScreen": dict(kind="Overlay", order=1, cached=True, closedOutside=False, autoClose=False),
    "FadeScreen": dict(kind="Overlay", order=2, cached=True, closedOutside=False, autoClose=False),
    "GuiInterface": dict(kind="Persistent", order=0, cached=True, closedOutside=False, autoClose=False),
    "MessageScreen": dict(kind="Dialog", order=0, cached=True, closedOutside=False, autoClose=False),
    "TapToContinueScreen": dict(kind="Dialog", order=1, cached=True, closedOutside=False, autoClose=False),
    "SettingsScreen": dict(kind="Dialog", order=2, cached=True, closedOutside=True, autoClose=True),
    "NameWindow": dict(kind="Dialog", order=3, cached=False, closedOutside=False, autoClose=False),
    "ChoiceBubblesContainer": dict(kind="Dialog", order=5, cached=False, closedOutside=False, autoClose=False),
    "DialogView": dict(kind="Dialog", order=6, cached=False, closedOutside=False, autoClose=False),
    "Narration": dict(kind="Dialog", order=7, cached=False, closedOutside=False, autoClose=False),
    "CustomizationScreen": dict(kind="Screen", order=10, cached=False, closedOutside=False, autoClose=False),
    "ThankForPlayScreen": dict(kind="Screen", order=11, cached=False, closedOutside=False, autoClose=False),
    "StoryInfoScreen": dict(kind="Screen", order=12, cached=False, closedOutside=False, autoClose=False),
}


# The window component of each template: the view of its row of the window table.
VIEW_KINDS = {"GuiInterface": "MainScreen", "Narration": "NarrationView"}


def view_settings(name):
    s = SETTINGS[name]
    return {"type": "UIViewSettings", "viewType": s["kind"], "order": s["order"],
            "isCached": s["cached"], "isClosedOutside": s["closedOutside"], "autoClose": s["autoClose"]}


# --- building blocks ---------------------------------------------------------------

def rect(x, y, w, h, anchor=(0.5, 1), pivot=None, **extra):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "pivot": list(pivot if pivot is not None else anchor), "size": [w, h], "position": [x, y]}
    r.update(extra)
    return r


def stretch(left=0, right=0, bottom=0, top=0):
    """Fills the parent, inset by the given margins."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "size": [-(left + right), -(top + bottom)], "position": [(left - right) / 2, (bottom - top) / 2]}


def band(height, y=0, edge="bottom", inset=0):
    """A full-width band at the top or bottom edge of its parent."""
    a = 0 if edge == "bottom" else 1
    return {"type": "RectTransform", "anchorMin": [0, a], "anchorMax": [1, a], "pivot": [0.5, a],
            "size": [-2 * inset, height], "position": [0, y]}


def flow():
    """A child placed by its parent's layout group."""
    return {"type": "RectTransform", "size": [0, 0]}


def text(value=None, size=40, color=TEXT, align="MiddleCenter", key=None, sample=None, **extra):
    """A label; with `key`, one that shows that locale key's translation; with
    `sample`, one whose key stands in until the window writes its own text."""
    if key:
        value = tr(key)
    elif sample:
        value = tr(sample)
    elif value is None:
        value = ""
    t = {"type": "Text", "text": value, "fontSize": size, "color": color, "alignment": align,
         "raycastTarget": False}
    t.update(extra)
    if key:
        t["_key"] = key
    elif sample:
        t["_sample"] = sample
    return t


def image(sprite=None, color="#FFFFFF", sliced=False, **extra):
    i = {"type": "Image", "color": color}
    if sprite:
        i["sprite"] = SPRITES + sprite
    if sliced:
        i["imageType"] = "Sliced"
    i.update(extra)
    return i


def quiet(component):
    """A picture that lets pointer events through to what lies behind it."""
    component["raycastTarget"] = False
    return component


def obj(name, components, children=None, **extra):
    written = []
    for c in components:
        key = c.pop("_key", None)
        sample = c.pop("_sample", None)
        written.append(c)
        if key:
            written.append({"type": "LocalizedText", "key": key})
        elif sample:
            written.append({"type": "LocalizedText", "key": sample, "sample": True})
    o = {"name": name, "components": written}
    if children:
        o["children"] = children
    o.update(extra)
    return o


def layout_element(**sizes):
    e = {"type": "LayoutElement"}
    e.update(sizes)
    return e


def vertical(padding=(0, 0, 0, 0), spacing=0, align="UpperCenter", expand_height=False, **extra):
    g = {"type": "VerticalLayoutGroup", "padding": list(padding), "spacing": spacing,
         "childAlignment": align, "childForceExpandHeight": expand_height}
    g.update(extra)
    return g


def horizontal(padding=(0, 0, 0, 0), spacing=0, align="MiddleCenter", **extra):
    g = {"type": "HorizontalLayoutGroup", "padding": list(padding), "spacing": spacing,
         "childAlignment": align, "childControlWidth": False, "childControlHeight": False,
         "childForceExpandWidth": False, "childForceExpandHeight": False}
    g.update(extra)
    return g


def shadow(spread=30, drop=14, alpha="8C"):
    """A soft shadow under the card it is the first child of."""
    return obj("Shadow", [stretch(-spread, -spread, -spread - drop, -spread + drop),
                          layout_element(ignoreLayout=True),
                          quiet(image("Shadow", "#000000" + alpha, sliced=True))])


def face(color, sprite="Rounded", blocks=False):
    """The visible panel of an element whose first child is its shadow."""
    i = image(sprite, color, sliced=True)
    if not blocks:
        quiet(i)
    return obj("Face", [stretch(), layout_element(ignoreLayout=True), i])


def button(name, label, color=ROSE, w=760, h=150, x=0, y=0, anchor=(0.5, 0.5), size=48,
           label_color="#FFFFFF", icon=None, sprite="Rounded", extra_children=None, flat=False,
           key=None):
    # a see-through button would show its own shadow through its face
    translucent = len(color) == 9 and color[-2:].upper() != "FF"
    children = [] if flat or translucent else [shadow(18, 10, "70")]
    children.append(face(color, sprite, blocks=True))
    if icon:
        children.append(obj("Icon", [rect(56, 0, 64, 64, (0, 0.5), (0, 0.5)), quiet(image(icon, label_color))]))
    children.append(obj("Label", [stretch(left=96 if icon else 0),
                                  text(label, size, label_color, key=key, bold=True)]))
    children += extra_children or []
    return obj(name, [rect(x, y, w, h, anchor), {"type": "Button"}], children)


def card(name, components, children, color=PANEL, sprite="Rounded"):
    """A panel with a soft shadow: the shadow and the face are its first children."""
    return obj(name, components, [shadow(), face(color, sprite, blocks=True)] + children)


def round_button(name, icon, x, y, anchor=(0.5, 0.5), d=120, color="#00000066", icon_color=TEXT, ring=True):
    children = [obj("Icon", [rect(0, 0, d * 0.5, d * 0.5, (0.5, 0.5)), quiet(image(icon, icon_color))])]
    if ring:
        children.insert(0, obj("Ring", [stretch(), quiet(image("Ring", "#FFFFFF40"))]))
    return obj(name, [rect(x, y, d, d, anchor),
                      image("Disc", color),
                      {"type": "Button", "colors": {"pressed": "#B0B0B0FF"}}], children)


def dim(name="Dim", color="#000000A6", blocks=True):
    c = image(None, color)
    if not blocks:
        quiet(c)
    return obj(name, [stretch(), c])


def crystal_counter(name, amount, x=0, y=0, anchor=(0.5, 0.5), w=240, h=96):
    return obj(name, [rect(x, y, w, h, anchor),
                      quiet(image("Pill", "#0000008C", sliced=True))], [
        obj("Icon", [rect(12, 0, 76, 76, (0, 0.5), (0, 0.5)), quiet(image("Crystal"))]),
        obj("Text", [rect(-26, 0, w - 110, h, (1, 0.5), (1, 0.5)),
                     text(amount, 44, "#FFFFFF", "MiddleRight", bold=True)]),
    ])


def animator(states, default, parameters=(), transitions=()):
    return {"type": "Animator", "controller": {
        "parameters": list(parameters),
        "layers": [{"name": "Base", "defaultState": default, "states": states,
                    "transitions": list(transitions)}]}}


def state(name, length, tracks=(), loop=False, behaviours=None):
    s = {"name": name, "length": length, "loop": loop, "tracks": list(tracks)}
    if behaviours:
        s["behaviours"] = behaviours
    return s


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def ref(path):
    return {"ref": path}


def window(name, components, children, parts=None, helpers=()):
    """The root of a window: it fills the UI root, and carries its view and its settings.
    `parts` are the view's own settings (its parts as references, its numbers);
    `helpers` are components the view uses, placed before it."""
    view = {"type": VIEW_KINDS.get(name, name)}
    view.update(parts or {})
    return obj(name, [stretch(), {"type": "CanvasGroup"}] + components +
               [view_settings(name)] + list(helpers) + [view], children, layer="UI")


def appearing(states, part="", default=None, pop=False, transitions=(), parameters=()):
    """An animator whose "Appear" and "Disappear" states the window's show animator
    plays when it is shown and hidden: a quick fade, and for cards a small pop.
    The other states are the window's own; the first of them is the resting pose."""
    appear = [track("", "alpha", [[0, 0], [0.2, 1]])]
    disappear = [track("", "alpha", [[0, 1], [0.18, 0]])]
    if pop:
        appear.append(track(part, "scale", [[0, 0.92, 0.92], [0.16, 1.02, 1.02], [0.24, 1, 1]]))
        disappear.append(track(part, "scale", [[0, 1, 1], [0.18, 0.94, 0.94]]))
    rest = states[0]["name"] if states else "Shown"
    own = list(states) if states else [state("Shown", 1, loop=True)]
    all_states = own + [state("Appear", 0.24, appear), state("Disappear", 0.18, disappear)]
    back = [{"from": "Appear", "to": default or rest, "exitTime": 1}]
    return [animator(all_states, default or rest, parameters, back + list(transitions)),
            {"type": "ShowAnimator", "showState": "Appear", "hideState": "Disappear"}]


# --- speech and choice bubbles -------------------------------------------------------

UNFOLD_HOOK = [{"type": "WaitForUnfoldMachineBeh"}]
DIRECTIONS = ["Up", "Left", "Right", "Down", "Middle"]


def bubble_controller(bubble, portrait, portrait_y, tail, left, right):
    """The bubble's state machine: one bool per side the speaker stands on, an
    unfold state that starts the typing when it ends, "instantInst" to open
    without the animation and "out" to close. `left` and `right` are the x of
    the portrait and of the tail on each side."""
    params = [{"name": d, "type": "bool"} for d in DIRECTIONS]
    params += [{"name": "instantInst", "type": "trigger"}, {"name": "out", "type": "trigger"}]
    unfold = [track(bubble, "scale", [[0, 0.86, 0.86], [0.18, 1.03, 1.03], [0.3, 1, 1]]),
              track(bubble, "alpha", [[0, 0], [0.12, 1]])]
    side = lambda x: [track(portrait, "position", [[0, x[0], portrait_y]]),
                      track(tail, "position", [[0, x[1], -6]])]
    states = [
        state("Idle", 1, loop=True),
        state("UnfoldLeft", 0.3, unfold + side(left), behaviours=UNFOLD_HOOK),
        state("UnfoldRight", 0.3, unfold + side(right), behaviours=UNFOLD_HOOK),
        state("InstantLeft", 0.02, side(left), behaviours=UNFOLD_HOOK),
        state("InstantRight", 0.02, side(right), behaviours=UNFOLD_HOOK),
        state("ShownLeft", 1, side(left), loop=True),
        state("ShownRight", 1, side(right), loop=True),
        state("Out", 0.3, [track(bubble, "scale", [[0, 1, 1], [0.3, 0.9, 0.9]]),
                           track(bubble, "alpha", [[0, 1], [0.3, 0]])]),
    ]
    transitions = []
    for d in DIRECTIONS:
        s = "Right" if d == "Right" else "Left"
        transitions.append({"from": "Idle", "to": "Instant" + s,
                            "conditions": [{"param": d, "is": True}, {"param": "instantInst"}]})
    for d in DIRECTIONS:
        s = "Right" if d == "Right" else "Left"
        transitions.append({"from": "Idle", "to": "Unfold" + s, "conditions": [{"param": d, "is": True}]})
    for s in ("Left", "Right"):
        transitions.append({"from": "Unfold" + s, "to": "Shown" + s, "exitTime": 1})
        transitions.append({"from": "Instant" + s, "to": "Shown" + s, "exitTime": 1})
    transitions.append({"from": "Any", "to": "Out", "conditions": [{"param": "out"}]})
    return animator(states, "Idle", params, transitions)


# The speaker's portrait: the stage avatar (560 x 900, its round frame centred
# 600 above its bottom, the ring's outer edge 256 from there) moved under
# "AvatarPlaceHolder", which stands in the round mask so that the figure shows
# inside the frame only: hair and shoulders end at the ring. The window's
# animation places "Portrait" by its centre.
PORTRAIT_MASK = (516, 516)
PORTRAIT_CENTRE = 600
PORTRAIT_EDGE = 1.5  # pixels over which the mask's edge fades


def portrait(x, y):
    return obj("Portrait", [rect(x, y, PORTRAIT_MASK[0], PORTRAIT_MASK[1], (0.5, 0), (0.5, 0.5)),
                            {"type": "EllipseMask2D", "softness": PORTRAIT_EDGE}], [
        obj("AvatarPlaceHolder", [rect(0, -PORTRAIT_CENTRE, 560, 900, (0.5, 0.5), (0.5, 0))]),
    ])


def name_plate(name="Alice"):
    # The plate's picture follows the speaker's sex (the UI resources' "female"
    # and "male" plates).
    return obj("NamePlate", [rect(44, 0, 270, 84, (0, 1), (0, 0.5)),
                             layout_element(ignoreLayout=True),
                             quiet(image("PlateFemale", sliced=True))], [
        obj("Name", [stretch(24, 24), text(name, 40, "#FFFFFF", bold=True)]),
    ])


def speech_bubble(name, phrase, y, tail_x, min_height=300, extra=None):
    children = [
        shadow(),
        face("#FFFFFF"),
        obj("Tail", [rect(tail_x, -6, 96, 120, (0.5, 1), (0.5, 0)), layout_element(ignoreLayout=True),
                     quiet(image("TailOutloud"))]),
        name_plate(),
        obj("Text", [flow(), text(phrase, 44, DARK_TEXT, "UpperLeft", lineSpacing=1.15)]),
    ] + (extra or [])
    plate = {"type": "PhraseAuthorName", "name": ref(name + "/NamePlate/Name"),
             "nameBack": ref(name + "/NamePlate"), "element": ref(name + "/NamePlate"),
             "verticalLayoutGroup": ref(name)}
    return obj(name, [rect(0, y, 1000, 0, (0.5, 0), (0.5, 0)),
                      vertical((64, 64, 76, 64), align="UpperLeft", childForceExpandHeight=False),
                      {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"},
                      layout_element(minHeight=min_height), plate], children)


# The components the speaking windows share beside their view: the portrait's
# emotion and the tail.
SPEAKER_HELPERS = [{"type": "AvatarChanger"}, {"type": "TailChanger", "tailImage": ref("Bubble/Tail")}]


# Where the portrait stands: its centre's height above the bubble (the dialog's
# bubble starts at 96 and is at least 300 high, the question's at 660 and 240),
# and the x of the portrait and of the tail for a speaker on the left and on the
# right. The tail points from the bubble's top into the frame; on the left it
# stands clear of the name plate.
DIALOG_PORTRAIT_Y = 760
QUESTION_PORTRAIT_Y = 1265
PORTRAIT_SIDES = ((-150, -40), (250, 250))


def dialog_view():
    bubble = speech_bubble("Bubble", "I never thought the last train would be this quiet… "
                           "Do you hear that? Someone is walking in the next carriage.", 96, -150, extra=[
        obj("Next", [rect(-44, 34, 44, 44, (1, 0), (0.5, 0.5)), layout_element(ignoreLayout=True),
                     quiet(image("IconDown", ROSE))]),
    ])
    parts = {"button": ref("Button"), "text": ref("Bubble/Text"), "name": ref("Bubble"),
             "avatarChanger": ref("."), "tailChanger": ref("."),
             "avatarPlaceHolder": ref("Portrait/AvatarPlaceHolder"), "anim": ref("."),
             "contentSizeFitter": ref("Bubble"),
             "invisibleColor": DARK_TEXT + "00", "targetColor": DARK_TEXT}
    return window("DialogView", [
        bubble_controller("Bubble", "Portrait", DIALOG_PORTRAIT_Y, "Bubble/Tail", *PORTRAIT_SIDES),
    ], [
        obj("Button", [stretch(), image(None, "#00000001"), {"type": "Button"}]),
        obj("Shade", [band(900), quiet(image("Gradient", "#000000B3"))]),
        portrait(PORTRAIT_SIDES[0][0], DIALOG_PORTRAIT_Y),
        bubble,
    ], parts, SPEAKER_HELPERS)


def answer(name, label, cost=None):
    premium = cost is not None
    children = [shadow(16, 10, "66"), face("#FFFFFF", "PremiumAnswer" if premium else "Rounded", blocks=True),
                obj("Text", [stretch(48, 200 if premium else 48),
                             text(label, 42, DARK_TEXT, "MiddleCenter" if not premium else "MiddleLeft")])]
    if premium:
        children.append(obj("Cost", [rect(-28, 0, 150, 84, (1, 0.5), (1, 0.5)),
                                     quiet(image("Pill", "#1E2230E6", sliced=True))], [
            obj("Icon", [rect(10, 0, 64, 64, (0, 0.5), (0, 0.5)), quiet(image("Crystal"))]),
            obj("Amount", [rect(-18, 0, 70, 84, (1, 0.5), (1, 0.5)), text(str(cost), 40, GOLD, "MiddleRight", bold=True)]),
        ]))
    return obj(name, [flow(), layout_element(preferredHeight=140), {"type": "Button"}], children)


def choice_container():
    question = speech_bubble("Bubble", "Who are you? And why are you following me?", 660, -150, 240)
    parts = {"text": ref("Bubble/Text"), "name": ref("Bubble"), "choicesContainer": ref("Choices"),
             "choiceBubbleTemplate": "UI/Choice/ChoiceBubble", "tailChanger": ref("."),
             "avatarPlaceHolder": ref("Portrait/AvatarPlaceHolder"), "avatarChanger": ref("."),
             "anim": ref("."), "vertLayoutGroup": ref("Bubble"),
             "invisibleColor": DARK_TEXT + "00", "targetColor": DARK_TEXT}
    return window("ChoiceBubblesContainer", [
        bubble_controller("Bubble", "Portrait", QUESTION_PORTRAIT_Y, "Bubble/Tail", *PORTRAIT_SIDES),
    ], [
        obj("Blocker", [stretch(), image(None, "#00000001")]),
        obj("Shade", [band(1300), quiet(image("Gradient", "#000000C0"))]),
        portrait(PORTRAIT_SIDES[0][0], QUESTION_PORTRAIT_Y),
        question,
        obj("Choices", [rect(0, 90, 920, 0, (0.5, 0), (0.5, 0)),
                        vertical(spacing=28, align="LowerCenter"),
                        {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
            answer("SampleAnswer1", "“I'm the conductor. Your ticket, please.”"),
            answer("SampleAnswer2", "Say nothing and walk away."),
            answer("SampleAnswer3", "“I know your secret, Alice.”", cost=15),
        ]),
    ], parts, SPEAKER_HELPERS)


def choice_bubble():
    """One answer, made by the choice window for each answer of a question: hidden
    until its turn comes, then it pops in. Its face turns to the premium one for a
    paid answer, and a free answer hides the cost badge and drops the text's
    margins (the view does both)."""
    a = answer("ChoiceBubble", "An answer", cost=15)
    a["components"][0] = rect(0, 0, 920, 140, (0.5, 0.5))
    a["components"].insert(1, {"type": "CanvasGroup", "alpha": 0})
    a["components"].append(animator([state("Appear", 0.3, [
        track("", "alpha", [[0, 0], [0.2, 1]]),
        track("", "scale", [[0, 0.92, 0.92], [0.2, 1.02, 1.02], [0.3, 1, 1]])])], "Appear"))
    a["components"].append({"type": "ChoiceBubble", "button": ref("."), "choiceText": ref("Text"),
                            "costVisualisation": ref("Cost"), "cost": ref("Cost/Amount"),
                            "animator": ref("."), "animationDelay": 0.3, "backGroundSprite": ref("Face")})
    face_image = a["children"][1]["components"][2]
    face_image["sprite"] = SPRITES + "Rounded"
    a["children"][2]["components"] = [stretch(48, 48),
                                      text("An answer", 42, DARK_TEXT, "MiddleCenter", margins=[0, 0, 170, 0])]
    a["layer"] = "UI"
    return a


def narration():
    """The narration panel. Its body spans the screen's width at the edge the node
    names (the view moves it to the top, the middle or the bottom and mirrors the
    background for the top), so the card inside keeps its distance from the edge
    through the background's insets and the layout's paddings."""
    card = [
        shadow(),
        face("#14121EE6"),
        obj("Frame", [stretch(10, 10, 10, 10), layout_element(ignoreLayout=True),
                      quiet(image("Outline", "#FFC94A40", sliced=True))]),
        obj("Ornament", [rect(0, 0, 120, 40, (0.5, 1), (0.5, 0.5)), quiet(image(None, "#14121E"))], [
            obj("Glint", [rect(0, 0, 44, 44, (0.5, 0.5)), quiet(image("Sparkle", GOLD))]),
        ]),
        obj("Next", [rect(-60, 50, 40, 40, (1, 0), (0.5, 0.5)), quiet(image("IconDown", GOLD))]),
    ]
    body = obj("Panel", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0],
                          "pivot": [0, 0], "size": [0, 0], "position": [0, 0]},
                         vertical((110, 110, 84, 214), align="UpperCenter"),
                         {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
        obj("Back", [stretch(), layout_element(ignoreLayout=True)], [
            obj("Card", [stretch(50, 50, 140, 0)], card),
        ]),
        obj("Text", [flow(), text("<i>The train rattled on through the night. Somewhere behind, "
                                  "a door slid open and closed again.</i>", 46, "#F3EBDD", "UpperCenter",
                                  lineSpacing=1.2)]),
    ])
    params = [{"name": "out", "type": "trigger"}]
    states = [
        state("Unfold", 0.3, [track("Panel", "alpha", [[0, 0], [0.25, 1]]),
                              track("Shade", "alpha", [[0, 0], [0.3, 1]])], behaviours=UNFOLD_HOOK),
        state("Shown", 1, loop=True),
        state("Out", 0.3, [track("Panel", "alpha", [[0, 1], [0.3, 0]]),
                           track("Shade", "alpha", [[0, 1], [0.3, 0]])]),
    ]
    transitions = [{"from": "Unfold", "to": "Shown", "exitTime": 1},
                   {"from": "Any", "to": "Out", "conditions": [{"param": "out"}]}]
    w = window("Narration", [animator(states, "Unfold", params, transitions)], [
        obj("Button", [stretch(), image(None, "#00000001"), {"type": "Button"}]),
        obj("Shade", [band(760), quiet(image("Gradient", "#000000A6"))]),
        body,
    ])
    for c in w["components"]:
        if c["type"] == "NarrationView":
            c.update({"body": {"ref": "Panel"}, "back": {"ref": "Panel/Back"},
                      "text": {"ref": "Panel/Text"}, "button": {"ref": "Button"},
                      "layout": {"ref": "Panel"}, "contentSizeFitter": {"ref": "Panel"},
                      "anim": {"ref": "."}, "shade": {"ref": "Shade"},
                      "nextMark": {"ref": "Panel/Back/Card/Next"},
                      "invisibleColor": "#F3EBDD00", "targetColor": "#F3EBDD",
                      # the main screen's top bar is 220 high: a panel at the top
                      # hangs below it
                      "topInset": 100})
    return w


# --- start-up windows ------------------------------------------------------------------

def logo(y, size=360):
    return obj("Logo", [rect(0, y, 700, size + 220, (0.5, 1))], [
        obj("Glow", [rect(0, -size / 2, size * 2.2, size * 2.2, (0.5, 1), (0.5, 0.5)), quiet(image("Glow", "#FF5C8A38"))]),
        obj("Emblem", [rect(0, 0, size, size, (0.5, 1)), quiet(image("Emblem"))]),
        obj("Wordmark", [rect(0, -size - 10, 700, 120, (0.5, 1)), text("HALCYRA", 104, "#FFFFFF", bold=True)]),
        obj("Tagline", [rect(0, -size - 120, 700, 60, (0.5, 1)), text(None, 40, "#C9B8E8", key="loading_screen_tagline", italic=True)]),
    ])


def loading_screen():
    states = [
        state("IN", 0.6, [track("", "alpha", [[0, 0], [0.4, 1]]),
                          track("Logo", "scale", [[0, 0.92, 0.92], [0.6, 1, 1]])]),
        state("Shown", 1, loop=True),
        state("OUT", 0.5, [track("", "alpha", [[0, 1], [0.5, 0]])]),
    ]
    parts = {"progress": ref("Progress/Fill"), "percent": ref("Progress/Percent"), "hint": ref("HintCard/Hint"),
             "hintGroup": ref("HintCard"), "logo": ref("Logo/Emblem"), "anim": ref("."), "failure": ref("Failure"),
             "progressGroup": ref("Progress")}
    # The hint sits on its card right of the card's bulb (the card's left border).
    hint_card = obj("HintCard", [rect(0, 160, 960, 270, (0.5, 0)), quiet(image("HintCard", sliced=True))], [
        obj("HintTitle", [rect(200, -30, 680, 56, (0, 1), (0, 1)),
                          text(None, 34, GOLD, "MiddleLeft", key="loading_screen_tip")]),
        obj("Hint", [stretch(left=200, right=64, bottom=30, top=92),
                     text(None, 36, "#ECE6F7", "UpperLeft", sample="loading_screen_hint_2", italic=True,
                          lineSpacing=1.15)]),
    ])
    return window("LoadingScreen", [animator(states, "Shown",
                                             transitions=[{"from": "IN", "to": "Shown", "exitTime": 1}])], [
        obj("Background", [stretch(), image(None, NIGHT)]),
        obj("Backdrop", [stretch(), quiet(image("LoadingBackdrop"))]),
        logo(-430),
        obj("Progress", [rect(0, 640, 240, 240, (0.5, 0))], [
            obj("Track", [stretch(), quiet(image("Ring", "#FFFFFF26"))]),
            obj("Fill", [stretch(), quiet(image("Ring", GOLD, imageType="Filled", fillMethod="Radial360",
                                                fillOrigin=2, fillAmount=0.64))]),
            obj("Percent", [stretch(), text("64%", 52, "#FFFFFF", bold=True)]),
            obj("Label", [rect(0, -40, 600, 60, (0.5, 0), (0.5, 1)),
                          text(None, 36, "#C9B8E8", key="loading_label")]),
        ]),
        hint_card,
        obj("Failure", [rect(0, 330, 900, 420, (0.5, 0))], [
            obj("Icon", [rect(0, 0, 150, 150, (0.5, 1)), quiet(image("Disc", "#FF6B6B33"))], [
                obj("Mark", [stretch(), text("!", 96, DANGER, bold=True)]),
            ]),
            obj("Title", [rect(0, -180, 900, 80, (0.5, 1)),
                          text(None, 52, "#FFFFFF", key="loading_screen_failed", bold=True)]),
            obj("Body", [rect(0, -270, 860, 140, (0.5, 1)),
                         text(None, 38, "#C8CEDB", "UpperCenter", key="loading_screen_failed_hint", lineSpacing=1.2)]),
        ], active=False),
    ], parts)


def document_panel(prefix, title_key, body_key):
    return obj(prefix + "Panel", [stretch(), image(None, INK)], [
        obj("Header", [band(200, edge="top"), image(None, PANEL)], [
            round_button("Back", "IconBack", 100, 0, (0, 0.5), 110, "#00000000", TEXT, ring=False),
            obj("Title", [stretch(220, 220), text(None, 56, "#FFFFFF", key=title_key, bold=True)]),
        ]),
        obj("Scroll", [stretch(60, 60, 80, 240), {"type": "ScrollRect", "horizontal": False,
                                                   "content": {"ref": prefix + "Panel/Scroll/Viewport/Content"},
                                                   "viewport": {"ref": prefix + "Panel/Scroll/Viewport"}}], [
            obj("Viewport", [stretch(), {"type": "RectMask2D"}, image(None, "#00000001")], [
                obj("Content", [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
                                 "pivot": [0.5, 1], "size": [0, 0], "position": [0, 0]},
                                vertical(spacing=30),
                                {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
                    obj("Text", [flow(), text(None, 38, "#C8CEDB", "UpperLeft", key=body_key, lineSpacing=1.25)]),
                ]),
            ]),
        ]),
    ])


def doc_row(name, title_key, link_key, y):
    return obj(name, [rect(0, y, 780, 160, (0.5, 1)), image("Rounded", PANEL_HI, sliced=True),
                      {"type": "Button"}], [
        obj("Title", [rect(40, 24, 610, 56, (0, 0.5), (0, 0.5)),
                      text(None, 31, "#FFFFFF", "MiddleLeft", key=title_key, bold=True)]),
        obj("Link", [rect(40, -30, 636, 44, (0, 0.5), (0, 0.5)),
                     text(None, 28, SKY, "MiddleLeft", key=link_key)]),
        round_button("Open", "IconShare", -52, 0, (1, 0.5), 88, "#FFFFFF14", SKY, ring=False),
    ])


def terms_screen():
    def slide(panel, start, end):
        return [track(panel, "position", [[0, start, 0], [0.35, end, 0]])]
    states = [state("Idle", 1, loop=True),
              state("TermsIn", 0.35, slide("TermsPanel", 1080, 0)),
              state("TermsOut", 0.35, slide("TermsPanel", 0, 1080)),
              state("PolicyIn", 0.35, slide("PolicyPanel", 1080, 0)),
              state("PolicyOut", 0.35, slide("PolicyPanel", 0, 1080))]
    tp = document_panel("Terms", "terms_of_use_title", "terms_of_use_label")
    pp = document_panel("Policy", "privacy_policy_title", "privacy_policy_label")
    for p in (tp, pp):
        p["components"][0] = dict(stretch(), position=[1080, 0])
    parts = {"button": ref("Card/Accept"),
             "termsOfUseLink": ref("Card/TermsRow/Link"), "privacyPolicyLink": ref("Card/PolicyRow/Link"),
             "termsOfUseButton": ref("Card/TermsRow/Open"), "privacyPolicyButton": ref("Card/PolicyRow/Open"),
             "termsIn": ref("Card/TermsRow"), "termsOut": ref("TermsPanel/Header/Back"),
             "policyIn": ref("Card/PolicyRow"), "policyOut": ref("PolicyPanel/Header/Back"),
             "anim": ref("."),
             "texts": [{"text": ref("TermsPanel/Scroll/Viewport/Content/Text")},
                       {"text": ref("PolicyPanel/Scroll/Viewport/Content/Text")},
                       {"text": ref("Card/Footer")}]}
    return window("TermsOfUseScreen", [animator(states, "Idle")], [
        # The loading screen's own backdrop: the terms come up over the start-up.
        obj("Background", [stretch(), image(None, NIGHT)]),
        obj("Backdrop", [stretch(), quiet(image("LoadingBackdrop"))]),
        obj("Emblem", [rect(0, -250, 220, 220, (0.5, 1)), quiet(image("Emblem"))]),
        card("Card", [rect(0, -500, 920, 1160, (0.5, 1))], [
            obj("Title", [rect(0, -60, 800, 90, (0.5, 1)), text(None, 60, "#FFFFFF", key="terms_title", bold=True)]),
            obj("Body", [rect(0, -170, 800, 270, (0.5, 1)),
                         text(None, 38, "#C8CEDB", "UpperCenter", key="terms_body", lineSpacing=1.2)]),
            doc_row("TermsRow", "terms_of_use_title", "terms_of_use_link", -480),
            doc_row("PolicyRow", "privacy_policy_title", "privacy_policy_link", -670),
            button("Accept", None, MINT, 780, 160, 0, 110, (0.5, 0), 50, DARK_TEXT, key="terms_accept"),
            obj("Footer", [rect(0, 40, 800, 50, (0.5, 0)),
                           text(None, 28, MUTED, key="terms_footer", rich=True)]),
        ]),
        tp, pp,
    ], parts)


def fade_screen():
    states = [state("IN", 1, [track("Image", "alpha", [[0, 0], [1, 1]])]),
              state("Shown", 1, loop=True),
              state("OUT", 1, [track("Image", "alpha", [[0, 1], [1, 0]])])]
    return window("FadeScreen", [animator(states, "Shown", transitions=[{"from": "IN", "to": "Shown", "exitTime": 1}])], [
        obj("Image", [stretch(), image(None, "#000000")]),
    ], {"anim": ref("."), "image": ref("Image")})


# --- the persistent layer and the home window ---------------------------------------------

def with_view(w, **fields):
    """The window `w` with its view's authored fields (the last component of its root)."""
    w["components"][-1].update(fields)
    return w


def click_sound(o, sound="sfx_click"):
    """The button object `o` with a click sound."""
    o["components"].append({"type": "ButtonClickSound", "sound": sound})
    return o


# The height of the main screen's top bar (home, sound, the crystal counter) over
# a scene and the customization screen: what a window shows at its top stands
# below it.
TOP_BAR = 220
MAIN_STATES = ["Start", "Scene", "SceneStatic", "Customization", "Credits", "ThankForPlay", "ThankForPlayStatic"]


def main_screen():
    shown = {  # which parts of the layer each state shows: home, sound, counters
        "Start": (False, True, True), "Scene": (True, True, True), "SceneStatic": (True, True, True),
        "Customization": (False, False, True), "Credits": (False, False, False),
        "ThankForPlay": (False, True, True), "ThankForPlayStatic": (False, True, True),
    }
    states = []
    for n in MAIN_STATES:
        home, sound, counters = shown[n]
        states.append(state(n, 0.25, [
            track("Bar/Buttons/Home", "active", [[0, home]]),
            track("Bar/Buttons/Sound", "active", [[0, sound]]),
            track("Bar/Panels", "active", [[0, counters]]),
        ]))
    sprites = {}
    for n in MAIN_STATES:
        sprites[n.lower() + "_true"] = SPRITES + "IconSound"
        sprites[n.lower() + "_false"] = SPRITES + "IconSoundOff"
    w = window("GuiInterface", [animator(states, "Start")], [
        obj("Bar", [band(TOP_BAR, edge="top"), {"type": "CanvasGroup"}], [
            obj("Shade", [stretch(bottom=-80), quiet(image("GradientUp", "#000000A0"))]),
            obj("Buttons", [rect(40, -10, 600, 120, (0, 0.5), (0, 0.5)), horizontal(spacing=24, align="MiddleLeft")], [
                click_sound(round_button("Home", "IconHome", 0, 0, ring=False)),
                click_sound(round_button("Sound", "IconSound", 0, 0, ring=False)),
            ]),
            # the counters are made here from the balance, one per resource
            obj("Panels", [rect(-40, -10, 600, 100, (1, 0.5), (1, 0.5)), horizontal(spacing=20, align="MiddleRight")]),
        ]),
    ])
    return with_view(w, resourceTemplates={"crystals": "UI/Start/ResourcePanel"},
                     panelContainer=ref("Bar/Panels"), animator=ref("."),
                     homeButton=ref("Bar/Buttons/Home"), soundButton=ref("Bar/Buttons/Sound"),
                     soundButtonIcon=ref("Bar/Buttons/Sound/Icon"), soundSprites=sprites)


def resource_panel():
    p = crystal_counter("ResourcePanel", "0")
    p["components"].append({"type": "ResourcePanel", "text": ref("Text")})
    p["layer"] = "UI"
    return p


def story_info_screen():
    confirm = obj("AreYouSure", [stretch()], [
        obj("Dim", [stretch(), image(None, "#000000B3"), {"type": "Button"}]),
        card("Card", [rect(0, 0, 900, 640, (0.5, 0.5))], [
            obj("Title", [rect(0, -70, 800, 80, (0.5, 1)), text(None, 60, "#FFFFFF", key="start_screen_restart_title", bold=True)]),
            obj("Body", [rect(0, -170, 780, 160, (0.5, 1)),
                         text(None, 40, "#C8CEDB", key="start_screen_restart", lineSpacing=1.2)]),
            button("Restart", None, ROSE, 370, 140, -200, 80, (0.5, 0), 44, key="start_screen_restart_yes"),
            button("Cancel", None, PANEL_HI, 370, 140, 200, 80, (0.5, 0), 44, key="start_screen_restart_no"),
        ]),
    ], active=False)
    # Name, description, genre and the cover are the story's own, filled by the window.
    w = window("StoryInfoScreen", appearing([state("Hide", 0.3), state("Open", 0.3)]), [
        obj("Icon", [stretch(), image("Cover")]),
        # The story's words and buttons stand on a scrim of night over the cover:
        # solid enough under the text, whatever the cover shows there, and fading
        # softly upwards so the faces above stay clear.
        obj("Scrim", [band(1060), quiet(image(None, "#0B0818D0"))]),
        obj("ScrimEdge", [band(260, 1060), quiet(image("Gradient", "#0B0818D0"))]),
        # Genre, name and description stack from the bottom up, so a longer name
        # (two lines in another language) lifts the genre rather than running
        # into the description.
        obj("Story", [rect(80, 540, 920, 0, (0, 0), (0, 0)), vertical(spacing=14, align="LowerLeft"),
                      {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
            obj("GenreRow", [flow(), layout_element(preferredHeight=84)], [
                obj("Genre", [rect(0, 0, 0, 68, (0, 0.5), (0, 0.5)), quiet(image("Pill", "#FF5C8A40", sliced=True)),
                              horizontal((34, 34, 0, 0), childControlWidth=True),
                              {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"}], [
                    obj("Text", [rect(0, 0, 0, 68, (0, 0.5), (0, 0.5)),
                                 text(None, 32, "#FFC2D4", sample="Romance", bold=True, wrap=False)]),
                ]),
            ]),
            obj("Name", [flow(), text(None, 84, "#FFFFFF", "LowerLeft", sample="story.last_train.name", bold=True,
                                      lineSpacing=1.0)]),
            obj("Desc", [flow(), text(None, 42, "#E4DFF0", "UpperLeft", sample="story.last_train.description",
                                      lineSpacing=1.2)]),
        ]),
        button("Play", "", ROSE, 920, 170, 0, 270, (0.5, 0), extra_children=[
            obj("FirstPlay", [stretch(), text(None, 56, "#FFFFFF", key="start_screen_start_story", bold=True)]),
            obj("ContinuePlay", [stretch(), text(None, 56, "#FFFFFF", key="srart_screen_continue_story", bold=True)], active=False),
            obj("PlayIcon", [rect(70, 0, 64, 64, (0, 0.5), (0, 0.5)), quiet(image("IconPlay"))]),
        ]),
        button("StartAgain", None, "#FFFFFF1F", 440, 130, -240, 100, (0.5, 0), 34, icon="IconReplay",
               flat=True, key="start_screen_start_again"),
        round_button("Settings", "IconGear", 120, 105, (0.5, 0), 120, "#FFFFFF1F", ring=False),
        round_button("Chat", "IconChat", 260, 105, (0.5, 0), 120, "#FFFFFF1F", ring=False),
        round_button("Social", "IconHeart", 400, 105, (0.5, 0), 120, "#FFFFFF1F", ring=False),
        confirm,
    ])
    for part in w["children"]:
        if part["name"] in ("Play", "StartAgain", "Settings", "Chat", "Social"):
            click_sound(part)
    w["components"].insert(-1, {"type": "OutsideClickDetector", "checkOnlyUI": True})
    return with_view(w, icon=ref("Icon"), playButton=ref("Play"), restartButton=ref("AreYouSure/Card/Restart"),
                     name=ref("Story/Name"), desc=ref("Story/Desc"), genre=ref("Story/GenreRow/Genre/Text"),
                     firstPlayLabel=ref("Play/FirstPlay"), continuePlayLabel=ref("Play/ContinuePlay"),
                     settingsButton=ref("Settings"), doyouwantstartagain=ref("StartAgain"),
                     dontWantToStart1=ref("AreYouSure/Dim"), dontWantToStart2=ref("AreYouSure/Card/Cancel"),
                     chat=ref("Chat"), social=ref("Social"), animator=ref("."), areYouSurePanel=ref("AreYouSure"))


# --- settings and the small windows -------------------------------------------------------

def switch(name, on, y):
    return obj(name, [rect(-60, y, 180, 96, (1, 1), (1, 0.5)),
                      {"type": "Slider", "value": 1 if on else 0, "wholeNumbers": True,
                       "fillRect": {"ref": f"Card/{name}/Fill"},
                       "handleRect": {"ref": f"Card/{name}/HandleArea/Handle"},
                       "targetGraphic": {"ref": f"Card/{name}/HandleArea/Handle"}}], [
        obj("Track", [stretch(), image("Pill", LINE, sliced=True)]),
        obj("Fill", [stretch(), quiet(image("Pill", MINT, sliced=True))]),
        obj("HandleArea", [stretch(48, 48)], [
            obj("Handle", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "size": [80, -16]},
                           {"type": "Image", "sprite": "Sprites/Circle", "color": "#FFFFFF"}]),
        ]),
    ])


def setting_row(name, key, icon, y):
    return [obj(name + "Icon", [rect(70, y, 72, 72, (0, 1), (0, 0.5)), quiet(image(icon, MUTED))]),
            obj(name + "Label", [rect(170, y, 400, 80, (0, 1), (0, 0.5)), text(None, 46, "#FFFFFF", "MiddleLeft", key=key)])]


def settings_screen():
    rows = []
    for i, (name, key, icon, on) in enumerate((("Music", "settings_music", "IconMusic", True),
                                               ("Sound", "settings_sound", "IconSound", True),
                                               ("Notifications", "settings_notifications", "IconBell", False))):
        y = -280 - i * 150
        rows += setting_row(name, key, icon, y)
        rows.append(switch(name + "Slider", on, y))
        if i < 2:
            rows.append(obj(name + "Line", [rect(0, y - 75, 780, 2, (0.5, 1)), quiet(image(None, LINE))]))
    parts = {"shelter": ref("Shelter"), "closeButton": ref("Card/Close"),
             "musicSlider": ref("Card/MusicSlider"), "soundSlider": ref("Card/SoundSlider"),
             "notificationsSlider": ref("Card/NotificationsSlider"),
             # the green of an "on" switch: its alpha is the switch's value
             "musicHandle": ref("Card/MusicSlider/Fill"),
             "soundHandle": ref("Card/SoundSlider/Fill")}
    return window("SettingsScreen", appearing([], "Card", pop=True), [
        obj("Shelter", [stretch(), image(None, "#000000A6"), {"type": "Button"}]),
        card("Card", [rect(0, 60, 900, 800, (0.5, 0.5))], [
            obj("Title", [rect(70, -60, 600, 100, (0, 1), (0, 1)), text(None, 64, "#FFFFFF", "MiddleLeft", key="settings_title", bold=True)]),
            round_button("Close", "IconClose", -50, -50, (1, 1), 110, PANEL_HI, TEXT, ring=False),
        ] + rows + [
            obj("Version", [rect(0, 50, 800, 50, (0.5, 0)), text(None, 30, MUTED, key="settings_version")]),
        ]),
    ], parts)


def text_message():
    """One pop-up line, copied into the message window for each message."""
    return obj("TextMessage", [rect(0, 0, 900, 120, (0.5, 0.5)), layout_element(preferredHeight=120),
                               {"type": "CanvasGroup", "blocksRaycasts": False},
                               {"type": "SingleTextMessage", "message": ref("Message"), "canvasGroup": ref(".")}], [
        shadow(14, 8, "60"),
        face("#39425CF5", "Pill"),
        obj("Accent", [rect(36, 0, 20, 20, (0, 0.5), (0, 0.5)), {"type": "Image", "sprite": "Sprites/Circle",
                                                                  "color": MINT, "raycastTarget": False}]),
        obj("Message", [stretch(80, 50), text(None, 40, "#FFFFFF", "MiddleLeft", sample="message_name_saved")]),
    ], layer="UI")


def picture_message():
    """A pop-up with a title, a line and a picture of the message table."""
    return obj("ImageMessage", [rect(0, 0, 900, 380, (0.5, 0.5)), layout_element(preferredHeight=380),
                                {"type": "CanvasGroup", "blocksRaycasts": False},
                                {"type": "ImageMessage", "message": ref("Message"), "title": ref("Title"),
                                 "image": ref("Image"), "canvasGroup": ref(".")}], [
        shadow(14, 8, "60"),
        face("#39425CF5"),
        obj("Frame", [stretch(8, 8, 8, 8), quiet(image("Outline", "#FFC94A55", sliced=True))]),
        obj("Title", [rect(0, -36, 800, 70, (0.5, 1)), text(None, 46, GOLD, sample="message_crystals_title", bold=True)]),
        obj("Message", [rect(0, -104, 800, 50, (0.5, 1)), text(None, 34, "#FFFFFF", sample="message_crystals_body")]),
        obj("Image", [rect(0, 36, 180, 180, (0.5, 0), (0.5, 0)), quiet(image("Crystal"))]),
    ], layer="UI")


def message_screen():
    parts = {"singleMessage": "UI/Message/TextMessage", "imageMessage": "UI/Message/ImageMessage",
             "container": ref("Container"), "maxTextMessages": 4, "maxImageMessages": 1,
             "timeShow": 3, "timeHide": 1}
    return window("MessageScreen", [], [
        obj("Container", [rect(0, -250, 900, 0, (0.5, 1)), vertical(spacing=20),
                          {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]),
    ], parts)


def tap_to_continue():
    # The pause screen: the story dimmed behind it, one prompt in the lower third
    # that breathes (the ring's dot fades, the pill never goes faint), over the
    # stage's art as legible as over a plain backdrop.
    states = [state("Pulse", 1.6, [track("Prompt/Ring/Dot", "alpha", [[0, 1], [0.8, 0.25], [1.6, 1]]),
                                   track("Prompt", "alpha", [[0, 1], [0.8, 0.85], [1.6, 1]])], loop=True)]
    return window("TapToContinueScreen", appearing(states), [
        obj("Dim", [stretch(), image(None, INK + "A6")]),
        # The pill grows with its label: the prompt's text may be longer in another
        # language or given by the code that shows it.
        obj("Prompt", [rect(0, 300, 640, 128, (0.5, 0)), {"type": "CanvasGroup"},
                       quiet(image("Pill", INK + "E6", sliced=True)),
                       horizontal((44, 56, 0, 0), spacing=26, childControlWidth=True),
                       {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"}], [
            obj("Ring", [rect(0, 0, 76, 76, (0, 0.5), (0, 0.5)), layout_element(preferredWidth=76),
                         quiet(image("Ring", ROSE))], [
                obj("Dot", [rect(0, 0, 32, 32, (0.5, 0.5)), {"type": "CanvasGroup"},
                            quiet(image("Disc", ROSE))]),
            ]),
            obj("Label", [rect(0, 0, 0, 128, (0, 0.5), (0, 0.5)),
                          text(None, 44, TEXT, "MiddleLeft", sample="tap_to_continue", bold=True, wrap=False)]),
        ]),
    ], {"label": ref("Prompt/Label")})


def name_window():
    return window("NameWindow", appearing([], "Card", pop=True), [
        obj("Dim", [stretch(), image(None, "#000000B3")]),
        card("Card", [rect(0, -380, 920, 800, (0.5, 1))], [
            obj("Badge", [rect(0, 0, 170, 170, (0.5, 1), (0.5, 0.5)), quiet(image("Disc", ROSE))], [
                obj("Icon", [rect(0, 0, 84, 84, (0.5, 0.5)), quiet(image("IconPencil"))]),
            ]),
            obj("Title", [rect(0, -130, 820, 90, (0.5, 1)), text(None, 62, "#FFFFFF", key="name_window_title", bold=True)]),
            obj("Body", [rect(0, -230, 780, 60, (0.5, 1)),
                         text(None, 40, "#C8CEDB", key="name_window_body")]),
            obj("InputField", [rect(0, -340, 780, 140, (0.5, 1)), image("Rounded", "#F4F1FA", sliced=True),
                               {"type": "InputField", "characterLimit": 16,
                                "textComponent": {"ref": "Card/InputField/Text"},
                                "placeholder": {"ref": "Card/InputField/Placeholder"}},
                               {"type": "EventTrigger"}], [
                obj("Placeholder", [stretch(48, 48), text(None, 46, "#9A94AC", "MiddleLeft", key="name_window_placeholder")]),
                obj("Text", [stretch(48, 48), text("", 46, DARK_TEXT, "MiddleLeft", rich=False)]),
            ]),
            obj("ShortNameMessage", [rect(0, -500, 780, 60, (0.5, 1))], [
                obj("Text", [stretch(), text(None, 38, DANGER, key="name_window_short", bold=True)]),
            ], active=False),
            button("Confirm", None, ROSE, 780, 150, 0, 60, (0.5, 0), 50, key="name_window_confirm"),
        ]),
    ], {"inputField": ref("Card/InputField"), "shortNameMessage": ref("Card/ShortNameMessage"),
        "confirm": ref("Card/Confirm"), "time": 2})


def thank_for_play():
    credit_rows = []
    for i in range(1, 7):
        credit_rows.append(obj(f"Credits{i}", [flow(), layout_element(preferredHeight=130), {"type": "Button"},
                                               image("Rounded", PANEL_HI, sliced=True)], [
            obj("Role", [rect(48, 22, 600, 50, (0, 0.5), (0, 0.5)), text(None, 30, GOLD, "MiddleLeft", key=f"credits_role_{i}", bold=True)]),
            obj("Link", [rect(48, -26, 780, 56, (0, 0.5), (0, 0.5)), text(None, 42, "#FFFFFF", "MiddleLeft", key=f"credits_name_{i}")]),
        ]))
    creds = obj("CredsScreen", [stretch()], [
        obj("Title", [rect(0, -300, 900, 100, (0.5, 1)), text(None, 72, "#FFFFFF", key="final_screen_credits", bold=True)]),
        obj("List", [rect(0, -440, 880, 0, (0.5, 1)), vertical(spacing=18),
                     {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], credit_rows),
        click_sound(button("BackCred", None, PANEL_HI, 520, 140, 0, 150, (0.5, 0), 46, icon="IconBack", key="final_screen_back")),
    ], active=False)
    bounty = obj("BountyScreen", [rect(0, 650, 880, 380, (0.5, 0)),
                                  animator([state("ShowBonus", 0.4, [track("", "scale", [[0, 0.8, 0.8], [0.25, 1.04, 1.04], [0.4, 1, 1]])]),
                                            state("HideBonus", 0.3, [track("", "scale", [[0, 1, 1], [0.3, 0, 0]])])], "ShowBonus")], [
        shadow(),
        face("#2A2346", blocks=True),
        obj("Frame", [stretch(), quiet(image("Outline", "#FFC94A80", sliced=True))]),
        obj("Title", [rect(0, -30, 800, 60, (0.5, 1)), text(None, 40, "#D7D2E6", key="final_screen_bonus_gift")]),
        obj("Crystal", [rect(-110, 20, 130, 130, (0.5, 0.5)), quiet(image("Crystal"))]),
        obj("BountySize", [rect(95, 20, 260, 110, (0.5, 0.5)), text("x 10", 72, GOLD, "MiddleLeft", bold=True)]),
        click_sound(button("GetBounty", None, MINT, 360, 100, 0, 36, (0.5, 0), 44, DARK_TEXT, key="final_screen_bonus_key")),
    ])
    main = obj("MainScreen", [stretch()], [
        obj("Logo", [rect(0, -280, 240, 240, (0.5, 1)), quiet(image("Emblem"))]),
        # The title (one line or two, by language) and the subtitle stack as one
        # block, centred between the logo and the bounty.
        obj("Heading", [rect(0, -700, 960, 0, (0.5, 1), (0.5, 0.5)), vertical(spacing=18, align="MiddleCenter"),
                        {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}], [
            obj("Title", [flow(), text(None, 84, "#FFFFFF", key="final_screen_thank", bold=True, lineSpacing=1.05)]),
            obj("Subtitle", [flow(), text(None, 40, "#D7D2E6", key="final_screen_key", lineSpacing=1.2)]),
        ]),
        bounty,
        click_sound(button("Replay", None, ROSE, 880, 160, 0, 450, (0.5, 0), 52, icon="IconReplay", key="final_screen_play_again")),
        click_sound(button("Cred", None, "#FFFFFF1F", 420, 130, -230, 260, (0.5, 0), 44, key="final_screen_credits")),
        click_sound(button("Social", None, "#FFFFFF1F", 420, 130, 230, 260, (0.5, 0), 44, icon="IconHeart", key="final_screen_follow")),
    ])
    w = window("ThankForPlayScreen", appearing([]), [
        obj("Background", [stretch(), image(None, NIGHT)]),
        obj("Sky", [band(1200, edge="top"), quiet(image("GradientUp", "#4A2E6E"))]),
        obj("Glow", [rect(0, -400, 900, 900, (0.5, 1), (0.5, 0.5)), quiet(image("Glow", "#FFC94A30"))]),
        obj("Confetti", [stretch()], [
            obj(f"Star{i}", [rect(x, y, s, s, (0.5, 1), (0.5, 0.5)),
                             quiet(image("Sparkle", c))])
            for i, (x, y, s, c) in enumerate(((-400, -240, 70, "#FFC94ACC"), (380, -330, 56, "#FF5C8ACC"),
                                               (-330, -520, 40, "#FFFFFF99"), (420, -620, 44, "#FFC94A99"),
                                               (-440, -760, 34, "#FF5C8A99")))
        ]),
        main,
        creds,
    ])
    credits = [{"label": ref(f"CredsScreen/List/Credits{i}/Link"), "button": ref(f"CredsScreen/List/Credits{i}")}
               for i in range(1, 7)]
    return with_view(w, socialButton=ref("MainScreen/Social"), replayButton=ref("MainScreen/Replay"),
                     getBountyButton=ref("MainScreen/BountyScreen/GetBounty"), credButton=ref("MainScreen/Cred"),
                     backCred=ref("CredsScreen/BackCred"), bountySize=ref("MainScreen/BountyScreen/BountySize"),
                     bountyScreen=ref("MainScreen/BountyScreen"), credits=credits, mainScreen=ref("MainScreen"),
                     credsScreen=ref("CredsScreen"), logo=ref("MainScreen/Logo"))


# The kinds of the customization screen's item templates, by template name.
CUSTOMIZATION_ITEMS = {
    "CustomizationBodyColor": "CustomizationBodyColor",
    "CustomizationHair": "CustomizationHair",
    "CustomizationHairColor": "CustomizationHair",
    "CustomizationEye": "CustomizationEye",
    "CustomizationClothes": "CustomizationClothes",
    "CustomizationFrames": "CustomizationFrames",
}
ITEM_SIZE = 260


def customization_item(name):
    """One item of the look carousel. Its "Transformation" state is held at the item's
    place across the carousel: full size and opaque at the centre, small and faded
    towards the ends, gone at the very ends (where items wait to come round)."""
    kind = CUSTOMIZATION_ITEMS[name]
    half = ITEM_SIZE // 2
    transformation = state("Transformation", 1, [
        track("", "scale", [[0, 0.45, 0.45], [0.25, 0.7, 0.7], [0.5, 1, 1], [0.75, 0.7, 0.7], [1, 0.45, 0.45]]),
        track("", "alpha", [[0, 0], [0.08, 0.25], [0.3, 0.75], [0.5, 1], [0.7, 0.75], [0.92, 0.25], [1, 0]]),
    ])
    swatch = name == "CustomizationBodyColor"
    children = [
        obj("Halo", [rect(0, 0, ITEM_SIZE + 80, ITEM_SIZE + 80, (0.5, 0.5)), quiet(image("Glow", "#FF5C8A40"))]),
        obj("Background", [rect(0, 0, ITEM_SIZE, ITEM_SIZE, (0.5, 0.5)), image("Disc", "#2E3546")]),
        obj("Rim", [rect(0, 0, ITEM_SIZE, ITEM_SIZE, (0.5, 0.5)), quiet(image("Ring", "#FFFFFF30"))]),
        obj("Icon", [rect(0, 0, 200, 200, (0.5, 0.5)), quiet(image(None, "#FFFFFF"))]),
        obj("Selected", [rect(0, 0, ITEM_SIZE + 28, ITEM_SIZE + 28, (0.5, 0.5)), quiet(image("Ring", ROSE))]),
        obj("PriceTag", [rect(0, -half + 6, 150, 62, (0.5, 0.5)), quiet(image("Pill", "#1E2230F0", sliced=True))], [
            obj("Icon", [rect(8, 0, 50, 50, (0, 0.5), (0, 0.5)), quiet(image("Crystal"))]),
            obj("Price", [rect(-16, 0, 80, 62, (1, 0.5), (1, 0.5)), text("20", 36, GOLD, "MiddleRight", bold=True)]),
        ]),
    ]
    if swatch:
        # Skin tones read best as a plain disc filling the item.
        children[3] = obj("Icon", [rect(0, 0, 200, 200, (0.5, 0.5)), quiet(image(None, "#FFFFFF"))])
    item = obj(name, [rect(0, 0, ITEM_SIZE, ITEM_SIZE, (0, 0.5), (0.5, 0.5)), {"type": "CanvasGroup"},
                      animator([transformation], "Transformation"),
                      {"type": "Toggle", "isOn": False, "graphic": ref("Selected"),
                       "targetGraphic": ref("Background")},
                      {"type": kind, "toggle": ref("."), "background": ref("Background"), "animator": ref("."),
                       # slower towards the ends, so the centre item leads
                       "animationCurve": [[0, 0.8], [0.5, 1], [1, 0.8]],
                       "priceTag": ref("PriceTag"), "price": ref("PriceTag/Price"), "icon": ref("Icon")}],
               children, layer="UI")
    return item


def customization_screen():
    templates = {"bodyColorTemplate": "CustomizationBodyColor", "hairTemplate": "CustomizationHair",
                 "hairColorTemplate": "CustomizationHairColor", "eyeTemplate": "CustomizationEye",
                 "clothesTemplate": "CustomizationClothes", "frameTemplate": "CustomizationFrames"}
    carousel = obj("Carousel", [rect(0, 360, 1080, 380, (0.5, 0)), image(None, "#00000001"),
                                {"type": "RectMask2D"}, {"type": "ToggleGroup", "allowSwitchOff": False},
                                {"type": "CustomizationCarousel", "container": ref("Carousel/Container"),
                                 "stepX": 330, "swapPadding": 50, "finalizingSpeed": 220,
                                 "finalizingPrecision": 0.001, "swipeBounds": 0.4,
                                 "moveDeceleration": 0.125, "moveDecelerationBorder": 0.5,
                                 "sound": "sfx_page_turn"}], [
        obj("Container", [stretch()]),
    ])
    w = window("CustomizationScreen", appearing([]), [
        obj("Background", [stretch(), image(None, NIGHT)]),
        obj("Sky", [band(1300, edge="top"), quiet(image("GradientUp", "#4A2E6E"))]),
        obj("Pedestal", [rect(0, 600, 860, 260, (0.5, 0), (0.5, 0.5)), quiet(image("Glow", "#FF5C8A55"))]),
        # the heroine from the hem of her jacket to the top of her frame, below the
        # title and its hint
        obj("AvatarPlaceHolder", [rect(0, 600, 560, 900, (0.5, 0), (0.5, 0), scale=[0.72, 0.72])]),
        # the title and its hint below the top bar (220 high: its buttons and
        # the crystal counter)
        obj("ModeLabel", [rect(0, -TOP_BAR - 16, 960, 100, (0.5, 1)),
                          text(None, 64, "#FFFFFF", sample="customization_hint_1", bold=True)]),
        obj("ModeHint", [rect(0, -TOP_BAR - 116, 960, 60, (0.5, 1)), text(None, 36, "#C9B8E8", key="customization_swipe_hint")]),
        obj("Strip", [rect(0, 400, 1080, 300, (0.5, 0)), quiet(image("Gradient", "#FFFFFF0D"))]),
        carousel,
        obj("ArrowLeft", [rect(24, 550, 64, 64, (0, 0), (0, 0.5)), quiet(image("IconChevron", "#FFFFFF90"))]),
        obj("ArrowRight", [rect(-24, 550, 64, 64, (1, 0), (1, 0.5)), quiet(image("IconChevronRight", "#FFFFFF90"))]),
        click_sound(button("Accept", "", ROSE, 600, 160, 0, 150, (0.5, 0), extra_children=[
            obj("ChooseLabel", [stretch(), text(None, 54, "#FFFFFF", key="button_choose", bold=True)]),
        ])),
        click_sound(round_button("Back", "IconBack", -430, 160, (0.5, 0), 140, "#FFFFFF1F", ring=False)),
    ])
    parts = {k: "UI/Customization/" + v for k, v in templates.items()}
    return with_view(w, acceptButton=ref("Accept"), backButton=ref("Back"), skinGroup=ref("Carousel"),
                     carousel=ref("Carousel"), currentModeLabel=ref("ModeLabel"),
                     chooseButtonLabel=ref("Accept/ChooseLabel"), avatarPlaceHolder=ref("AvatarPlaceHolder"),
                     **parts)


WINDOWS = {
    "Loading/LoadingScreen": loading_screen,
    "Loading/TermsOfUseScreen": terms_screen,
    "Start/GuiInterface": main_screen,
    "Start/ResourcePanel": resource_panel,
    "Start/StoryInfoScreen": story_info_screen,
    "Settings/SettingsScreen": settings_screen,
    "Customization/CustomizationScreen": customization_screen,
    **{"Customization/" + name: (lambda name=name: customization_item(name)) for name in CUSTOMIZATION_ITEMS},
    "Fade/FadeScreen": fade_screen,
    "Message/MessageScreen": message_screen,
    "Narration/Narration": narration,
    "Choice/ChoiceBubblesContainer": choice_container,
    "Choice/ChoiceBubble": choice_bubble,
    "ThankForPlay/ThankForPlayScreen": thank_for_play,
    "TapToContinue/TapToContinueScreen": tap_to_continue,
    "Speech/DialogView": dialog_view,
    "Name/NameWindow": name_window,
    "Message/TextMessage": text_message,
    "Message/ImageMessage": picture_message,
}


def main():
    # Names given on the command line ("Loading/LoadingScreen") write only those.
    wanted = sys.argv[1:]
    unknown = [w for w in wanted if w not in WINDOWS]
    if unknown:
        raise SystemExit("make_windows: no window " + ", ".join(unknown) + "; known: " + ", ".join(WINDOWS))
    for path, make in WINDOWS.items():
        if wanted and path not in wanted:
            continue
        out = os.path.join(DATA, "UI", path + ".json")
        os.makedirs(os.path.dirname(out), exist_ok=True)
        with open(out, "w", encoding="utf-8") as f:
            json.dump(make(), f, ensure_ascii=False, indent=1)
            f.write("\n")
        print("written", os.path.normpath(out))


if __name__ == "__main__":
    main()
