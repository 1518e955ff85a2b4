"""The icons of the customization screen's items: one per look item of every
story's catalogue (the "player" part of data/Stories/stories.json), drawn from
the item's skin with the heroine's own parts, and the tables of
data/UI/UIResources.json that name them by item id.

    /usr/bin/python3 scripts/make_story_art.py icons

A new item needs only its skin's picture among the heroine's parts (characters.py:
SKINS, EYE_COLOURS, HAIR_COLOURS, HAIR_DRAWERS, CIRCLE_DRAWERS, FRAME_DRAWERS);
rerun this and its icon and table entries follow. A skin with no drawer stops the
script with its name.

Hair icons are drawn in light grey: the screen tints them with the hair colour of
the entry ("colors" of UIResources, keyed by hair colour id; a colour missing
there is added from the hair's own), so one icon per hair style serves every
colour.
"""
import json
import os
import re

from PIL import Image, ImageChops

from . import characters as ch

ICON = 200  # pixels; the items show their icon at its own size
HAIR_GREY = "#D8D8D8"  # the base of a tintable hair icon
# The part's table in UIResources.json and the catalogue map it is drawn from.
TABLES = {
    "bodyColors": "bodyColorImageIcons",
    "hairs": "hairImages",
    "eyeColors": "eyesImages",
    "emotionCircle": "emotionCirclesImages",
    "frames": "frames",
}
ICONS_PATH = "Sprites/Characters/Icons/"


def _stack(*layers):
    img = Image.new("RGBA", (ch.W, ch.H), (0, 0, 0, 0))
    for layer in layers:
        img.alpha_composite(layer)
    return img


def _cut(img, box):
    return img.crop(box).resize((ICON, ICON), Image.LANCZOS)


def _drawer(table, skin):
    table_of = {"SKINS": ch.SKINS, "EYE_COLOURS": ch.EYE_COLOURS, "HAIR_DRAWERS": ch.HAIR_DRAWERS}
    found = table_of[table].get(skin)
    if found is None:
        raise SystemExit("icons: no picture for the skin %r (add it to characters.%s)" % (skin, table))
    return found


def body_icon(skin):
    tone = _drawer("SKINS", skin)
    c = ch.Canvas(ICON, ICON, 3)
    r = ICON * 0.43
    c.ellipse(ICON / 2, ICON / 2, r, r,
              c.radial([(0, ch.shade(tone, 1.15)), (1, ch.shade(tone, 0.82))], (ICON * 0.38, ICON * 0.36), ICON * 0.55))
    c.ellipse(ICON * 0.35, ICON * 0.33, ICON * 0.11, ICON * 0.07, "#FFFFFF", alpha=0.35)
    return c.image()


def hair_icon(skin):
    hair = _drawer("HAIR_DRAWERS", skin)(HAIR_GREY)
    return _cut(hair, (40, 60, 520, 540))


def eyes_icon(skin):
    iris = _drawer("EYE_COLOURS", skin)
    img = _stack(ch.body(ch.HEROINE, ch.SKINS["body_light"]), ch.eyes(iris))
    ex = ch.CX - ch.EYE_DX
    icon = _cut(img, (ex - 44, ch.EYE_Y - 46, ex + 44, ch.EYE_Y + 42))
    # round, as the item it sits in
    c = ch.Canvas(ICON, ICON, 3)
    disc = c.ellipse_mask(ICON / 2, ICON / 2, ICON / 2 - 2, ICON / 2 - 2).resize(icon.size, Image.LANCZOS)
    icon.putalpha(ImageChops.multiply(icon.getchannel("A"), disc))
    return icon


def circle_icon(skin):
    drawer = ch.CIRCLE_DRAWERS.get(skin)
    if drawer is None:
        raise SystemExit("icons: no picture for the emotion circle skin %r (add it to characters.CIRCLE_DRAWERS)" % skin)
    fill = drawer()
    tint = Image.new("RGBA", fill.size, (243, 198, 216, 255))
    tinted = ImageChops.multiply(fill, tint)
    tinted.putalpha(fill.getchannel("A"))
    return _cut(tinted, (30, 50, 530, 550))


def frame_icon(skin):
    drawers = ch.FRAME_DRAWERS.get(skin)
    if drawers is None:
        raise SystemExit("icons: no picture for the frame skin %r (add it to characters.FRAME_DRAWERS)" % skin)
    ring, ornaments = drawers
    return _cut(_stack(ring(), ornaments()), (20, 40, 540, 560))


DRAWERS = {"bodyColors": body_icon, "hairs": hair_icon, "eyeColors": eyes_icon,
           "emotionCircle": circle_icon, "frames": frame_icon}


def tint_for(skin):
    """The hair colour to multiply the grey hair icon with, so it shows the hair's colour."""
    r, g, b = (int(_drawer_colour(skin)[i:i + 2], 16) for i in (1, 3, 5))
    base = int(HAIR_GREY[1:3], 16)
    return "#%02X%02X%02X" % tuple(min(255, round(v * 255 / base)) for v in (r, g, b))


def _drawer_colour(skin):
    colour = ch.HAIR_COLOURS.get(skin)
    if colour is None:
        raise SystemExit("icons: no colour for the hair colour skin %r (add it to characters.HAIR_COLOURS)" % skin)
    return colour


def catalogue(stories_file):
    with open(stories_file, encoding="utf-8") as f:
        doc = json.load(f)
    for story in doc["stories"].values():
        yield story["player"]["look"]


def _write_table(text, member, entries):
    """Replaces one one-line table of UIResources.json, keeping the rest as it is."""
    line = json.dumps(entries, ensure_ascii=False)
    pattern = re.compile(r'("%s"\s*:\s*)\{[^{}]*\}' % re.escape(member))
    if not pattern.search(text):
        raise SystemExit("icons: UIResources.json has no one-line table %r" % member)
    return pattern.sub(lambda m: m.group(1) + line, text, count=1)


def write_icons(data_dir, save):
    tables = {member: {} for member in TABLES.values()}
    colours = {}
    for look in catalogue(os.path.join(data_dir, "Stories", "stories.json")):
        for part, member in TABLES.items():
            for item_id, item in look.get(part, {}).items():
                skin = item["skin"]
                save(DRAWERS[part](skin), os.path.join(data_dir, ICONS_PATH + skin + ".png"))
                tables[member][item_id] = ICONS_PATH + skin
        for colour_id, item in look.get("hairColors", {}).items():
            colours[colour_id] = tint_for(item["skin"])
    path = os.path.join(data_dir, "UI", "UIResources.json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for member, entries in tables.items():
        text = _write_table(text, member, entries)
    # Colours are shared with the rest of the game (a fade's "black"): an entry
    # already there stays; only a hair colour the table lacks is added.
    existing = json.loads(text).get("colors", {})
    missing = {k: v for k, v in colours.items() if k not in existing}
    if missing:
        existing.update(missing)
        text = _replace_colors_block(text, existing)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def _replace_colors_block(text, colours):
    """The "colors" table, one entry a line as the file keeps it."""
    body = ",\n".join('    %s: %s' % (json.dumps(k), json.dumps(v)) for k, v in colours.items())
    block = '"colors": {\n' + body + "\n  }"
    return re.sub(r'"colors"\s*:\s*\{[^{}]*\}', lambda m: block, text, count=1)
