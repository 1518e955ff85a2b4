#!/usr/bin/env python3
"""Draws the art of the bundled story "The Last Train": its stages, its four
characters with every part of their looks and emotions, the avatar's emotion
circles and frames, the carriage's interactive suitcase and ticket
(data/Sprites/Stages, data/Sprites/Characters), and the story's cover, the
game's logo in each language and the loading screen's backdrop and hint card
(data/Sprites/Windows).

Run from the repository root with Debian's Python and its Pillow and NumPy
(apt-get install python3-pil python3-numpy):

    /usr/bin/python3 scripts/make_story_art.py              # everything
    /usr/bin/python3 scripts/make_story_art.py characters   # or: stages, icons
    /usr/bin/python3 scripts/make_story_art.py busker rooftop   # one piece at a time

The pictures are committed, so the game and its tests need none of this; run
it only to change them. The templates that put the pictures together are
written by scripts/make_story_templates.py.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

try:
    from story_art import characters as ch
    from story_art import covers
    from story_art import stages
    from story_art.draw import save_rgba
except ImportError as e:  # pragma: no cover - a missing tool, said plainly
    sys.exit("make_story_art.py: %s (Debian: apt-get install python3-pil python3-numpy)" % e)

DATA = os.path.join(os.path.dirname(__file__), "..", "data")
CHARACTERS = os.path.join(DATA, "Sprites", "Characters")


def put(img, *parts):
    save_rgba(img, os.path.join(CHARACTERS, *parts) + ".png")


def face_parts(folder, skin, suffix, brow_colour):
    for emotion in ch.EMOTIONS:
        put(ch.brows_part(emotion, skin, brow_colour), folder, "Brows", emotion + suffix)
        put(ch.mouth_part(emotion, skin), folder, "Mouth", emotion + suffix)
    put(ch.lids_closed(skin), folder, "Blink" + suffix)
    put(ch.mouth_part("Neutral", skin, talk=True), folder, "Talk" + suffix)


def heroine():
    for skin_id, skin in ch.SKINS.items():
        put(ch.body(ch.HEROINE, skin), "Heroine", "Body", skin_id)
        face_parts("Heroine", skin, "-" + skin_id, ch.heroine_brow_colour())
    for eyes_id, iris in ch.EYE_COLOURS.items():
        put(ch.eyes(iris), "Heroine", "Eyes", eyes_id)
    for hair in ch.HAIRS:
        for colour_id, colour in ch.HAIR_COLOURS.items():
            put(ch.HAIR_DRAWERS[hair](colour), "Heroine", "Hair", hair + "-" + colour_id)


def mia():
    skin = "#8A5638"
    put(ch.body(ch.MIA, skin), "Mia", "Body")
    face_parts("Mia", skin, "", "#2B1E1C")
    put(ch.eyes("#6B3E22"), "Mia", "Eyes")
    put(ch.mia_hair(), "Mia", "Hair")


def conductor():
    skin = "#EFC3A2"
    put(ch.body(ch.CONDUCTOR, skin), "Conductor", "Body")
    face_parts("Conductor", skin, "", "#8E8A94")
    put(ch.eyes("#5C7890"), "Conductor", "Eyes")
    put(ch.conductor_hair(), "Conductor", "Hair")
    for i, lift in enumerate((0, 26)):
        c = ch.canvas()
        ch.conductor_arm_wave(c, ch.CONDUCTOR["build"], skin, lift)
        put(c.image(), "Conductor", "ArmWave%d" % (i + 1))


def busker():
    skin = ch.BUSKER_SKIN
    put(ch.body(ch.BUSKER, skin), "Busker", "Body")
    face_parts("Busker", skin, "", "#2E211B")
    put(ch.eyes("#8A6A2E"), "Busker", "Eyes")
    put(ch.busker_hair(), "Busker", "Hair")
    for i, lift in enumerate((0, -30)):
        c = ch.canvas()
        ch.busker_strum(c, skin, lift)
        put(c.image(), "Busker", "Strum%d" % (i + 1))


def avatar_pieces():
    for name, draw in ch.CIRCLE_DRAWERS.items():
        put(draw(), "Avatar", name)
    for name, (ring, ornaments) in ch.FRAME_DRAWERS.items():
        put(ring(), "Avatar", name + "_top")
        put(ornaments(), "Avatar", name + "_bottom")


def icons():
    """The pictures of the customization screen's items, one per catalogue item."""
    from story_art import icons as item_icons
    item_icons.write_icons(DATA, save_rgba)


def characters():
    avatar_pieces()
    icons()
    heroine()
    mia()
    conductor()
    busker()


PARTS = {
    "characters": characters,
    "stages": lambda: stages.all_stages(os.path.join(DATA, "Sprites", "Stages")),
    # one piece at a time, for a quicker look at what changed
    "heroine": heroine, "mia": mia, "conductor": conductor, "busker": busker,
    "avatar": avatar_pieces, "icons": icons,
    **{name: (lambda draw=draw: draw(os.path.join(DATA, "Sprites", "Stages"))) for name, draw in stages.STAGES.items()},
    # the cover, the logo and the loading screen's art
    "covers": lambda: covers.make_all(os.path.join(DATA, "Sprites", "Windows")),
}


def main():
    parts = sys.argv[1:] or ["characters", "stages", "covers"]
    for part in parts:
        if part not in PARTS:
            sys.exit("make_story_art.py: unknown part %r (%s)" % (part, ", ".join(PARTS)))
        PARTS[part]()
    print("story art written below", os.path.normpath(os.path.join(DATA, "Sprites")))


if __name__ == "__main__":
    main()
