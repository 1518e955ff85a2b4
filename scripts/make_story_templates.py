#!/usr/bin/env python3
"""Writes the templates that put the art of "The Last Train" together: one stage
scene per story scene (data/Stages/Stage_<Name>.json) and, per character, the
stage character (data/Characters/<Name>.json) and the avatar shown beside the
speech and choice bubbles (data/Characters/<Name>Avatar.json).

Run from the repository root: python3 scripts/make_story_templates.py
The pictures come from scripts/make_story_art.py. Stage coordinates have their
origin in the middle of the 1080 x 1920 reference screen, y upwards.

A character's parts are child objects named by part, and the pictures of one
look item are children named by the item's skin id (body_light, eyes_green,
...), so the code that applies a look activates the children of the chosen
skins. Every picture of a character covers the same 560 x 900 canvas, so the
parts stack at one place.
"""
import json
import os
import re

DATA = os.path.join(os.path.dirname(__file__), "..", "data")
CHAR_SPRITES = "Sprites/Characters/"
STAGE_SPRITES = "Sprites/Stages/"

W, H = 560, 900  # the canvas of every character picture

EMOTIONS = ["Neutral", "Angry", "Smile", "Wonder", "Fear", "Dumps", "Depressed", "EvilSmile", "EvilJoy"]
# The skins of the heroine's look items (the catalogue's "skin" values); the
# pictures of each are drawn by scripts/make_story_art.py.
SKINS = ["body_light", "body_tan", "body_dark", "body_deep"]
EYES = ["eyes_green", "eyes_blue", "eyes_brown", "eyes_hazel", "eyes_violet"]
HAIRS = ["hair_bob", "hair_long", "hair_curly", "hair_ponytail", "hair_buns"]
HAIR_COLOURS = ["haircolor_brown", "haircolor_black", "haircolor_red", "haircolor_blonde", "haircolor_pink"]
CIRCLES = ["circle_plain", "circle_stars", "circle_hearts"]
FRAMES = ["frame_plain", "frame_gold", "frame_flowers"]

# The stage's animation states of a mouth or eyes expression: the story's own
# names first, then one per emotion of the dialogs.
MOUTH_STATES = {"Calm": "Neutral", "Grin": "Smile"}
EYES_STATES = {"Calm": "Neutral", "Wide": "Wonder"}

POSITIONS = ["First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Nineth", "Tenth",
             "Eleventh", "Twelfth"]


def obj(name, components=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def place(x=0.0, y=0.0, scale=None):
    r = {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "size": [0, 0], "position": [x, y]}
    if scale is not None:
        r["scale"] = [scale, scale]
    return r


def fill():
    """A UI rectangle covering its parent: every avatar picture covers the avatar."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
            "size": [0, 0], "position": [0, 0]}


def sprite(path, order=0, **extra):
    s = {"type": "SpriteRenderer", "sprite": path, "sortingOrder": order}
    s.update(extra)
    return s


def image(path, **extra):
    i = {"type": "Image", "sprite": path, "raycastTarget": False}
    i.update(extra)
    return i


def ref(p):
    return {"ref": p}


def write(rel, template):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = json.dumps(template, indent=1, ensure_ascii=False)
    # Lists of plain values (positions, keys of a track) on one line each.
    text = re.sub(r"\[\s+([^\[\]{}\"]*?)\s+\]", lambda m: "[" + ", ".join(v.strip() for v in m.group(1).split(",")) + "]", text)
    with open(path, "w") as f:
        f.write(text + "\n")


# --- characters ----------------------------------------------------------------------

# `frames`: the pictures of a moving arm, shown in turn by the pose `moves` and
# (the first, or none) by every other pose.
CAST = {
    "Heroine": dict(customizable=True),
    "Mia": dict(customizable=False),
    "Conductor": dict(customizable=False, frames=["ArmWave1", "ArmWave2"], moves="Wave", rest=None),
    "Busker": dict(customizable=False, frames=["Strum1", "Strum2"], moves="Play", rest="Strum1"),
}


def skin_children(name, folder, base, stage, default="body_light"):
    """One child per body colour for a part drawn on skin (heroine), or the one picture."""
    if not CAST[name]["customizable"]:
        return [], base
    kids = []
    for s in SKINS:
        path = "%s%s/%s-%s" % (CHAR_SPRITES, name, base, s)
        kids.append(obj(s, [place() if stage else fill(), sprite(path) if stage else image(path)], active=(s == default)))
    return kids, None


def part(name, part_name, pictures, stage, active=True):
    """A part object; `pictures` is either a list of (child name, path, active) or a path."""
    layout = place() if stage else fill()
    if isinstance(pictures, str):
        return obj(part_name, [layout, sprite(pictures) if stage else image(pictures)], active=active)
    kids = [obj(n, [place() if stage else fill(), sprite(p) if stage else image(p)], active=a) for n, p, a in pictures]
    return obj(part_name, [layout], kids, active=active)


def skinned(name, rel, stage):
    """The pictures of a part drawn on skin: one per body colour for the heroine."""
    if CAST[name]["customizable"]:
        return [(s, "%s%s/%s-%s" % (CHAR_SPRITES, name, rel, s), s == "body_light") for s in SKINS]
    return "%s%s/%s" % (CHAR_SPRITES, name, rel)


def face_parts(name, stage):
    """Brows and lids, mouth, blink and speech of every emotion."""
    brows = [part(name, e, skinned(name, "Brows/" + e, stage), stage, active=(e == "Neutral")) for e in EMOTIONS]
    mouths = [part(name, e, skinned(name, "Mouth/" + e, stage), stage, active=(e == "Neutral")) for e in EMOTIONS]
    return brows, mouths


def body_part(name, stage):
    if CAST[name]["customizable"]:
        return part(name, "Body", [(s, "%sHeroine/Body/%s" % (CHAR_SPRITES, s), s == "body_light") for s in SKINS], stage)
    return part(name, "Body", "%s%s/Body" % (CHAR_SPRITES, name), stage)


def eyes_part(name, stage):
    if CAST[name]["customizable"]:
        return part(name, "Eyes", [(e, "%sHeroine/Eyes/%s" % (CHAR_SPRITES, e), e == "eyes_green") for e in EYES], stage)
    return part(name, "Eyes", "%s%s/Eyes" % (CHAR_SPRITES, name), stage)


def hair_path(name, hair="hair_bob", colour="haircolor_brown"):
    if CAST[name]["customizable"]:
        return "%sHeroine/Hair/%s-%s" % (CHAR_SPRITES, hair, colour)
    return "%s%s/Hair" % (CHAR_SPRITES, name)


def look_settings(name, stage):
    """Where each look item's pictures are: the combiner's editor data."""
    if not CAST[name]["customizable"]:
        return None
    prefix = "Figure/" if stage else ""
    body = {}
    for s in SKINS:
        parts = [ref(prefix + "Body/" + s)]
        for e in EMOTIONS:
            parts.append(ref(prefix + ("EyesEmotion/" if stage else "Emotions/%s/Brows/" % e) + (e + "/" if stage else "") + s))
            parts.append(ref(prefix + ("MouthEmotion/" if stage else "Emotions/%s/Mouth/" % e) + (e + "/" if stage else "") + s))
        if stage:
            parts.append(ref(prefix + "Lids/" + s))
            parts.append(ref(prefix + "Mouth/" + s))
        body[s] = parts
    settings = {
        "type": "AvatarCombiner",
        "bodyColors": body,
        "eyes": {e: ref(prefix + "Eyes/" + e) for e in EYES},
        "hair": ref(prefix + "Hair"),
        "hairs": {h: {c: hair_path(name, h, c) for c in HAIR_COLOURS} for h in HAIRS},
    }
    if not stage:
        settings.update({
            "fillType": ref("Fill"), "topFrame": ref("FrameTop"), "botFrame": ref("FrameBottom"),
            "emotionCircles": {c: CHAR_SPRITES + "Avatar/" + c for c in CIRCLES},
            "topFrames": {f: CHAR_SPRITES + "Avatar/" + f + "_top" for f in FRAMES},
            "bottomFrames": {f: CHAR_SPRITES + "Avatar/" + f + "_bottom" for f in FRAMES},
        })
    return settings


# The story's look group that each portrait wears the player's look of; the
# others keep their own look.
LOOK_GROUPS = {"Heroine": "heroine"}


def avatar(name):
    brows, mouths = face_parts(name, stage=False)
    emotions = []
    for b, m in zip(brows, mouths):
        e = b["name"]
        b["name"], m["name"] = "Brows", "Mouth"
        b.pop("active", None)
        m.pop("active", None)
        emotions.append(obj(e, [fill()], [b, m], active=(e == "Neutral")))
    components = [
        {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [W, H],
         "position": [0, 0]},
        {"type": "CanvasGroup", "blocksRaycasts": False},
        {"type": "Avatar", "customizableGroup": LOOK_GROUPS.get(name, "main_character"),
         "emotions": {e: ref("Emotions/" + e) for e in EMOTIONS}, "avatarBgColor": ref("Fill")},
    ]
    combiner = look_settings(name, stage=False)
    if combiner:
        components.append(combiner)
    children = [
        obj("Fill", [fill(), image(CHAR_SPRITES + "Avatar/circle_plain", color="#F3C6D8")]),
        # The frame draws whole past a round mask that ends the figure at its ring
        # (the speaking windows' portrait): its ornaments stand out of the circle.
        obj("FrameTop", [fill(), image(CHAR_SPRITES + "Avatar/frame_plain_top", maskable=False)]),
        body_part(name, False),
    ]
    if CAST[name].get("rest"):
        # the arm at rest, as the stage figure holds it
        children.append(obj("Arm", [fill(), image("%s%s/%s" % (CHAR_SPRITES, name, CAST[name]["rest"]))]))
    children += [
        eyes_part(name, False),
        obj("Emotions", [fill()], emotions),
        obj("Hair", [fill(), image(hair_path(name))]),
        obj("FrameBottom", [fill(), image(CHAR_SPRITES + "Avatar/frame_plain_bottom", maskable=False)]),
    ]
    return obj(name + "Avatar", components, children, layer="UI")


def toggles(group, names, on):
    """An "active" track per child of `group`: only `on` shown."""
    return [{"path": group + "/" + n, "property": "active", "keys": [[0, n == on]]} for n in names]


def character_controller(name):
    """The six animation parts of a stage character, one layer each."""
    cast = CAST[name]

    def state(n, length=1.0, loop=True, tracks=()):
        return {"name": n, "length": length, "loop": loop, "tracks": list(tracks)}

    lids = [state("Empty", tracks=[{"path": "Figure/Lids", "property": "active", "keys": [[0, False]]}]),
            state("Blink", 4.2, tracks=[{"path": "Figure/Lids", "property": "active",
                                          "keys": [[0, False], [3.9, True], [4.05, False]]}])]
    eyes = [state("Empty", tracks=[{"path": "Figure/Eyes", "property": "position", "keys": [[0, 0, 0]]}]),
            state("Look", 7, tracks=[{"path": "Figure/Eyes", "property": "position",
                                      "keys": [[0, 0, 0], [2.2, 0, 0], [2.4, 2, 0], [4.2, 2, 0], [4.4, -2, 0],
                                               [6.2, -2, 0], [6.4, 0, 0]]}])]
    mouth = [state("Empty", tracks=[{"path": "Figure/Mouth", "property": "active", "keys": [[0, False]]}]),
             state("Talk", 0.36, tracks=[{"path": "Figure/Mouth", "property": "active",
                                          "keys": [[0, True], [0.18, False]]}])]
    figure_y = H / 2
    frames = cast.get("frames", [])
    stand_arm = toggles("Figure", frames, cast.get("rest") or "")
    moving_arm = []
    if frames:
        first, second = ("Figure/" + f for f in frames)
        moving_arm = [{"path": first, "property": "active", "keys": [[0, True], [0.3, False], [0.6, True]]},
                      {"path": second, "property": "active", "keys": [[0, False], [0.3, True], [0.6, False]]}]
    wave_arm = moving_arm if cast.get("moves") == "Wave" else stand_arm
    pose = [
        state("Empty", tracks=[{"path": "Figure", "property": "position", "keys": [[0, 0, figure_y]]}] + stand_arm),
        state("Stand", 4, tracks=[{"path": "Figure", "property": "position",
                                   "keys": [[0, 0, figure_y], [2, 0, figure_y + 4], [4, 0, figure_y]]}] + stand_arm),
        state("Sit", 4, tracks=[{"path": "Figure", "property": "position",
                                 "keys": [[0, 0, figure_y - 170], [2, 0, figure_y - 167], [4, 0, figure_y - 170]]}] + stand_arm),
        state("Wave", 0.6, tracks=[{"path": "Figure", "property": "position",
                                    "keys": [[0, 0, figure_y], [0.3, 0, figure_y + 8], [0.6, 0, figure_y]]}] + wave_arm),
    ]
    if cast.get("moves") == "Play":
        # the strum: the arm between its two pictures, the body swaying with the beat
        pose.append(state("Play", 0.6, tracks=[{"path": "Figure", "property": "position",
                                                 "keys": [[0, 0, figure_y], [0.3, 0, figure_y + 5],
                                                          [0.6, 0, figure_y]]}] + moving_arm))

    def expression(group, states):
        out = []
        for n, e in list(states.items()) + [(e, e) for e in EMOTIONS]:
            out.append(state(n, tracks=toggles("Figure/" + group, EMOTIONS, e)))
        return out

    def layer(n, default, states):
        return {"name": n, "defaultState": default, "states": states}

    return {"layers": [layer("lids", "Blink", lids), layer("eyes", "Look", eyes), layer("mouth", "Empty", mouth),
                       layer("pose", "Stand", pose), layer("mouth_emotion", "Calm", expression("MouthEmotion", MOUTH_STATES)),
                       layer("eyes_emotion", "Calm", expression("EyesEmotion", EYES_STATES))]}


def stage_character(name):
    cast = CAST[name]
    brows, mouths = face_parts(name, stage=True)
    lids = part(name, "Lids", skinned(name, "Blink", True), True, active=False)
    talk = part(name, "Mouth", skinned(name, "Talk", True), True, active=False)
    figure = [body_part(name, True)]
    figure += [eyes_part(name, True), lids, obj("EyesEmotion", [place()], brows),
               obj("MouthEmotion", [place()], mouths), talk, obj("Hair", [place(), sprite(hair_path(name))])]
    for f in cast.get("frames", []):
        figure.append(part(name, f, "%s%s/%s" % (CHAR_SPRITES, name, f), True, active=(f == cast.get("rest"))))
    renderer = "Figure/Body/body_light" if cast["customizable"] else "Figure/Body"
    components = [place(), {"type": "Character", "renderer": ref(renderer)},
                  {"type": "Animator", "controller": character_controller(name)}]
    combiner = look_settings(name, stage=True)
    if combiner:
        components.append(combiner)
    # The figure's bottom edge stands on the character's place.
    return obj(name, components, [obj("Figure", [place(0, H / 2)], figure)])


# --- stages --------------------------------------------------------------------------------

def positions():
    """Where each of the twelve places stands: four rows of three, left to right.
    The back rows stand higher and smaller, drawn first, so a face there shows
    above the heads in front; the front row stands on the bottom of the screen."""
    rows = ((-960, 1.0, 300), (-560, 0.78, 330), (-420, 0.64, 300), (-330, 0.54, 280))
    out = []
    for r in reversed(range(4)):
        y, scale, spread = rows[r]
        for k in range(3):
            out.append((POSITIONS[r * 3 + k], (k - 1) * spread, y, scale))
    return out


AVATAR_DIRECTIONS = {p: ("Right" if i % 3 == 0 else "Left") for i, p in enumerate(POSITIONS)}


def game_scene(places):
    return {"type": "GameScene",
            "containers": {p: {"container": ref("Characters/" + p), "sortingLayer": 0, "maskInteraction": "None"}
                           for p, _, _, _ in places},
            "avatarDirections": AVATAR_DIRECTIONS}


def characters_group(places, divider=None):
    """The places; `divider` (a stage object) stands between the back rows and the
    front row, so those behind it are hidden below its top."""
    kids = [obj(p, [place(x, y, scale)]) for p, x, y, scale in places]
    if divider:
        kids.insert(len(kids) - 3, divider)
    return obj("Characters", [place()], kids)


def camera(background):
    return obj("Stage Camera", [place(), {"type": "Camera", "background": background}])


def stage(name, background, layers, foreground, controller, extra=(), divider=None):
    places = positions()
    root = obj(name, [place(), game_scene(places), {"type": "Animator", "controller": controller}],
               [obj("Backdrop", [place()], layers), characters_group(places, divider)] + list(extra) +
               [obj("Foreground", [place()], foreground)])
    return {"roots": [camera(background), root]}


def st(p):
    return STAGE_SPRITES + p


def station():
    controller = {"layers": [{"name": "Base", "defaultState": "RainIdle", "states": [
        {"name": "RainIdle", "length": 1, "loop": True, "tracks": [
            {"path": "Backdrop/Train", "property": "position", "keys": [[0, 2600, -63]]}]},
        {"name": "TrainArrives", "length": 4, "loop": False, "tracks": [
            {"path": "Backdrop/Train", "property": "position",
             "keys": [[0, 2600, -63], [1.2, 900, -63], [2.6, 160, -63], [3.4, 40, -63], [4, 30, -63]]}]},
        {"name": "TrainWaits", "length": 1, "loop": True, "tracks": [
            {"path": "Backdrop/Train", "property": "position", "keys": [[0, 30, -63]]}]}],
        "transitions": [{"from": "TrainArrives", "to": "TrainWaits", "exitTime": 1}]}]}
    # the rain falls whatever the node plays, on a layer of its own
    controller["layers"].append({"name": "Rain", "defaultState": "Falling", "states": [
        {"name": "Falling", "length": 0.9, "loop": True, "tracks": [
            {"path": "Foreground/Rain", "property": "position", "keys": [[0, 0, 0], [0.9, -345, -1920]]}]}]})
    layers = [obj("Station", [place(), sprite(st("Station/Backdrop"), -100)]),
              obj("Train", [place(2600, -63), sprite(st("Station/Train"), -90)])]
    rain = obj("Rain", [place()], [obj("Top", [place(0, 0), sprite(st("Station/Rain"), 50)]),
                                   obj("Above", [place(345, 1920), sprite(st("Station/Rain"), 50)])])
    # The headphones notice: one part, all of it a hint, so it is seen only while a
    # node with voice acting asks the player to put headphones on; a tap confirms.
    pulse = {"layers": [{"name": "Hint", "defaultState": "Pulse", "states": [
        {"name": "Pulse", "length": 1.6, "loop": True, "tracks": [
            {"path": "Headphones/Hint/Glow", "property": "alpha", "keys": [[0, 0.3], [0.8, 0.7], [1.6, 0.3]]},
            {"path": "Headphones/Hint/Card", "property": "scale",
             "keys": [[0, 1, 1], [0.8, 1.04, 1.04], [1.6, 1, 1]]}]}]}]}
    notice = obj("HeadphonesNotice", [place(), {"type": "ClickInteractive", "interactiveTag": "headphones",
                                                "clickingObjects": [
                                                    {"object": ref("Interactives/HeadphonesNotice/Headphones")}]},
                                      {"type": "Animator", "controller": pulse}],
                 [obj("Headphones", [place(0, 160), {"type": "Collider2D", "size": [520, 520]},
                                     {"type": "ClickableObject"}], [
                     obj("Hint", [place()], [
                         obj("Glow", [place(0, 0, 3.2), sprite("Sprites/Windows/Glow", 60, color="#FF5C8A")]),
                         obj("Card", [place(), sprite(st("Station/Headphones"), 62)])], active=False)])])
    return stage("Stage_Station", "#0E0B24", layers, [rain], controller,
                 extra=[obj("Interactives", [place()], [notice])])


def carriage():
    controller = {"layers": [{"name": "Base", "defaultState": "CarriageIdle", "states": [
        {"name": "CarriageIdle", "length": 5, "loop": True, "tracks": [
            {"path": "Backdrop/Night", "property": "position", "keys": [[0, 540, 275], [5, -540, 275]]}]}]}]}
    layers = [obj("Night", [place(540, 275), sprite(st("Carriage/Night"), -100)]),
              obj("Glass", [place(), sprite(st("Carriage/Glass"), -96)]),
              obj("Interior", [place(), sprite(st("Carriage/Interior"), -92)])]
    # The interactive object: the suitcase on the rack and the ticket on the window
    # ledge, each a part the player taps. Their hints (a warm glow and a glint that
    # pulse) are hidden until the object is activated.
    def clickable(n, x, y, w, h, path, glow_scale, glint):
        hint = obj("Hint", [place()], [
            obj("Glow", [place(0, 0, glow_scale), sprite("Sprites/Windows/Glow", -81, color="#FFE3A0")]),
            obj("Glint", [place(*glint), sprite("Sprites/Windows/Sparkle", -79, color="#FFF6D6")])], active=False)
        return obj(n, [place(x, y), sprite(path, -80), {"type": "Collider2D", "size": [w, h]},
                       {"type": "ClickableObject"}], [hint])

    def pulse(part):
        return [{"path": part + "/Hint/Glow", "property": "alpha", "keys": [[0, 0.35], [0.8, 0.8], [1.6, 0.35]]},
                {"path": part + "/Hint/Glint", "property": "scale", "keys": [[0, 0.3, 0.3], [0.8, 0.75, 0.75],
                                                                             [1.6, 0.3, 0.3]]}]

    hint_controller = {"layers": [{"name": "Hint", "defaultState": "Pulse", "states": [
        {"name": "Pulse", "length": 1.6, "loop": True, "tracks": pulse("Suitcase") + pulse("Ticket")}]}]}
    lost = obj("LostTicket", [place(), {"type": "ClickInteractive", "interactiveTag": "lost_ticket",
                                        "clickingObjects": [
                                            {"object": ref("Interactives/LostTicket/Suitcase")},
                                            {"object": ref("Interactives/LostTicket/Ticket")}]},
                              {"type": "Animator", "controller": hint_controller}],
               [clickable("Suitcase", -70, 660, 300, 220, st("Carriage/Suitcase"), 2.4, (130, 90)),
                clickable("Ticket", 340, 49, 220, 130, st("Carriage/Ticket"), 1.6, (95, 50))])
    seats = obj("Seats", [place(), sprite(st("Carriage/Seats"))])
    return stage("Stage_Carriage", "#1A1428", layers, [], controller, extra=[obj("Interactives", [place()], [lost])],
                 divider=seats)


def city():
    controller = {"layers": [{"name": "Base", "defaultState": "Dawn", "states": [
        {"name": "Dawn", "length": 6, "loop": False, "tracks": [
            {"path": "Backdrop/Sun", "property": "position", "keys": [[0, -80, -560], [6, -80, 330]]},
            {"path": "Backdrop/Sun", "property": "scale", "keys": [[0, 0.8, 0.8], [6, 1.1, 1.1]]},
            {"path": "Backdrop/Night", "property": "alpha", "keys": [[0, 1], [6, 0]]}]},
        {"name": "Morning", "length": 1, "loop": True, "tracks": [
            {"path": "Backdrop/Sun", "property": "position", "keys": [[0, -80, 330]]},
            {"path": "Backdrop/Sun", "property": "scale", "keys": [[0, 1.1, 1.1]]},
            {"path": "Backdrop/Night", "property": "alpha", "keys": [[0, 0]]}]}],
        "transitions": [{"from": "Dawn", "to": "Morning", "exitTime": 1}]}]}
    layers = [obj("Sky", [place(), sprite(st("City/Sky"), -100)]),
              obj("Night", [place(), sprite(st("City/Night"), -99)]),
              obj("Sun", [place(-80, -560, 0.8), sprite(st("City/Sun"), -98)]),
              obj("Front", [place(), sprite(st("City/Front"), -90)])]
    return stage("Stage_City", "#2A3A7A", layers, [], controller)


def rooftop():
    """The roof above the city at the end of the night: the bulbs strung across
    it glow softly, brighter and dimmer in turn."""
    controller = {"layers": [{"name": "Base", "defaultState": "RooftopIdle", "states": [
        {"name": "RooftopIdle", "length": 3, "loop": True, "tracks": [
            {"path": "Backdrop/Lights", "property": "alpha", "keys": [[0, 1], [1.5, 0.8], [3, 1]]}]}]}]}
    layers = [obj("Sky", [place(), sprite(st("Rooftop/Sky"), -100)]),
              obj("City", [place(), sprite(st("Rooftop/City"), -96)]),
              obj("Front", [place(), sprite(st("Rooftop/Front"), -92)]),
              obj("Lights", [place(), sprite(st("Rooftop/Lights"), -90)])]
    return stage("Stage_Rooftop", "#120E2E", layers, [], controller)


def main():
    for name in CAST:
        write("Characters/%s.json" % name, stage_character(name))
        write("Characters/%sAvatar.json" % name, avatar(name))
    write("Stages/Stage_Station.json", station())
    write("Stages/Stage_Carriage.json", carriage())
    write("Stages/Stage_City.json", city())
    write("Stages/Stage_Rooftop.json", rooftop())
    print("story templates written below", os.path.normpath(DATA))


if __name__ == "__main__":
    main()
