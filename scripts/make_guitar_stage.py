#!/usr/bin/env python3
"""Draws the stage of the guitar minigame and writes its templates: the square
by the city station in the morning, the guitar's neck with three
strings the notes fall down, the glowing click area across them, the notes (a
guitar pick: plain, hit and missed, with its fire), and the screens of the
minigame (the invitation, the progress of the song, the result).

    /usr/bin/python3 scripts/make_guitar_stage.py

Pictures go to data/Sprites/Stages/Guitar, the templates to
data/Stages/Stage_Guitar.json and data/Stages/Guitar/Note.json. Like the other
stages (scripts/make_story_art.py, scripts/make_story_templates.py) the pictures
are committed; run this only to change them. Stage coordinates have their
origin in the middle of the 1080 x 1920 reference screen, y upwards.

The layout decides how forgiving the game is: a note falls from the spawner to
the centre of the click area in the data file's NoteFallingTime; it scores when
tapped between the top line and the down line, each HIT_WINDOW units from the
centre (at 1.6 s for 1320 units, a tap counts 0.13 s before or after the beat).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(__file__))

try:
    import make_story_templates as t
    from story_art.draw import Canvas, mix, save, save_rgba, shade
except ImportError as e:  # pragma: no cover - a missing tool, said plainly
    sys.exit("make_guitar_stage.py: %s (Debian: apt-get install python3-pil python3-numpy)" % e)

W, H = 1080, 1920
OUT = os.path.join(t.DATA, "Sprites", "Stages", "Guitar")
SPRITES = "Sprites/Stages/Guitar/"

# The board stands below the game's top bar (220 units from the screen's top:
# the buttons and the crystal counter), the song's progress between them.
SPAWNER_Y = 560
CLICK_Y = -760
PROGRESS_TOP = 250  # from the screen's top
HIT_WINDOW = 110
LANES = (-200, 0, 200)
NECK_W = 640
PICK = 150  # the note's picture


# --- pictures --------------------------------------------------------------------------

def square():
    """The square by the station in the morning: the station's brick front with
    its three tall arched windows and its clock at half past seven, a street lamp
    still lit, and the cobbles where the busker plays."""
    rnd = random.Random(5)
    c = Canvas(W, H, 2)
    # the morning sky over the roofs
    c.rect(0, 0, W, 700, c.linear([(0, "#8FB8E8"), (0.6, "#D9C6D8"), (1, "#F6D2B0")], (0, 0), (0, 700)))
    c.glow(820, 420, 380, "#FFE6B8", alpha=0.5)
    for _ in range(5):
        c.ellipse(rnd.randint(0, W), rnd.randint(80, 320), rnd.randint(120, 220), rnd.randint(22, 40), "#FFFFFF",
                  alpha=0.45, blur=12)
    # the station's front: brick, a cornice, the pediment with its clock
    front = c.linear([(0, "#9A5546"), (1, "#6E3A32")], (0, 380), (0, 1300))
    c.poly([(0, 470), (300, 470), (540, 300), (780, 470), (W, 470), (W, 1300), (0, 1300)], front)
    c.poly([(0, 470), (300, 470), (540, 300), (780, 470), (W, 470), (W, 490), (780, 490), (540, 322), (300, 490),
            (0, 490)], "#E8D2B8")
    for y in range(520, 1300, 34):
        off = 0 if (y // 34) % 2 else 30
        for x in range(-60 + off, W, 60):
            c.rect(x, y, x + 2, y + 16, "#4E2A26", alpha=0.35)
        c.rect(0, y + 16, W, y + 18, "#4E2A26", alpha=0.35)
    c.ellipse(540, 410, 62, 62, "#F4ECDC")
    m = c.ellipse_mask(540, 410, 62, 62)
    c.ellipse_mask(540, 410, 56, 56, m=m, value=0)
    c.paint(m, "#3A2A2A")
    for k in range(12):
        a = 2 * math.pi * k / 12
        c.line([(540 + 46 * math.sin(a), 410 - 46 * math.cos(a)), (540 + 52 * math.sin(a), 410 - 52 * math.cos(a))],
               3, "#3A2A2A")
    c.line([(540, 410), (540, 460)], 5, "#2A1E1E")  # half past
    c.line([(540, 410), (540 - 20, 410 + 18)], 6, "#2A1E1E")  # seven
    # three tall arched windows, the morning on their glass
    for cx in (200, 540, 880):
        top, bottom, half = 560, 1220, 120
        glass = c.linear([(0, "#A9C4D8"), (0.5, "#6F8FAE"), (1, "#3E5674")], (0, top), (0, bottom))
        m = c.rect_mask(cx - half, top + half, cx + half, bottom)
        c.ellipse_mask(cx, top + half, half, half, m=m)
        c.paint(m, "#E8D2B8")
        m = c.rect_mask(cx - half + 14, top + half, cx + half - 14, bottom)
        c.ellipse_mask(cx, top + half, half - 14, half - 14, m=m)
        c.paint(m, glass)
        for k in (-1, 0, 1):
            c.rect(cx + k * half * 0.5 - 4, top + 20, cx + k * half * 0.5 + 4, bottom, "#3A2A2A", alpha=0.8)
        for y in range(top + 180, bottom, 170):
            c.rect(cx - half + 14, y - 4, cx + half - 14, y + 4, "#3A2A2A", alpha=0.8)
        c.poly([(cx - half + 30, top + 260), (cx - 10, top + 140), (cx - 10, top + 220), (cx - half + 30, top + 340)],
               "#FFFFFF", alpha=0.18)
    # the square: cobbles in perspective
    c.rect(0, 1300, W, H, c.linear([(0, "#8C8078"), (1, "#4A423E")], (0, 1300), (0, H)))
    y, step = 1300, 26
    row = 0
    while y < H:
        width = 40 + (y - 1300) * 0.12
        off = (row % 2) * width / 2
        x = -off
        while x < W:
            c.rect(x + 2, y + 2, x + width - 2, y + step - 2, "#A89A90" if (int(x) + row) % 3 else "#968A82", r=6,
                   alpha=0.8)
            x += width
        y += step
        step *= 1.12
        row += 1
    c.rect(0, 1296, W, 1306, "#5A4E48")
    # a street lamp, still lit in the early morning
    c.rect(142, 700, 158, 1400, "#2A2430")
    c.rect(120, 1390, 180, 1410, "#2A2430", r=6)
    c.poly([(110, 700), (190, 700), (170, 640), (130, 640)], "#2A2430")
    c.rect(124, 700, 176, 760, "#FFE3A0", r=6)
    c.glow(150, 730, 160, "#FFD38A", alpha=0.5)
    # travellers crossing the square, small and far
    for _ in range(8):
        x = rnd.uniform(260, W - 40)
        sc = rnd.uniform(0.55, 0.8)
        col = rnd.choice(("#3A3040", "#4A3A4A", "#2E3448"))
        c.ellipse(x, 1300 - 150 * sc, 16 * sc, 18 * sc, col, alpha=0.85)
        c.rect(x - 22 * sc, 1300 - 130 * sc, x + 22 * sc, 1300 + 10 * sc, col, r=12 * sc, alpha=0.85)
    return c.image()


def neck():
    """The guitar's neck the notes fall down: dark wood, frets, three strings."""
    w, h = NECK_W + 80, 1620
    c = Canvas(w, h, 2)
    c.rect(40, 0, w - 40, h, c.linear([(0, "#3B2418"), (0.5, "#57351F"), (1, "#3B2418")], (40, 0), (w - 40, 0)), r=30,
           alpha=0.92)
    c.rect(40, 0, w - 40, h, "#000000", r=30, alpha=0.12)
    for y in range(80, h, 170):
        c.rect(44, y, w - 44, y + 8, "#C9B28A", alpha=0.55)
    for y in range(165, h, 340):
        c.ellipse(w / 2, y, 12, 12, "#E8DCC0", alpha=0.6)
    for x in LANES:
        cx = w / 2 + x
        c.rect(cx - 3, 0, cx + 3, h, c.linear([(0, "#F2E6C8"), (1, "#B8A88A")], (0, 0), (0, h)))
        c.glow(cx, h / 2, 14, "#FFFFFF", alpha=0.2, sy=h / 2)
    return c.image()


def click_bar():
    """The click area across the strings: a ring on each string, joined by a glow."""
    w, h = NECK_W + 140, 2 * HIT_WINDOW + 80
    c = Canvas(w, h, 2)
    c.glow(w / 2, h / 2, w / 2, "#FF5C8A", alpha=0.35, sy=HIT_WINDOW * 0.6)
    c.rect(30, h / 2 - 5, w - 30, h / 2 + 5, "#FFD3E0", r=5, alpha=0.9)
    for x in LANES:
        cx = w / 2 + x
        m = c.ellipse_mask(cx, h / 2, 78, 78)
        c.ellipse_mask(cx, h / 2, 64, 64, m=m, value=0)
        c.paint(m, "#FFFFFF", alpha=0.85)
        c.glow(cx, h / 2, 110, "#FF8FB0", alpha=0.5)
    return c.image()


def pick(body, edge, mark, cracked=False):
    """A guitar pick: a rounded triangle pointing down, its face lit from above."""
    c = Canvas(PICK, PICK, 3)
    s = PICK

    def shape(k):
        pts = []
        for i in range(120):
            a = 2 * math.pi * i / 120
            r = 0.5 * s * k * (0.86 + 0.14 * math.cos(3 * (a - math.pi / 2)))
            pts.append((s / 2 + r * math.cos(a), s * 0.48 + r * math.sin(a) * 1.05))
        return pts
    c.poly(shape(0.92), edge)
    c.poly(shape(0.8), c.linear([(0, shade(body, 1.25)), (1, shade(body, 0.8))], (0, 0), (0, s)))
    c.ellipse(s * 0.4, s * 0.32, s * 0.16, s * 0.08, "#FFFFFF", alpha=0.35)
    if cracked:
        c.line([(s * 0.3, s * 0.25), (s * 0.48, s * 0.5), (s * 0.4, s * 0.62), (s * 0.6, s * 0.8)], 5, "#2A2430")
    else:
        # a note on its face
        c.ellipse(s * 0.46, s * 0.58, s * 0.09, s * 0.07, mark)
        c.rect(s * 0.53, s * 0.3, s * 0.56, s * 0.58, mark)
        c.line([(s * 0.545, s * 0.31), (s * 0.66, s * 0.4)], 6, mark)
    return c.image()


def fire():
    """The glow behind a falling note."""
    c = Canvas(260, 360, 2)
    c.glow(130, 140, 120, "#FF9A3C", alpha=0.55, sy=200)
    c.glow(130, 200, 70, "#FFE08A", alpha=0.5, sy=110)
    return c.image()


def burst():
    """The ring a scoring note bursts into."""
    c = Canvas(300, 300, 2)
    m = c.ellipse_mask(150, 150, 140, 140)
    c.ellipse_mask(150, 150, 118, 118, m=m, value=0)
    c.paint(m, "#FFF1A8", alpha=0.9)
    for k in range(8):
        a = 2 * math.pi * k / 8
        c.line([(150 + 60 * math.cos(a), 150 + 60 * math.sin(a)), (150 + 100 * math.cos(a), 150 + 100 * math.sin(a))],
               8, "#FFFFFF", alpha=0.9)
    return c.image()


def case():
    """The musician's open guitar case on the floor, a few coins in it."""
    c = Canvas(520, 200, 2)
    c.rect(10, 40, 510, 190, "#1E1420", r=40)
    c.rect(30, 56, 490, 174, c.linear([(0, "#8A2E4A"), (1, "#4E1A2C")], (0, 56), (0, 174)), r=32)
    for x, y in ((160, 120), (210, 140), (330, 110), (380, 135)):
        c.ellipse(x, y, 18, 12, "#F2C14E")
        c.ellipse(x - 4, y - 3, 8, 4, "#FFF0B0", alpha=0.8)
    return c.image()


def draw():
    save(square(), os.path.join(OUT, "Square.png"))
    save_rgba(neck(), os.path.join(OUT, "Neck.png"))
    save_rgba(click_bar(), os.path.join(OUT, "ClickArea.png"))
    save_rgba(pick("#F2B63C", "#6A4210", "#6A4210"), os.path.join(OUT, "Note.png"))
    save_rgba(pick("#5CE08A", "#1E6B3A", "#1E6B3A"), os.path.join(OUT, "NoteHit.png"))
    save_rgba(pick("#7D7890", "#3A3648", "#3A3648", cracked=True), os.path.join(OUT, "NoteMissed.png"))
    save_rgba(fire(), os.path.join(OUT, "Fire.png"))
    save_rgba(burst(), os.path.join(OUT, "Burst.png"))
    save_rgba(case(), os.path.join(OUT, "Case.png"))


# --- templates -------------------------------------------------------------------------

def rect(anchor=(0.5, 0.5), size=(0, 0), position=(0, 0), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                "size": [0, 0], "position": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
            "size": list(size), "position": list(position)}


def label(key, text, size, colour="#FFFFFF", bold=False):
    return [{"type": "Text", "text": text, "fontSize": size, "color": colour, "alignment": "MiddleCenter",
             "raycastTarget": False, "bold": bold},
            {"type": "LocalizedText", "key": key}]


def card(name, size, position, children):
    return t.obj(name, [rect(size=size, position=position)], [
        t.obj("Shadow", [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                          "size": [60, 60], "position": [0, -14]},
                         {"type": "Image", "color": "#0000008C", "sprite": "Sprites/Windows/Shadow",
                          "imageType": "Sliced", "raycastTarget": False}]),
        t.obj("Face", [rect(stretch=True), {"type": "Image", "color": "#252A36F2", "sprite": "Sprites/Windows/Rounded",
                                            "imageType": "Sliced"}]),
    ] + children)


def button(name, key, text, position, colour="#FF5C8A", width=420):
    return t.obj(name, [rect(size=(width, 130), position=position),
                        {"type": "Image", "color": colour, "sprite": "Sprites/Windows/Pill", "imageType": "Sliced"},
                        {"type": "Button", "colors": {"pressed": "#B0B0B0FF"}}], [
        t.obj("Label", [rect(stretch=True)] + label(key, text, 50, bold=True))])


def screens():
    """The minigame's screens, drawn by the stage's camera under the game's windows."""
    info = t.obj("Info", [rect(stretch=True)], [
        card("Card", (880, 620), (0, 80), [
            t.obj("Title", [rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(800, 110), position=(0, -60))]
                  + label("guitar_title", "Play along!", 70, bold=True)),
            t.obj("Hint", [rect(size=(760, 220), position=(0, 40))]
                  + label("guitar_hint", "Tap each note as it crosses the glowing line.", 44, "#C9CFDC")),
            button("Start", "guitar_start", "Play", (0, -200)),
        ])], active=False)
    bar = t.obj("Progress", [rect(anchor=(0.5, 1), pivot=(0.5, 1), size=(760, 26), position=(0, -PROGRESS_TOP)),
                             {"type": "Image", "color": "#00000080", "sprite": "Sprites/Windows/Pill",
                              "imageType": "Sliced", "raycastTarget": False},
                             {"type": "Animator", "controller": {"layers": [{"name": "Base", "defaultState": "Progress",
                                                                             "states": [{"name": "Progress", "length": 1,
                                                                                         "loop": False, "tracks": [
                                 {"path": "Fill", "property": "fill", "keys": [[0, 0], [1, 1]]}]}]}]}}], [
        t.obj("Fill", [rect(stretch=True), {"type": "Image", "color": "#FFD35C", "sprite": "Sprites/Windows/Pill",
                                            "imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0,
                                            "raycastTarget": False}])])
    play = t.obj("Play", [rect(stretch=True)], [bar], active=False)
    titles = [
        t.obj("Bad", [rect(size=(800, 130), position=(0, 215))]
              + label("guitar_result_bad", "The crowd walks on by", 56, "#C9CFDC", bold=True), active=False),
        t.obj("Normal", [rect(size=(800, 130), position=(0, 215))]
              + label("guitar_result_normal", "A few people stop to listen", 56, "#FFD35C", bold=True), active=False),
        t.obj("Good", [rect(size=(800, 130), position=(0, 215))]
              + label("guitar_result_good", "The whole station applauds!", 56, "#5CE08A", bold=True), active=False),
    ]
    end = t.obj("End", [rect(stretch=True)], [
        card("Card", (880, 720), (0, 80), titles + [
            t.obj("Hits", [rect(size=(600, 130), position=(0, 40)),
                           {"type": "Text", "text": "0 / 20", "fontSize": 96, "color": "#FFFFFF",
                            "alignment": "MiddleCenter", "raycastTarget": False, "bold": True}]),
            t.obj("HitsLabel", [rect(size=(600, 60), position=(0, -45))]
                  + label("guitar_notes_hit", "notes hit", 40, "#8A93A6")),
            button("Restart", "guitar_restart", "Again", (-200, -220), "#3A4257", 340),
            button("End", "guitar_continue", "Continue", (200, -220), "#FF5C8A", 340),
        ])], active=False)
    return t.obj("Screens", [{"type": "RectTransform"}, {"type": "Canvas", "renderMode": "Camera"}],
                 [info, play, end], layer="UI")


def note():
    bubble = {"layers": [{"name": "Base", "defaultState": "Fall", "states": [
        {"name": "Fall", "length": 1, "loop": True, "tracks": []},
        {"name": "Bubble", "length": 0.35, "loop": False, "tracks": [
            {"path": "Body", "property": "scale", "keys": [[0, 1, 1], [0.12, 1.25, 1.25], [0.35, 0.2, 0.2]]},
            {"path": "Body/Burst", "property": "active", "keys": [[0, True]]},
            {"path": "Body/Burst", "property": "scale", "keys": [[0, 0.6, 0.6], [0.35, 1.6, 1.6]]},
            {"path": "Body/Burst", "property": "alpha", "keys": [[0, 1], [0.35, 0]]},
            {"path": "Body", "property": "alpha", "keys": [[0, 1], [0.35, 0]]}]}]}]}
    body = t.obj("Body", [t.place(), t.sprite(SPRITES + "Note", 222), {"type": "Collider2D", "radius": 80},
                          {"type": "NoteBody", "positive": SPRITES + "NoteHit", "negative": SPRITES + "NoteMissed",
                           "fire": t.ref("Body/Fire")}], [
        t.obj("Fire", [t.place(0, 70), t.sprite(SPRITES + "Fire", 220)]),
        t.obj("Burst", [t.place(), t.sprite(SPRITES + "Burst", 224)], active=False)])
    return t.obj("Note", [t.place(), {"type": "Note", "body": t.ref("Body")},
                          {"type": "Animator", "controller": bubble}], [body])


def stage():
    controller = {"layers": [{"name": "Base", "defaultState": "Morning", "states": [
        {"name": "Morning", "length": 4, "loop": True, "tracks": [
            {"path": "Backdrop/Lamp", "property": "alpha", "keys": [[0, 0.55], [2, 0.75], [4, 0.55]]}]}]}]}
    layers = [t.obj("Square", [t.place(), t.sprite(SPRITES + "Square", -100)]),
              t.obj("Lamp", [t.place(-390, 230, 1.6), t.sprite("Sprites/Windows/Glow", -99, color="#FFD38A")]),
              t.obj("Case", [t.place(0, -830), t.sprite(SPRITES + "Case", -95)])]
    click = {"layers": [{"name": "Base", "defaultState": "Disable", "states": [
        {"name": "Enable", "length": 0.4, "loop": False, "tracks": [
            {"path": "Bar", "property": "alpha", "keys": [[0, 0.25], [0.4, 1]]},
            {"path": "Bar", "property": "scale", "keys": [[0, 0.9, 0.9], [0.25, 1.05, 1.05], [0.4, 1, 1]]}]},
        {"name": "Disable", "length": 0.4, "loop": False, "tracks": [
            {"path": "Bar", "property": "alpha", "keys": [[0, 1], [0.4, 0.25]]}]}]}]}
    game = t.obj("Guitar", [t.place(), {
        "type": "GuitarMinigame",
        "startButton": t.ref("Guitar/Screens/Info/Card/Start"),
        "restartButton": t.ref("Guitar/Screens/End/Card/Restart"),
        "endButton": t.ref("Guitar/Screens/End/Card/End"),
        "infoScreen": t.ref("Guitar/Screens/Info"),
        "playScreen": t.ref("Guitar/Screens/Play"),
        "endScreen": t.ref("Guitar/Screens/End"),
        "board": t.ref("Guitar/Board"),
        "clickArea": t.ref("Guitar/Board/ClickArea"),
        "spawner": t.ref("Guitar/Board/Spawner"),
        "progressBar": t.ref("Guitar/Screens/Play/Progress"),
        "progressState": "Progress",
        "hitsLabel": t.ref("Guitar/Screens/End/Card/Hits"),
        "resultTitles": [{"title": t.ref("Guitar/Screens/End/Card/" + n)} for n in ("Bad", "Normal", "Good")]}], [
        t.obj("Board", [t.place()], [
            t.obj("Neck", [t.place(0, (SPAWNER_Y + CLICK_Y) / 2 - 40), t.sprite(SPRITES + "Neck", 200)]),
            t.obj("Spawner", [t.place(0, SPAWNER_Y), {
                "type": "NoteSpawner", "note": "Stages/Guitar/Note", "container": t.ref("Guitar/Board/Notes"),
                "spawnPoints": [{"point": t.ref("Guitar/Board/Spawner/" + n)} for n in ("Left", "Middle", "Right")]}], [
                t.obj(n, [t.place(x, 0)]) for n, x in zip(("Left", "Middle", "Right"), LANES)]),
            t.obj("ClickArea", [t.place(0, CLICK_Y), {"type": "GuitarClickArea", "topLine": t.ref("Guitar/Board/ClickArea/Top"),
                                                     "downLine": t.ref("Guitar/Board/ClickArea/Down")},
                                {"type": "Animator", "controller": click}], [
                t.obj("Bar", [t.place(), t.sprite(SPRITES + "ClickArea", 210)]),
                t.obj("Top", [t.place(0, HIT_WINDOW)]),
                t.obj("Down", [t.place(0, -HIT_WINDOW)])]),
            t.obj("Notes", [t.place()])], active=False),
        screens()])
    places = t.positions()
    root = t.obj("Stage_Guitar", [t.place(), t.game_scene(places), {"type": "Animator", "controller": controller}],
                 [t.obj("Backdrop", [t.place()], layers), t.characters_group(places), game,
                  t.obj("Foreground", [t.place()])])
    return {"roots": [t.camera("#1C1428"), root]}


def main():
    draw()
    t.write("Stages/Stage_Guitar.json", stage())
    t.write("Stages/Guitar/Note.json", note())
    print("the guitar stage is written below", os.path.normpath(t.DATA))


if __name__ == "__main__":
    main()
