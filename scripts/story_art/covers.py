"""The story's pictures outside the stages: its cover for the story info screen,
the game's emblem and its logo in each language, and the art of the loading
screen (its backdrop and the card its hint sits on).

The cover is put together from the story's own art (the rainy platform, the
arriving train, the heroine in her first look and the busker), so it always
looks like the game it opens.
"""
import math

from PIL import Image, ImageChops, ImageFilter

from . import characters as ch
from . import stages
from .draw import Canvas, bezier, ellipse_pts, path

W, H = stages.W, stages.H


def _figure(layers):
    img = Image.new("RGBA", (ch.W, ch.H), (0, 0, 0, 0))
    for layer in layers:
        img.alpha_composite(layer)
    return img


def heroine_figure(emotion="Smile"):
    skin = ch.SKINS["body_light"]
    return _figure([ch.body(ch.HEROINE, skin), ch.eyes(ch.EYE_COLOURS["eyes_green"]),
                    ch.brows_part(emotion, skin, ch.heroine_brow_colour()), ch.mouth_part(emotion, skin),
                    ch.hair_long(ch.HAIR_COLOURS["haircolor_brown"])])


def busker_figure(emotion="Smile"):
    skin = ch.BUSKER_SKIN
    arm = ch.canvas()
    ch.busker_strum(arm, skin, 0)
    return _figure([ch.body(ch.BUSKER, skin), ch.eyes("#8A6A2E"), ch.brows_part(emotion, skin, "#2E211B"),
                    ch.mouth_part(emotion, skin), ch.busker_hair(), arm.image()])


def _place(canvas_img, figure, x, bottom, scale):
    """Puts a figure (560 x 900, pivot bottom centre) at x, standing on `bottom`,
    its lowest third fading out so the half figure has no edge."""
    f = figure.resize((int(ch.W * scale), int(ch.H * scale)), Image.LANCZOS)
    ramp = Image.linear_gradient("L").resize((f.width, f.height // 3))  # 0 at the top, 255 at the bottom
    keep = Image.new("L", f.size, 255)
    keep.paste(Image.eval(ramp, lambda v: 255 - v), (0, f.height - ramp.height))
    f.putalpha(ImageChops.multiply(f.getchannel("A"), keep))
    canvas_img.alpha_composite(f, dest=(int(x - f.width / 2), int(bottom - f.height)))


def _vignette(img, strength=0.55):
    c = Canvas(img.width, img.height, 1)
    c.rect(0, 0, img.width, img.height, c.radial([(0, (0, 0, 0, 0)), (0.6, (0, 0, 0, 0)), (1, (8, 4, 20, 255))],
                                                 (img.width / 2, img.height * 0.45), img.width * 0.95, img.height * 0.75),
           alpha=strength)
    img.alpha_composite(c.image())


def cover():
    """The story's cover (1080 x 1920): the two of them on the platform in the
    rain, the train's lights coming in behind them."""
    img = stages.station_backdrop()
    train = stages.train()
    img.alpha_composite(train.crop((0, 0, min(train.width, W + 200), train.height)), dest=(160, 1020 - 400 + 20))
    # warm light from the train's windows over the platform
    glow = Canvas(W, H, 1)
    glow.glow(620, 1180, 700, "#FFD59A", alpha=0.35, sy=260)
    img.alpha_composite(glow.image())
    # their faces in the upper half, above the name, the genre and the buttons
    _place(img, busker_figure(), 790, H - 320, 1.6)
    _place(img, heroine_figure(), 330, H - 220, 1.8)
    rain = stages.station_rain()
    img.alpha_composite(rain)
    # a soft fade at the bottom, where the story's name is written over it
    c = Canvas(W, H, 1)
    c.rect(0, H * 0.45, W, H, c.linear([(0, (14, 10, 36, 0)), (0.55, (14, 10, 36, 232)), (1, (14, 10, 36, 255))],
                                       (0, H * 0.45), (0, H)))
    img.alpha_composite(c.image())
    _vignette(img, 0.5)
    return img


def emblem(c, cx, cy, r):
    """The game's emblem: a crescent moon holding a star, over a round night sky."""
    c.ellipse(cx, cy + r * 0.06, r * 1.06, r * 1.06, "#000000", alpha=0.35, blur=r * 0.08)
    c.ellipse(cx, cy, r, r, c.radial([(0, "#4A3A8E"), (0.7, "#2A1F5C"), (1, "#1A1440")], (cx - r * 0.2, cy - r * 0.3), r * 1.3))
    c.paint(c.line_mask(ellipse_pts(cx, cy, r - r * 0.04, r - r * 0.04, 120), r * 0.06), "#FFD27A")
    for k, (fx, fy, s) in enumerate(((-0.5, -0.4, 0.05), (0.45, 0.5, 0.04), (-0.3, 0.55, 0.03), (0.55, -0.15, 0.035),
                                     (-0.62, 0.12, 0.03))):
        c.ellipse(cx + fx * r, cy + fy * r, r * s, r * s, "#FFFFFF", alpha=0.85)
    moon = c.ellipse_mask(cx - r * 0.08, cy, r * 0.58, r * 0.58)
    bite = c.ellipse_mask(cx + r * 0.16, cy - r * 0.12, r * 0.5, r * 0.5)
    crescent = ImageChops.subtract(moon, bite)
    c.paint(crescent, c.linear([(0, "#FFF1B8"), (1, "#F2A03C")], (0, cy - r * 0.6), (0, cy + r * 0.6)))
    star = []
    sx, sy = cx + r * 0.3, cy + r * 0.02
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r * (0.2 if i % 2 == 0 else 0.085)
        star.append((sx + rr * math.cos(a), sy + rr * math.sin(a)))
    c.glow(sx, sy, r * 0.45, "#FFE6A0", alpha=0.5)
    c.poly(star, c.linear([(0, "#FFFFFF"), (1, "#FFD27A")], (0, sy - r * 0.2), (0, sy + r * 0.2)))


WORDMARK = "HALCYRA"
TAGLINE = {"En": "interactive stories", "Ru": "интерактивные истории"}


def badge(size=512):
    """The emblem alone, for a place that writes the name beside it."""
    c = Canvas(size, size, 3)
    emblem(c, size / 2, size / 2, size * 0.44)
    return c.image()


def logo(lang):
    """The game's logo (640 x 640): the emblem over its name and, in the language
    shown, what it is."""
    size = 640
    c = Canvas(size, size, 3)
    emblem(c, size / 2, 230, 190)
    word = WORDMARK
    # as large as the name fits the width with room for its outline
    font = 118

    def width(f):
        box = c.text_mask(size / 2, 500, word, f).getbbox()
        return (box[2] - box[0]) / c.ss

    while width(font) > size - 60:
        font -= 4
    y = 500
    # a deep shadow, an outline and a warm gradient in the letters
    c.paint(c.text_mask(size / 2 + 4, y + 8, word, font), "#000000", alpha=0.45, blur=4)
    outline = c.text_mask(size / 2, y, word, font)
    c.paint(outline.filter(ImageFilter.MaxFilter(3 * 2 * 4 + 1)), "#2A1F5C")
    c.paint(c.text_mask(size / 2, y, word, font), c.linear([(0, "#FFF6D6"), (0.5, "#FFD27A"), (1, "#F2903C")],
                                                           (0, y - font / 2), (0, y + font / 2)))
    c.paint(c.text_mask(size / 2, 590, TAGLINE[lang], 34, bold=False), "#FFFFFF", alpha=0.9)
    return c.image()


def loading_backdrop():
    """Behind the loading screen (1080 x 1920): the night city seen from the
    platform, softly out of focus so the ring, the logo and the hint read over it."""
    img = stages.station_backdrop()
    img = img.filter(ImageFilter.GaussianBlur(14))
    c = Canvas(W, H, 1)
    c.rect(0, 0, W, H, c.linear([(0, (20, 14, 48, 150)), (0.5, (30, 20, 64, 90)), (1, (14, 10, 36, 210))], (0, 0), (0, H)))
    img.alpha_composite(c.image())
    glow = Canvas(W, H, 1)
    glow.glow(W / 2, 760, 560, "#B79BD8", alpha=0.35)
    img.alpha_composite(glow.image())
    _vignette(img, 0.6)
    return img


def hint_card():
    """The card a loading hint is written on (900 x 260, a nine-slice with 60 px
    borders): frosted glass with a lit bulb at its left."""
    w, h = 900, 260
    c = Canvas(w, h, 3)
    c.rect(10, 18, w - 10, h - 4, "#000000", r=56, alpha=0.35, blur=10)
    c.rect(8, 8, w - 8, h - 14, c.linear([(0, (255, 255, 255, 70)), (1, (255, 255, 255, 36))], (0, 8), (0, h - 14)), r=56)
    c.paint(c.line_mask(path((64, 9), (w - 64, 9), n=4), 2), "#FFFFFF", alpha=0.5)
    # the bulb
    bx, by = 110, (h - 6) / 2
    c.glow(bx, by - 10, 90, "#FFD27A", alpha=0.5)
    c.ellipse(bx, by - 14, 34, 36, c.radial([(0, "#FFF6D6"), (1, "#FFC94A")], (bx - 8, by - 24), 44))
    c.rect(bx - 16, by + 16, bx + 16, by + 44, "#D8D2E8", r=6)
    for k in range(3):
        c.rect(bx - 16, by + 20 + k * 8, bx + 16, by + 23 + k * 8, "#9A92B8")
    c.line(bezier((bx - 10, by + 4), (bx - 6, by - 16), (bx + 6, by - 16), (bx + 10, by + 4), 10), 3, "#F2903C")
    for a in (-150, -110, -70, -30):
        t = math.radians(a)
        c.line([(bx + math.cos(t) * 50, by - 14 + math.sin(t) * 50), (bx + math.cos(t) * 64, by - 14 + math.sin(t) * 64)],
               5, "#FFE6A0")
    return c.image()


def hint_card_border():
    """The nine-slice borders of the hint card: left, bottom, right, top."""
    return [200, 60, 60, 60]


def make_all(out_windows):
    import json
    import os
    from .draw import save, save_rgba
    art = cover()
    save(art, os.path.join(out_windows, "Cover.png"))
    # the half picture of the story's card in a list: the two faces and the train
    save(art.crop((0, 160, W, 160 + W)).resize((540, 540), Image.LANCZOS), os.path.join(out_windows, "CoverHalf.png"))
    save_rgba(badge(), os.path.join(out_windows, "Logo.png"))
    for lang in TAGLINE:
        save_rgba(logo(lang), os.path.join(out_windows, "Logo-%s.png" % lang))
    save(loading_backdrop(), os.path.join(out_windows, "LoadingBackdrop.png"))
    save_rgba(hint_card(), os.path.join(out_windows, "HintCard.png"))
    with open(os.path.join(out_windows, "HintCard.sprite.json"), "w") as f:
        f.write(json.dumps({"border": hint_card_border()}) + "\n")
