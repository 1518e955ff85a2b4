"""The story's characters: half figures on one 560 x 900 canvas (pivot bottom centre).

Every part of a character is a picture of the whole canvas, so the parts stack
when they are drawn at the same place: the body of a body colour, the open eyes
of an eye colour, the closed lids of a blink, the brows and eyelids of each
emotion, the mouth of each emotion and the open mouth of speech, the hair of a
style and colour, and (for the conductor) the waving arm. The avatar beside the
speech bubbles and the stage character use the same pictures (the conductor's raised arm is the
stage's alone: it waves).

A part of an emotion is drawn on a patch of skin that covers the neutral
features under it, since the neutral face stays shown beneath every emotion.
"""
import math

from PIL import ImageChops

from .draw import Canvas, bezier, ellipse_pts, mix, path, rgb, shade

W, H = 560, 900
SS = 3
CX = 280

# The face, shared by every character (the figures differ in build, not in where
# the features sit, so one set of emotion parameters fits all).
EYE_Y = 268
EYE_DX = 40
EYE_RX, EYE_RY = 25, 15
BROW_Y = 224
MOUTH_Y = 334

EMOTIONS = ["Neutral", "Angry", "Smile", "Wonder", "Fear", "Dumps", "Depressed", "EvilSmile", "EvilJoy"]

# brows: (inner lift, outer lift, arch) in pixels, up is negative;
# lids: (upper lid closed 0..1, lower lid raised 0..1); mouth: a shape below.
FACES = {
    "Neutral": dict(brows=(0, 0, -5), lids=(0.0, 0.0), mouth="calm"),
    "Angry": dict(brows=(9, -5, 0), lids=(0.32, 0.0), mouth="frown"),
    "Smile": dict(brows=(-3, -3, -7), lids=(0.0, 0.38), mouth="smile"),
    "Wonder": dict(brows=(-13, -9, -9), lids=(0.0, 0.0), mouth="o"),
    "Fear": dict(brows=(-14, 3, -2), lids=(0.0, 0.0), mouth="fear"),
    "Dumps": dict(brows=(-9, 5, -3), lids=(0.42, 0.0), mouth="sad"),
    "Depressed": dict(brows=(-7, 7, -2), lids=(0.58, 0.12), mouth="flat"),
    "EvilSmile": dict(brows=(6, -7, -2), lids=(0.4, 0.22), mouth="smirk"),
    "EvilJoy": dict(brows=(7, -6, -4), lids=(0.22, 0.45), mouth="grin"),
}

SKINS = {
    "body_light": "#F6D2BC",
    "body_tan": "#D69E76",
    "body_dark": "#8A5638",
    "body_deep": "#5E3626",
}
EYE_COLOURS = {"eyes_green": "#3FA36B", "eyes_blue": "#3C86D6", "eyes_brown": "#7A4A2A", "eyes_hazel": "#A8823A",
               "eyes_violet": "#8A5AD0"}
HAIR_COLOURS = {"haircolor_brown": "#6E4531", "haircolor_black": "#25212B", "haircolor_red": "#C2502E",
                "haircolor_blonde": "#E0B45E", "haircolor_pink": "#E884B0"}
HAIRS = ["hair_bob", "hair_long", "hair_curly", "hair_ponytail", "hair_buns"]

INK = "#2A1E2E"  # lash lines and deep shadows


def canvas():
    return Canvas(W, H, SS)


# --- the body --------------------------------------------------------------------

def head_mask(c, grow=0.0):
    m = c.ellipse_mask(CX, 246, 91 + grow, 100 + grow)
    jaw = path((CX - 88 - grow, 262), ((CX - 86 - grow, 318), (CX - 48, 362 + grow), (CX, 366 + grow)),
               ((CX + 48, 362 + grow), (CX + 86 + grow, 318), (CX + 88 + grow, 262)))
    return c.poly_mask(jaw, m)


def draw_skin(c, skin, build):
    """Neck, ears, face and the bare skin of the neckline."""
    s = skin
    dark = shade(s, 0.84)
    # neck with the shadow of the chin
    neck_w = build.get("neck", 28)
    neck = c.poly_mask([(CX - neck_w, 320), (CX + neck_w, 320), (CX + neck_w + 6, 430), (CX - neck_w - 6, 430)])
    c.paint(neck, s)
    shadow = ImageChops.multiply(neck, c.ellipse_mask(CX, 352, 70, 28))
    c.paint(shadow, dark)
    # ears
    for side in (-1, 1):
        c.ellipse(CX + side * 90, 276, 15, 25, s)
        c.ellipse(CX + side * 92, 278, 7, 14, dark, alpha=0.6)
    c.paint(head_mask(c), s)
    # a blush on the cheeks
    for side in (-1, 1):
        c.glow(CX + side * 52, 306, 26, "#FF7F8A", alpha=0.30, power=1.6, sy=16)
    # the nose: a soft shade and a small highlight
    c.line(bezier((CX + 4, 282), (CX + 9, 296), (CX + 8, 304), (CX + 1, 308), 12), 3.2, dark)
    c.ellipse(CX - 3, 300, 4, 3, shade(s, 1.25), alpha=0.7)


def torso_outline(build):
    sw = build.get("shoulders", 178)
    return path((CX - 44, 404),
                ((CX - 90, 420), (CX - sw + 10, 430), (CX - sw, 470)),
                ((CX - sw - 24, 540), (CX - sw - 30, 700), (CX - sw - 36, 900)),
                (CX + sw + 36, 900),
                ((CX + sw + 30, 700), (CX + sw + 24, 540), (CX + sw, 470)),
                ((CX + sw - 10, 430), (CX + 90, 420), (CX + 44, 404)))


def body(figure, skin):
    c = canvas()
    build = figure["build"]
    draw_skin(c, skin, build)
    figure["outfit"](c, build, skin)
    # volume: the sides of the torso in shade, light from the front
    torso = c.poly_mask(torso_outline(build))
    edge = ImageChops.invert(c.ellipse_mask(CX, 720, 120, 400))
    from PIL import ImageFilter
    edge = edge.filter(ImageFilter.GaussianBlur(40 * SS))
    c.paint(ImageChops.multiply(torso, edge), INK, alpha=0.28)
    return c.image()


# --- outfits ----------------------------------------------------------------------

def heroine_outfit(c, build, skin):
    coat = "#E2A33B"
    coat_dark = shade(coat, 0.78)
    tee = "#F4F1EC"
    # the tee in the neckline
    c.poly([(CX - 46, 410), (CX + 46, 410), (CX + 60, 560), (CX - 60, 560)], tee)
    u = path((CX - 36, 404), ((CX - 30, 440), (CX + 30, 440), (CX + 36, 404)))
    c.poly(u, skin)
    c.line(bezier((CX - 38, 406), (CX - 30, 444), (CX + 30, 444), (CX + 38, 406), 16), 5, "#D9D2C8")
    # the coat
    outline = torso_outline(build)
    m = c.poly_mask(outline)
    coat_mask = m.copy()
    opening = c.poly_mask([(CX - 58, 405), (CX + 58, 405), (CX + 30, 900), (CX - 30, 900)])
    coat_mask = ImageChops.subtract(coat_mask, opening)
    c.paint(coat_mask, c.linear([(0, shade(coat, 1.12)), (1, coat_dark)], (0, 420), (0, 900)))
    # the tee below the neckline, inside the opening
    c.paint(ImageChops.multiply(m, opening), tee)
    c.paint(c.poly_mask([(CX - 58, 560), (CX + 58, 560), (CX + 30, 900), (CX - 30, 900)]), "#E9E4DC")
    # lapels
    for side in (-1, 1):
        lap = [(CX + side * 58, 405), (CX + side * 104, 426), (CX + side * 86, 520), (CX + side * 108, 548),
               (CX + side * 46, 700)]
        c.poly(lap, shade(coat, 1.05))
        c.line([(CX + side * 58, 405), (CX + side * 46, 700)], 4, coat_dark)
        c.line([(CX + side * 86, 520), (CX + side * 108, 548)], 3, coat_dark)
    # arms: seams and the shade of the sleeves against the body
    for side in (-1, 1):
        c.line(bezier((CX + side * 150, 480), (CX + side * 152, 600), (CX + side * 156, 760), (CX + side * 160, 900)),
               5, coat_dark, alpha=0.8)
    # buttons and belt
    for y in (620, 720):
        for side in (-1, 1):
            c.ellipse(CX + side * 70, y, 8, 8, shade(coat, 0.6))
    c.rect(CX - 150, 800, CX + 150, 834, shade(coat, 0.85))
    c.rect(CX - 18, 796, CX + 18, 838, "#5B4126", r=4)
    c.rect(CX - 10, 804, CX + 10, 830, shade(coat, 0.85), r=2)
    # a small pin on the lapel
    c.ellipse(CX - 84, 470, 9, 9, "#FF5C8A")
    c.ellipse(CX - 86, 467, 3, 3, "#FFFFFF", alpha=0.8)


def mia_outfit(c, build, skin):
    jacket = "#2B9E97"
    dark = shade(jacket, 0.72)
    top = "#FBE9D7"
    scarf = "#FF6F61"
    outline = torso_outline(build)
    m = c.poly_mask(outline)
    opening = c.poly_mask([(CX - 54, 400), (CX + 54, 400), (CX + 44, 900), (CX - 44, 900)])
    c.paint(ImageChops.multiply(m, opening), top)
    c.paint(ImageChops.subtract(m, opening), c.linear([(0, shade(jacket, 1.1)), (1, dark)], (0, 430), (0, 900)))
    # ribbed collar and cuff lines of a bomber jacket
    for side in (-1, 1):
        c.line([(CX + side * 60, 410), (CX + side * 50, 900)], 10, shade(jacket, 0.6))
        c.line(bezier((CX + side * 148, 480), (CX + side * 150, 620), (CX + side * 152, 760), (CX + side * 158, 900)),
               5, dark, alpha=0.8)
    # zipper
    c.line([(CX + 50, 560), (CX + 48, 900)], 3, "#D9D9D9", alpha=0.8)
    # the scarf wound round the neck, ends hanging on the chest
    c.poly(path((CX - 78, 398), ((CX - 40, 386), (CX + 40, 386), (CX + 78, 398)),
                ((CX + 92, 430), (CX + 60, 462), (CX, 466)), ((CX - 60, 462), (CX - 92, 430), (CX - 78, 398))), scarf)
    c.line(bezier((CX - 70, 420), (CX - 30, 440), (CX + 30, 440), (CX + 70, 420)), 4, shade(scarf, 0.8))
    c.poly([(CX + 12, 450), (CX + 62, 450), (CX + 70, 640), (CX + 30, 650)], shade(scarf, 0.92))
    for y in range(470, 640, 22):
        c.line([(CX + 20, y), (CX + 64, y + 4)], 3, "#FFD3A8", alpha=0.9)
    c.poly([(CX + 30, 640), (CX + 70, 640), (CX + 74, 664), (CX + 28, 668)], shade(scarf, 0.8))
    # a patch on the sleeve
    c.ellipse(CX - 160, 560, 22, 22, "#FFC94A")
    c.text(CX - 160, 561, "★", 26, "#C23A66")


def conductor_outfit(c, build, skin):
    coat = "#27305A"
    dark = shade(coat, 0.7)
    gold = "#E8B94A"
    outline = torso_outline(build)
    m = c.poly_mask(outline)
    # shirt and tie in the neckline
    vee = c.poly_mask([(CX - 50, 404), (CX + 50, 404), (CX, 560)])
    c.paint(ImageChops.multiply(m, vee), "#F2F2F4")
    c.poly([(CX - 14, 418), (CX + 14, 418), (CX + 10, 436), (CX - 10, 436)], "#B8323F")
    c.poly([(CX - 10, 436), (CX + 10, 436), (CX + 16, 530), (CX, 552), (CX - 16, 530)], "#C73A48")
    c.paint(ImageChops.subtract(m, vee), c.linear([(0, shade(coat, 1.2)), (1, dark)], (0, 430), (0, 900)))
    # lapels and the double row of gold buttons
    for side in (-1, 1):
        c.poly([(CX + side * 50, 404), (CX + side * 96, 430), (CX + side * 64, 520), (CX + side * 4, 562)],
               shade(coat, 1.3))
        c.line([(CX + side * 50, 404), (CX + side * 4, 562)], 3, dark)
        for y in (610, 690, 770, 850):
            c.ellipse(CX + side * 44, y, 9, 9, gold)
            c.ellipse(CX + side * 44 - 2, y - 2, 3, 3, "#FFF3C4")
        c.line(bezier((CX + side * 150, 480), (CX + side * 152, 600), (CX + side * 156, 760), (CX + side * 160, 900)),
               5, dark, alpha=0.8)
    # epaulettes and a name badge
    for side in (-1, 1):
        c.rect(CX + side * 150 - 34, 452, CX + side * 150 + 34, 470, gold, r=6)
    c.rect(CX + 78, 590, CX + 148, 612, gold, r=4)
    c.rect(CX + 82, 594, CX + 144, 608, shade(gold, 0.8), r=3)


def conductor_arm_wave(c, build, skin, lift):
    """The right arm raised, the hand by the head; `lift` tilts it for the wave."""
    coat = "#27305A"
    sw = build.get("shoulders", 178)
    sx, sy = CX + sw - 10, 470
    ex, ey = CX + sw + 50, 360 + lift * 0.2
    hx, hy = CX + sw + 30 + lift, 220
    c.line([(sx, sy), (ex, ey)], 86, shade(coat, 1.1))
    c.line([(ex, ey), (hx, hy + 40)], 74, shade(coat, 1.15))
    c.rect(hx - 40 + lift * 0.1, hy + 40, hx + 40 + lift * 0.1, hy + 62, "#E8B94A", r=8)
    # a white glove
    c.ellipse(hx, hy, 40, 46, "#F7F7FA")
    for i, dx in enumerate((-26, -9, 8, 25)):
        c.rect(hx + dx - 8, hy - 80 + abs(i - 1.5) * 8, hx + dx + 8, hy - 10, "#F7F7FA", r=8)
    c.rect(hx + 34, hy - 28, hx + 58, hy + 4, "#F7F7FA", r=10)
    c.line([(hx - 28, hy + 8), (hx + 28, hy + 8)], 3, "#D5D7E0")


# --- eyes ---------------------------------------------------------------------------

def almond(cx, cy, rx=EYE_RX, ry=EYE_RY, side=1):
    """The eye's outline; the outer corner (towards `side`) a little higher."""
    pts = path((cx - rx, cy), ((cx - rx * 0.6, cy - ry * 1.3), (cx + rx * 0.6, cy - ry * 1.3), (cx + rx, cy - 3)),
               ((cx + rx * 0.6, cy + ry * 1.05), (cx - rx * 0.6, cy + ry * 1.05), (cx - rx, cy)), n=20)
    if side < 0:
        pts = [(2 * cx - x, y) for x, y in pts]
    return pts


def eye_centres():
    return [(-1, CX - EYE_DX, EYE_Y), (1, CX + EYE_DX, EYE_Y)]


def eyes(iris):
    c = canvas()
    for side, ex, ey in eye_centres():
        m = c.poly_mask(almond(ex, ey, side=side))
        c.paint(m, "#FFFFFF")
        layer = Canvas(W, H, SS)
        layer.ellipse(ex + 1, ey + 1, 14, 14, c.radial([(0, shade(iris, 1.25)), (1, shade(iris, 0.7))], (ex + 1, ey + 4), 14))
        layer.ellipse(ex + 1, ey + 1, 6.5, 6.5, "#1A1420")
        layer.ellipse(ex - 4, ey - 4, 4, 4, "#FFFFFF")
        layer.ellipse(ex + 6, ey + 6, 2, 2, "#FFFFFF", alpha=0.8)
        layer.clip(m)
        c.img.alpha_composite(layer.img)
        # the shade of the upper lid on the white
        c.paint(c.poly_mask(almond(ex, ey - 9, EYE_RX, 8, side)), INK, alpha=0.12)
        lash(c, ex, ey, side)
    return c.image()


def lash(c, ex, ey, side, lid=0.0):
    """The upper lash line; with `lid` > 0 it sits lower, on a half-closed lid."""
    y_top = ey - EYE_RY * 1.0 + lid * EYE_RY * 1.6
    pts = bezier((ex - EYE_RX - 2, ey + 1 - lid * 2), (ex - EYE_RX * 0.5, y_top - 4), (ex + EYE_RX * 0.5, y_top - 4),
                 (ex + EYE_RX + 2, ey - 2), 18)
    if side < 0:
        pts = [(2 * ex - x, y) for x, y in pts]
    c.line(pts, 5.5, INK)
    ox = ex + side * (EYE_RX + 1)
    c.line([(ox, ey - 2), (ox + side * 9, ey - 9)], 4, INK)


def lids_closed(skin):
    """The blink: lids shut over both eyes, with a curved lash line."""
    c = canvas()
    for side, ex, ey in eye_centres():
        m = c.poly_mask(almond(ex, ey + 1, EYE_RX + 4, EYE_RY + 5, side))
        c.paint(m, skin)
        pts = bezier((ex - EYE_RX - 2, ey), (ex - 10, ey + 9), (ex + 10, ey + 9), (ex + EYE_RX + 2, ey - 1), 16)
        c.line(pts, 5, INK)
        c.line([(ex + side * (EYE_RX + 1), ey - 1), (ex + side * (EYE_RX + 9), ey - 6)], 4, INK)
    return c.image()


# --- brows and lids of an emotion ---------------------------------------------------------

def brow_points(side, face):
    inner, outer, arch = face["brows"]
    ex = CX + side * EYE_DX
    x_in, x_out = ex - side * 22, ex + side * 28
    y_in, y_out = BROW_Y + 4 + inner, BROW_Y + 6 + outer
    mid = ((x_in + x_out) / 2, (y_in + y_out) / 2 + arch - 4)
    return bezier((x_in, y_in), (x_in * 0.6 + mid[0] * 0.4, mid[1]), (x_out * 0.5 + mid[0] * 0.5, mid[1]), (x_out, y_out), 16)


def brows_part(emotion, skin, brow_colour):
    """Brows and eyelids of `emotion`, on skin that covers the neutral ones."""
    face = FACES[emotion]
    c = canvas()
    neutral = emotion == "Neutral"
    up, low = face["lids"]
    if not neutral:
        for side in (-1, 1):
            c.paint(c.line_mask(brow_points(side, FACES["Neutral"]), 16), skin)
    for side, ex, ey in eye_centres():
        if up > 0:
            # the upper lid comes down: skin over the top of the eye, the lash on its edge
            cut = ey - EYE_RY * 1.3 + up * EYE_RY * 2.0
            m = c.poly_mask(almond(ex, ey, EYE_RX + 4, EYE_RY + 4, side))
            band = c.rect_mask(ex - 40, ey - 40, ex + 40, cut)
            c.paint(ImageChops.multiply(m, band), skin)
            pts = bezier((ex - EYE_RX - 3, ey + 1), (ex - 12, cut + 2), (ex + 12, cut + 2), (ex + EYE_RX + 3, ey - 1), 14)
            c.line(pts, 5.5, INK)
            c.line([(ex + side * (EYE_RX + 2), ey - 1), (ex + side * (EYE_RX + 10), ey - 8)], 4, INK)
        if low > 0:
            # the cheeks push the lower lid up: a happy squint
            top = ey + EYE_RY * 1.1 - low * EYE_RY * 2.0
            pts = path((ex - EYE_RX - 6, ey + EYE_RY + 8), ((ex - EYE_RX - 6, top + 6), (ex - 10, top), (ex, top)),
                       ((ex + 10, top), (ex + EYE_RX + 6, top + 6), (ex + EYE_RX + 6, ey + EYE_RY + 8)))
            c.poly(pts, skin)
            c.line(bezier((ex - EYE_RX + 2, top + 8), (ex - 8, top + 1), (ex + 8, top + 1), (ex + EYE_RX - 2, top + 8), 12),
                   3, shade(skin, 0.75))
    for side in (-1, 1):
        c.line(brow_points(side, face), 8, brow_colour)
    if emotion in ("Fear", "Depressed"):
        # a touch of pallor under the eyes
        for side, ex, ey in eye_centres():
            c.glow(ex, ey + 26, 22, "#8C7BB8", alpha=0.25, sy=9)
    return c.image()


# --- mouths -------------------------------------------------------------------------------

def lip(skin):
    return mix(shade(skin, 0.62), "#B4405A", 0.45)


def mouth_part(emotion, skin, talk=False):
    shape = "talk" if talk else FACES[emotion]["mouth"]
    c = canvas()
    y = MOUTH_Y
    lips = lip(skin)
    inside = "#5A1F2E"
    if emotion != "Neutral" or talk:
        c.ellipse(CX, y, 32, 16, skin)
    if shape == "calm":
        c.line(bezier((CX - 18, y - 3), (CX - 8, y + 4), (CX + 8, y + 4), (CX + 18, y - 3), 12), 4.5, lips)
        c.line([(CX - 6, y + 10), (CX + 6, y + 10)], 3, shade(skin, 0.82), alpha=0.8)
    elif shape == "smile":
        pts = path((CX - 26, y - 6), ((CX - 14, y - 2), (CX + 14, y - 2), (CX + 26, y - 6)),
                   ((CX + 20, y + 18), (CX - 20, y + 18), (CX - 26, y - 6)))
        c.poly(pts, inside)
        teeth = path((CX - 22, y - 4), ((CX - 12, y - 1), (CX + 12, y - 1), (CX + 22, y - 4)),
                     ((CX + 18, y + 4), (CX - 18, y + 4), (CX - 22, y - 4)))
        c.poly(teeth, "#FFFFFF")
        c.ellipse(CX, y + 12, 10, 4, "#E0707C")
        c.line(pts, 3.5, lips)
    elif shape == "grin":
        pts = path((CX - 32, y - 10), ((CX - 16, y - 2), (CX + 16, y - 2), (CX + 32, y - 10)),
                   ((CX + 24, y + 20), (CX - 24, y + 20), (CX - 32, y - 10)))
        c.poly(pts, "#FFFFFF")
        c.line([(CX - 24, y + 4), (CX + 24, y + 4)], 2.5, "#C9C2CC")
        c.line(pts, 3.5, lips)
    elif shape == "o":
        c.ellipse(CX, y + 2, 10, 13, inside)
        c.ellipse(CX, y + 8, 6, 4, "#E0707C")
        c.paint(c.line_mask(ellipse_pts(CX, y + 2, 10, 13, 48), 3.5), lips)
    elif shape == "fear":
        pts = [(CX - 18, y + 4), (CX - 8, y - 2), (CX, y + 1), (CX + 8, y - 2), (CX + 18, y + 4), (CX + 12, y + 10),
               (CX - 12, y + 10)]
        c.poly(pts, inside)
        c.rect(CX - 12, y - 1, CX + 12, y + 3, "#FFFFFF")
        c.line(pts + [pts[0]], 3, lips)
    elif shape == "sad":
        c.line(bezier((CX - 18, y + 6), (CX - 8, y - 3), (CX + 8, y - 3), (CX + 18, y + 6), 12), 4.5, lips)
    elif shape == "flat":
        c.line(bezier((CX - 14, y + 4), (CX - 6, y + 1), (CX + 6, y + 1), (CX + 14, y + 4), 12), 4, lips)
    elif shape == "frown":
        pts = path((CX - 20, y + 6), ((CX - 10, y - 4), (CX + 10, y - 4), (CX + 20, y + 6)),
                   ((CX + 10, y + 10), (CX - 10, y + 10), (CX - 20, y + 6)))
        c.poly(pts, inside)
        c.line([(CX - 14, y + 3), (CX + 14, y + 3)], 4, "#FFFFFF")
        c.line(pts, 3.5, lips)
    elif shape == "smirk":
        c.line(bezier((CX - 18, y + 2), (CX - 4, y + 4), (CX + 10, y + 2), (CX + 22, y - 9), 12), 4.5, lips)
        c.line([(CX + 20, y - 8), (CX + 25, y - 3)], 3, lips)
    elif shape == "talk":
        c.ellipse(CX, y + 3, 16, 11, inside)
        c.ellipse(CX, y + 9, 9, 4, "#E0707C")
        c.rect(CX - 11, y - 7, CX + 11, y - 3, "#FFFFFF", r=2)
        c.paint(c.line_mask(ellipse_pts(CX, y + 3, 16, 11, 48), 3.5), lips)
    return c.image()


# --- hair -----------------------------------------------------------------------------------

def face_window(c):
    """Where hair never grows: the face below the hairline and the neck."""
    m = c.ellipse_mask(CX, 284, 86, 104)
    c.rect_mask(CX - 40, 300, CX + 40, 470, m=m)
    return m


def paint_hair(c, shape_mask, fringe_mask, colour, strands, shine):
    m = ImageChops.subtract(shape_mask, face_window(c))
    m = ImageChops.lighter(m, fringe_mask)
    base = rgb(colour)
    c.paint(m, c.linear([(0, shade(base, 1.12)), (0.5, base), (1, shade(base, 0.72))], (0, 110), (0, 700)))
    # strands: darker lines inside the hair
    layer = Canvas(W, H, SS)
    for pts in strands:
        layer.line(pts, 4, shade(base, 0.6), alpha=0.85)
    for pts in shine:
        layer.line(pts, 10, shade(base, 1.45), alpha=0.55)
    layer.clip(m)
    c.img.alpha_composite(layer.img)
    return m


def hair_bob(colour):
    c = canvas()
    shape = c.ellipse_mask(CX, 232, 122, 128)
    c.poly_mask(path((CX - 122, 232), ((CX - 130, 300), (CX - 124, 350), (CX - 104, 372)),
                     ((CX - 60, 366), (CX + 60, 366), (CX + 104, 372)),
                     ((CX + 124, 350), (CX + 130, 300), (CX + 122, 232))), shape)
    fringe = c.poly_mask(path((CX - 100, 270), ((CX - 100, 200), (CX - 40, 150), (CX + 30, 150)),
                              ((CX + 90, 150), (CX + 110, 210), (CX + 100, 290)),
                              ((CX + 84, 232), (CX + 50, 206), (CX + 10, 204)),
                              ((CX - 30, 202), (CX - 70, 214), (CX - 100, 270))))
    strands = [bezier((CX - 20, 160), (CX - 60, 200), (CX - 90, 260), (CX - 100, 360)),
               bezier((CX + 40, 160), (CX + 80, 200), (CX + 104, 270), (CX + 108, 360)),
               bezier((CX + 10, 160), (CX - 10, 180), (CX - 40, 196), (CX - 70, 222))]
    shine = [bezier((CX - 70, 170), (CX - 40, 140), (CX + 10, 132), (CX + 50, 142))]
    paint_hair(c, shape, fringe, colour, strands, shine)
    return c.image()


def hair_long(colour):
    c = canvas()
    shape = c.ellipse_mask(CX, 232, 118, 126)
    c.poly_mask(path((CX - 116, 240), ((CX - 128, 360), (CX - 150, 520), (CX - 130, 660)),
                     ((CX - 110, 640), (CX - 80, 600), (CX - 66, 560)), (CX - 60, 330), (CX + 60, 330),
                     (CX + 66, 560), ((CX + 80, 600), (CX + 110, 640), (CX + 130, 660)),
                     ((CX + 150, 520), (CX + 128, 360), (CX + 116, 240))), shape)
    fringe = c.poly_mask(path((CX, 140), ((CX - 60, 150), (CX - 100, 200), (CX - 102, 300)),
                              ((CX - 80, 250), (CX - 40, 200), (CX - 6, 178)),
                              (CX + 6, 178), ((CX + 40, 200), (CX + 80, 250), (CX + 102, 300)),
                              ((CX + 100, 200), (CX + 60, 150), (CX, 140))))
    strands = [bezier((CX - 6, 150), (CX - 50, 180), (CX - 90, 240), (CX - 98, 300)),
               bezier((CX + 6, 150), (CX + 50, 180), (CX + 90, 240), (CX + 98, 300)),
               bezier((CX - 110, 330), (CX - 120, 440), (CX - 120, 540), (CX - 110, 640)),
               bezier((CX + 110, 330), (CX + 120, 440), (CX + 120, 540), (CX + 110, 640)),
               bezier((CX - 90, 400), (CX - 96, 480), (CX - 90, 560), (CX - 80, 600)),
               bezier((CX + 90, 400), (CX + 96, 480), (CX + 90, 560), (CX + 80, 600))]
    shine = [bezier((CX - 80, 176), (CX - 56, 146), (CX - 24, 134), (CX - 8, 134)),
             bezier((CX + 20, 136), (CX + 50, 142), (CX + 70, 156), (CX + 86, 176))]
    paint_hair(c, shape, fringe, colour, strands, shine)
    return c.image()


def hair_curly(colour):
    c = canvas()
    shape = c.ellipse_mask(CX, 236, 124, 126)
    curls = []
    for i in range(22):
        a = math.pi * (0.9 + 1.2 * i / 21)  # from the left cheek over the top to the right cheek
        r = 128 + (10 if i % 2 else 0)
        curls.append((CX + math.cos(a) * r * 1.02, 246 + math.sin(a) * r * 1.06, 34 + (i % 3) * 4))
    for side in (-1, 1):
        for k, y in enumerate((300, 350, 396, 440)):
            curls.append((CX + side * (120 + (k % 2) * 12), y, 34 - k * 2))
    for x, y, r in curls:
        c.ellipse_mask(x, y, r, r, m=shape)
    fringe = c.mask()
    for x, y, r in ((CX - 70, 190, 34), (CX - 26, 172, 36), (CX + 22, 170, 36), (CX + 68, 188, 34),
                    (CX - 96, 230, 26), (CX + 96, 230, 26)):
        c.ellipse_mask(x, y, r, r, m=fringe)
    strands = []
    for x, y, r in curls + [(CX - 70, 190, 34), (CX - 26, 172, 36), (CX + 22, 170, 36), (CX + 68, 188, 34)]:
        strands.append(ellipse_pts(x + 4, y + 4, r * 0.55, r * 0.55, 24, math.pi * 0.1, math.pi * 1.1))
    shine = [ellipse_pts(x - r * 0.3, y - r * 0.35, r * 0.35, r * 0.25, 16, math.pi * 1.1, math.pi * 1.8)
             for x, y, r in curls[5:16:2]]
    paint_hair(c, shape, fringe, colour, strands, shine)
    return c.image()


def hair_ponytail(colour):
    """Hair drawn back tight, a side-swept fringe, and a high ponytail swinging
    out behind her right ear down to the shoulder."""
    c = canvas()
    shape = c.ellipse_mask(CX, 236, 110, 120)
    tail = path((CX + 70, 150), ((CX + 150, 130), (CX + 190, 190), (CX + 176, 280)),
                ((CX + 168, 360), (CX + 196, 440), (CX + 170, 520)),
                ((CX + 150, 470), (CX + 122, 420), (CX + 124, 340)),
                ((CX + 128, 270), (CX + 120, 210), (CX + 70, 190)))
    c.poly_mask(tail, shape)
    fringe = c.poly_mask(path((CX - 104, 268), ((CX - 110, 190), (CX - 50, 140), (CX + 20, 144)),
                              ((CX + 80, 148), (CX + 106, 196), (CX + 102, 240)),
                              ((CX + 60, 206), (CX + 10, 190), (CX - 40, 200)),
                              ((CX - 70, 212), (CX - 90, 236), (CX - 104, 268))))
    strands = [bezier((CX - 60, 160), (CX - 30, 150), (CX + 30, 150), (CX + 80, 170)),
               bezier((CX - 90, 220), (CX - 60, 180), (CX, 170), (CX + 60, 190)),
               bezier((CX + 150, 170), (CX + 170, 240), (CX + 150, 330), (CX + 160, 470)),
               bezier((CX + 130, 200), (CX + 148, 280), (CX + 140, 380), (CX + 168, 500))]
    shine = [bezier((CX - 70, 168), (CX - 40, 140), (CX + 10, 130), (CX + 60, 142))]
    paint_hair(c, shape, fringe, colour, strands, shine)
    # the band holding the tail
    c.paint(c.line_mask(bezier((CX + 96, 142), (CX + 112, 160), (CX + 112, 186), (CX + 100, 204)), 16), "#FF5C8A")
    return c.image()


def hair_buns(colour):
    """Two round buns high on the head, with loose strands framing the face."""
    c = canvas()
    shape = c.ellipse_mask(CX, 240, 108, 118)
    buns = ((CX - 92, 120, 56), (CX + 92, 120, 56))
    for x, y, r in buns:
        c.ellipse_mask(x, y, r, r, m=shape)
    for side in (-1, 1):
        c.poly_mask(path((CX + side * 88, 240), ((CX + side * 104, 300), (CX + side * 96, 360), (CX + side * 108, 410)),
                         ((CX + side * 92, 380), (CX + side * 80, 320), (CX + side * 80, 260))), shape)
    fringe = c.poly_mask(path((CX - 100, 250), ((CX - 98, 180), (CX - 40, 150), (CX, 154)),
                              ((CX + 40, 150), (CX + 98, 180), (CX + 100, 250)),
                              ((CX + 76, 206), (CX + 36, 196), (CX + 4, 200)),
                              ((CX - 30, 196), (CX - 76, 206), (CX - 100, 250))))
    strands = [ellipse_pts(x, y, r * k, r * k, 40, 0.0, 5.4) for x, y, r in buns for k in (0.35, 0.7)]
    strands += [bezier((CX, 158), (CX - 40, 170), (CX - 70, 190), (CX - 94, 240)),
                bezier((CX, 158), (CX + 40, 170), (CX + 70, 190), (CX + 94, 240))]
    shine = [ellipse_pts(x - 16, y - 20, 22, 14, 16, math.pi * 1.1, math.pi * 1.8) for x, y, r in buns]
    paint_hair(c, shape, fringe, colour, strands, shine)
    # a little scrunchie at the foot of each bun
    for x, y, r in buns:
        c.paint(c.line_mask(bezier((x - 40, y + 40), (x - 16, y + 54), (x + 16, y + 54), (x + 40, y + 40)), 12), "#FFC94A")
    return c.image()


HAIR_DRAWERS = {"hair_bob": hair_bob, "hair_long": hair_long, "hair_curly": hair_curly,
                "hair_ponytail": hair_ponytail, "hair_buns": hair_buns}


def mia_hair():
    colour = "#2B1E1C"
    c = canvas()
    shape = c.ellipse_mask(CX, 230, 116, 122)
    # a high puff on top
    for x, y, r in ((CX, 96, 74), (CX - 46, 116, 48), (CX + 46, 116, 48), (CX - 20, 70, 44), (CX + 24, 72, 44)):
        c.ellipse_mask(x, y, r, r, m=shape)
    for side in (-1, 1):
        for y in (260, 300):
            c.ellipse_mask(CX + side * 104, y, 24, 26, m=shape)
    fringe = c.poly_mask(path((CX - 98, 250), ((CX - 96, 180), (CX - 40, 160), (CX, 166)),
                              ((CX + 40, 160), (CX + 96, 180), (CX + 98, 250)),
                              ((CX + 70, 212), (CX + 30, 196), (CX, 196)), ((CX - 30, 196), (CX - 70, 212), (CX - 98, 250))))
    strands = [ellipse_pts(x, y, r * 0.6, r * 0.6, 24, 0.3, 2.6) for x, y, r in
               ((CX, 96, 74), (CX - 46, 116, 48), (CX + 46, 116, 48), (CX - 20, 70, 44), (CX + 24, 72, 44))]
    shine = [bezier((CX - 40, 60), (CX - 20, 40), (CX + 20, 36), (CX + 40, 52))]
    paint_hair(c, shape, fringe, colour, strands, shine)
    # a scrunchie at the base of the puff, and gold hoops
    c.paint(c.line_mask(bezier((CX - 60, 152), (CX - 30, 166), (CX + 30, 166), (CX + 60, 152)), 14), "#FF6F61")
    for side in (-1, 1):
        c.paint(c.line_mask(ellipse_pts(CX + side * 92, 318, 13, 16, 40), 4), "#E8B94A")
    return c.image()


def conductor_hair():
    c = canvas()
    grey = "#B9B6BE"
    shape = c.ellipse_mask(CX, 236, 108, 112)
    fringe = c.mask()
    paint_hair(c, shape, fringe, grey, [bezier((CX - 100, 230), (CX - 104, 260), (CX - 100, 290), (CX - 94, 310))],
               [])
    # sideburns
    for side in (-1, 1):
        c.poly([(CX + side * 84, 226), (CX + side * 96, 226), (CX + side * 94, 300), (CX + side * 84, 292)], grey)
    # the cap: crown, gold band, badge and peak
    navy = "#232B52"
    crown = path((CX - 112, 196), ((CX - 120, 120), (CX - 70, 96), (CX, 94)), ((CX + 70, 96), (CX + 120, 120), (CX + 112, 196)))
    c.poly(crown, c.linear([(0, shade(navy, 1.35)), (1, navy)], (0, 94), (0, 196)))
    c.rect(CX - 114, 176, CX + 114, 204, "#E8B94A", r=4)
    c.line([(CX - 110, 190), (CX + 110, 190)], 3, "#B8872C")
    c.ellipse(CX, 150, 22, 22, "#E8B94A")
    c.text(CX, 151, "T", 26, navy)
    c.poly(path((CX - 106, 202), ((CX - 60, 238), (CX + 60, 238), (CX + 106, 202))), "#151A33")
    # a grey moustache
    for side in (-1, 1):
        c.poly(path((CX, 316), ((CX + side * 14, 308), (CX + side * 34, 310), (CX + side * 40, 326)),
                    ((CX + side * 26, 324), (CX + side * 12, 322), (CX, 324))), "#A9A5AE")
    return c.image()


# --- the busker: a street guitarist with his guitar across the chest -------------------

BUSKER_SKIN = "#DDA47C"
BUSKER_HAIR = "#3B2A22"
GUITAR_WOOD = "#E09A52"

# Where the guitar lies: the centre of its body and the direction of its neck.
GUITAR_C = (CX - 80, 790)
GUITAR_ANGLE = math.radians(-28)  # the neck rises towards the viewer's right


def _along(d, across=0.0):
    """A point `d` along the guitar's neck line from the body's centre, `across` to its side."""
    ca, sa = math.cos(GUITAR_ANGLE), math.sin(GUITAR_ANGLE)
    return (GUITAR_C[0] + d * ca - across * sa, GUITAR_C[1] + d * sa + across * ca)


def _rotated(pts):
    """Points given in the guitar's own frame (x along the neck) put on the figure."""
    return [_along(x, y) for x, y in pts]


def _sleeve(c, pts, width, shirt):
    """A flannel sleeve along `pts`, its check running round it."""
    m = c.line_mask(pts, width)
    c.paint(m, c.linear([(0, shade(shirt, 1.08)), (1, shade(shirt, 0.8))], pts[0], pts[-1]))
    check = Canvas(W, H, SS)
    x0, y0 = pts[0]
    for k in range(-12, 13):
        check.line([(x0 + k * 40 - 300, y0 - 300 + k * 6), (x0 + k * 40 + 300, y0 + 300 + k * 6)], 12,
                   shade(shirt, 0.62), alpha=0.4)
    check.clip(m)
    c.img.alpha_composite(check.img)
    return m


BUSKER_SHIRT = "#B8443C"


def busker_outfit(c, build, skin):
    shirt = BUSKER_SHIRT
    dark = shade(shirt, 0.62)
    tee = "#5B6170"
    outline = torso_outline(build)
    m = c.poly_mask(outline)
    opening = c.poly_mask([(CX - 52, 402), (CX + 52, 402), (CX + 64, 900), (CX - 64, 900)])
    c.paint(ImageChops.multiply(m, opening), c.linear([(0, shade(tee, 1.15)), (1, shade(tee, 0.8))], (0, 400), (0, 900)))
    u = path((CX - 34, 404), ((CX - 28, 436), (CX + 28, 436), (CX + 34, 404)))
    c.poly(u, skin)
    c.line(bezier((CX - 36, 406), (CX - 28, 440), (CX + 28, 440), (CX + 36, 406), 16), 5, shade(tee, 0.75))
    # the open flannel shirt: a red check, its dark bands woven both ways
    flannel = ImageChops.subtract(m, opening)
    c.paint(flannel, c.linear([(0, shade(shirt, 1.12)), (1, shade(shirt, 0.82))], (0, 420), (0, 900)))
    check = Canvas(W, H, SS)
    for x in range(-40, W + 40, 58):
        check.rect(x, 380, x + 18, 900, dark, alpha=0.45)
        check.rect(x + 30, 380, x + 34, 900, "#F2D8B8", alpha=0.35)
    for y in range(400, 900, 58):
        check.rect(0, y, W, y + 18, dark, alpha=0.45)
        check.rect(0, y + 30, W, y + 34, "#F2D8B8", alpha=0.3)
    check.clip(flannel)
    c.img.alpha_composite(check.img)
    # collar points and the button line of each side
    for side in (-1, 1):
        c.poly([(CX + side * 40, 398), (CX + side * 96, 414), (CX + side * 74, 486), (CX + side * 56, 430)], shade(shirt, 0.9))
        c.line([(CX + side * 40, 398), (CX + side * 56, 430), (CX + side * 74, 486)], 3, dark)
        c.line([(CX + side * 56, 430), (CX + side * 64, 900)], 4, dark, alpha=0.7)
        c.line(bezier((CX + side * 150, 480), (CX + side * 152, 600), (CX + side * 156, 760), (CX + side * 160, 900)),
               5, dark, alpha=0.8)
    # the strap over his left shoulder, badges pinned on it
    strap = [(CX + 120, 420), (CX + 146, 440), (CX - 100, 720), (CX - 126, 700)]
    c.poly(strap, c.linear([(0, "#7A4A2C"), (1, "#4E2E1C")], (CX + 120, 420), (CX - 120, 720)))
    c.line([(CX + 124, 426), (CX - 118, 702)], 2, "#A8744C", alpha=0.8)
    c.line([(CX + 142, 446), (CX - 104, 716)], 2, "#A8744C", alpha=0.8)
    for (x, y), colour in (((CX + 70, 500), "#FFC94A"), ((CX + 18, 560), "#4FC3F7")):
        c.ellipse(x, y, 15, 15, colour)
        c.ellipse(x - 4, y - 4, 5, 5, "#FFFFFF", alpha=0.6)
    c.text(CX + 70, 501, "♪", 18, "#7A4A2C")
    guitar(c)
    # his left forearm up from below, the hand round the neck
    hx, hy = _along(290, 16)
    _sleeve(c, [(CX + 186, 910), (hx + 14, hy + 40)], 64, shirt)
    c.ellipse(hx, hy, 28, 24, skin)
    for k in range(4):
        fx, fy = _along(272 + k * 14, -17)
        c.ellipse(fx, fy, 8, 10, shade(skin, 0.95))
        c.ellipse(fx - 1, fy - 2, 3.5, 3.5, shade(skin, 1.15), alpha=0.6)


def guitar(c):
    """An acoustic guitar: the body at his right hip, the neck up across him."""
    wood = GUITAR_WOOD
    edge = shade(wood, 0.55)
    # the neck and headstock first, the body over their root
    c.poly(_rotated([(120, -15), (340, -12), (340, 12), (120, 15)]), "#6A3E24")
    for k in range(1, 10):
        a, b = _along(150 + k * 20, -13), _along(150 + k * 20, 13)
        c.line([a, b], 2.2, "#D8D0C0")
    c.poly(_rotated([(336, -17), (386, -22), (394, 0), (386, 22), (336, 17)]), "#4A2A18")
    for k in (-1, 1):
        for d in (352, 374):
            px, py = _along(d, k * 26)
            c.ellipse(px, py, 6, 6, "#E8D28A")
    body_m = ImageChops.lighter(c.ellipse_mask(*_along(-58), 112, 112), c.ellipse_mask(*_along(82), 86, 86))
    c.paint(body_m, "#000000", alpha=0.3, blur=10)
    c.paint(body_m, c.radial([(0, shade(wood, 1.22)), (0.65, wood), (1, shade(wood, 0.72))], _along(-20, -30), 180))
    rim = ImageChops.subtract(body_m, ImageChops.lighter(c.ellipse_mask(*_along(-58), 104, 104),
                                                         c.ellipse_mask(*_along(82), 78, 78)))
    c.paint(rim, edge)
    # sound hole with its rosette, the pick guard, the bridge and the strings
    sx, sy = _along(84)
    c.ellipse(*_along(70, 30), 30, 22, "#3A2012", alpha=0.75)
    c.ellipse(sx, sy, 38, 38, "#F4E2C0")
    c.ellipse(sx, sy, 32, 32, edge)
    c.ellipse(sx, sy, 28, 28, "#24140C")
    c.poly(_rotated([(-78, -40), (-66, -40), (-66, 40), (-78, 40)]), "#3A2012")
    for k in range(6):
        off = -10 + k * 4
        c.line([_along(-72, off), _along(340, off * 0.8)], 1.3, "#F6F2E8", alpha=0.85)
    c.ellipse(*_along(-80, -60), 36, 14, "#FFFFFF", alpha=0.16)


def busker_strum(c, skin, lift):
    """His right arm over the guitar's body, the hand above the strings; `lift`
    moves the hand across the strings for the strum."""
    hx, hy = _along(8, -30 + lift)
    _sleeve(c, [(CX - 166, 500), (CX - 190, 690), (hx - 36, hy + 8)], 70, BUSKER_SHIRT)
    c.rect(hx - 44, hy - 18, hx - 26, hy + 30, shade(BUSKER_SHIRT, 0.7), r=6)
    c.ellipse(hx, hy + 6, 28, 24, skin)
    c.ellipse(hx + 14, hy - 6, 10, 8, shade(skin, 1.08))
    c.line([(hx + 18, hy + 14), (hx + 28, hy + 26)], 7, "#FFC94A")  # the pick


def busker_hair():
    """Dark hair curling out under a knit beanie, and a short beard round the mouth."""
    c = canvas()
    hair = BUSKER_HAIR
    shape = c.ellipse_mask(CX, 240, 110, 116)
    for side in (-1, 1):
        for k, y in enumerate((236, 268, 298)):
            c.ellipse_mask(CX + side * (98 + k * 3), y, 20, 24, m=shape)
    fringe = c.mask()
    for x, y, r in ((CX - 62, 206, 24), (CX - 28, 200, 22), (CX + 10, 202, 20), (CX + 52, 206, 24)):
        c.ellipse_mask(x, y, r, r, m=fringe)
    strands = [ellipse_pts(x, y + 4, r * 0.5, r * 0.5, 20, 0.2, 2.8)
               for x, y, r in ((CX - 62, 206, 24), (CX - 28, 200, 22), (CX + 10, 202, 20), (CX + 52, 206, 24))]
    paint_hair(c, shape, fringe, hair, strands, [])
    # the short beard: jaw and chin, the mouth left clear
    beard = ImageChops.subtract(head_mask(c, 2), c.rect_mask(0, 0, W, 300))
    beard = ImageChops.subtract(beard, c.ellipse_mask(CX, 338, 34, 19))
    cheeks = c.mask()
    for side in (-1, 1):
        c.ellipse_mask(CX + side * 44, 300, 40, 26, m=cheeks)
    beard = ImageChops.subtract(beard, ImageChops.subtract(cheeks, c.rect_mask(0, 0, W, 296)))
    c.paint(beard, hair, alpha=0.72, blur=1.5)
    for side in (-1, 1):
        c.poly(path((CX, 318), ((CX + side * 16, 308), (CX + side * 36, 312), (CX + side * 40, 330)),
                    ((CX + side * 26, 324), (CX + side * 12, 322), (CX, 324))), hair)
    # the beanie: ribbed fold, knit crown and a little patch
    knit = "#3E6FA8"
    crown = path((CX - 112, 206), ((CX - 124, 120), (CX - 70, 60), (CX + 6, 58)),
                 ((CX + 80, 60), (CX + 128, 116), (CX + 114, 206)))
    c.poly(crown, c.linear([(0, shade(knit, 1.25)), (1, shade(knit, 0.85))], (0, 58), (0, 206)))
    for k in range(-4, 5):
        c.line(bezier((CX + k * 22, 72 + abs(k) * 4), (CX + k * 26, 120), (CX + k * 27, 160), (CX + k * 28, 196), 10),
               3, shade(knit, 0.7), alpha=0.5)
    band = path((CX - 118, 180), ((CX - 60, 168), (CX + 60, 168), (CX + 120, 180)), (CX + 118, 226),
                ((CX + 60, 214), (CX - 60, 214), (CX - 116, 226)))
    c.poly(band, c.linear([(0, shade(knit, 1.1)), (1, shade(knit, 0.75))], (0, 168), (0, 226)))
    for x in range(int(CX - 112), int(CX + 116), 14):
        c.line([(x, 176), (x, 218)], 4, shade(knit, 0.62), alpha=0.6)
    c.rect(CX + 46, 186, CX + 92, 208, "#F4E2C0", r=4)
    c.text(CX + 69, 198, "♫", 16, "#B8443C")
    return c.image()


def heroine_brow_colour():
    return "#4A3128"


# --- the emotion circle and the avatar frames ----------------------------------------------------

CIRCLE_C = (CX, 300)
CIRCLE_R = 236


def circle_plain():
    c = canvas()
    cx, cy = CIRCLE_C
    c.ellipse(cx, cy, CIRCLE_R, CIRCLE_R, c.radial([(0, "#FFFFFF"), (0.75, "#F1EEF6"), (1, "#DCD6E6")], (cx, cy - 60), CIRCLE_R * 1.1))
    return c.image()


def circle_stars():
    c = canvas()
    cx, cy = CIRCLE_C
    c.ellipse(cx, cy, CIRCLE_R, CIRCLE_R, c.radial([(0, "#FFFFFF"), (0.8, "#EEE9F5"), (1, "#D6CEE4")], (cx, cy - 60), CIRCLE_R * 1.1))
    star_layer = Canvas(W, H, SS)
    pts = [(0.2, 0.3, 16), (0.78, 0.22, 22), (0.12, 0.62, 12), (0.86, 0.56, 14), (0.3, 0.1, 10), (0.66, 0.86, 12),
           (0.5, 0.05, 8), (0.06, 0.44, 9), (0.94, 0.36, 9), (0.22, 0.84, 14), (0.6, 0.16, 7)]
    for fx, fy, r in pts:
        x, y = cx - CIRCLE_R + fx * CIRCLE_R * 2, cy - CIRCLE_R + fy * CIRCLE_R * 2
        star = []
        for i in range(8):
            a = -math.pi / 2 + i * math.pi / 4
            rr = r if i % 2 == 0 else r * 0.32
            star.append((x + rr * math.cos(a), y + rr * math.sin(a)))
        star_layer.poly(star, "#FFFFFF")
        star_layer.glow(x, y, r * 1.8, "#FFFFFF", alpha=0.6)
    star_layer.clip(c.ellipse_mask(cx, cy, CIRCLE_R - 6, CIRCLE_R - 6))
    # stars in a slightly deeper tone, so the tint of an emotion keeps them visible
    sl = star_layer.img
    dark = Canvas(W, H, SS)
    dark.paint(sl.getchannel("A"), "#B7A8D4")
    c.img.alpha_composite(dark.img)
    return c.image()


def frame_ring(gold):
    """The ring round the circle, drawn behind the figure (the top frame)."""
    c = canvas()
    cx, cy = CIRCLE_C
    ring = c.line_mask(ellipse_pts(cx, cy, CIRCLE_R + 4, CIRCLE_R + 4, 160), 14 if gold else 9)
    if gold:
        c.paint(ring, c.linear([(0, "#FFF1B8"), (0.45, "#E8B94A"), (1, "#A8741F")], (0, cy - CIRCLE_R), (0, cy + CIRCLE_R)))
        c.paint(c.line_mask(ellipse_pts(cx, cy, CIRCLE_R + 4, CIRCLE_R + 4, 160), 3), "#FFF6D6", alpha=0.6)
        # gems at the top
        for a in (-90, -60, -120):
            r = math.radians(a)
            x, y = cx + math.cos(r) * (CIRCLE_R + 4), cy + math.sin(r) * (CIRCLE_R + 4)
            s = 16 if a == -90 else 10
            c.poly([(x, y - s), (x + s * 0.8, y), (x, y + s), (x - s * 0.8, y)], "#FF5C8A")
            c.poly([(x, y - s), (x + s * 0.8, y), (x, y)], "#FF9BB8")
    else:
        c.paint(ring, "#FFFFFF", alpha=0.9)
        c.paint(c.line_mask(ellipse_pts(cx, cy, CIRCLE_R + 18, CIRCLE_R + 18, 160), 3), "#FFFFFF", alpha=0.45)
    return c.image()


def frame_ornaments(gold):
    """Ornaments where the ring meets the shoulders, drawn in front of the figure
    (the bottom frame), so the ring seems to pass behind the character."""
    c = canvas()
    cx, cy = CIRCLE_C
    for side in (-1, 1):
        a = math.radians(90 - side * 48)
        x, y = cx + math.cos(a) * (CIRCLE_R + 4), cy + math.sin(a) * (CIRCLE_R + 4)
        if gold:
            for k, (dx, dy, r) in enumerate(((0, 0, 20), (side * -22, -30, 12), (side * 20, 26, 12))):
                c.ellipse(x + dx, y + dy, r * 1.3, r * 0.7,
                          c.linear([(0, "#FFF1B8"), (1, "#B8872C")], (0, y + dy - r), (0, y + dy + r)))
            c.poly([(x, y - 18), (x + 13, y), (x, y + 18), (x - 13, y)], "#FF5C8A")
            c.poly([(x, y - 18), (x + 13, y), (x, y)], "#FF9BB8")
        else:
            for k in range(3):
                c.ellipse(x + side * (k - 1) * -6, y - 22 + k * 22, 9 - abs(k - 1) * 2, 9 - abs(k - 1) * 2, "#FFFFFF")
    return c.image()


def circle_hearts():
    """A rosy circle scattered with small hearts in a deeper tone."""
    c = canvas()
    cx, cy = CIRCLE_C
    c.ellipse(cx, cy, CIRCLE_R, CIRCLE_R, c.radial([(0, "#FFFFFF"), (0.8, "#F3EAF2"), (1, "#DCCBDC")], (cx, cy - 60), CIRCLE_R * 1.1))
    layer = Canvas(W, H, SS)
    pts = [(0.18, 0.28, 20), (0.8, 0.2, 24), (0.1, 0.6, 14), (0.88, 0.58, 16), (0.34, 0.08, 12), (0.64, 0.9, 14),
           (0.5, 0.04, 9), (0.22, 0.86, 16), (0.92, 0.36, 10), (0.06, 0.42, 10), (0.62, 0.12, 8)]
    for fx, fy, r in pts:
        x, y = cx - CIRCLE_R + fx * CIRCLE_R * 2, cy - CIRCLE_R + fy * CIRCLE_R * 2
        heart = path((x, y + r), ((x - r * 1.6, y - r * 0.2), (x - r * 0.7, y - r * 1.4), (x, y - r * 0.5)),
                     ((x + r * 0.7, y - r * 1.4), (x + r * 1.6, y - r * 0.2), (x, y + r)))
        layer.poly(heart, "#FFFFFF")
    layer.clip(c.ellipse_mask(cx, cy, CIRCLE_R - 6, CIRCLE_R - 6))
    deep = Canvas(W, H, SS)
    deep.paint(layer.img.getchannel("A"), "#D49AB8")
    c.img.alpha_composite(deep.img)
    return c.image()


CIRCLE_DRAWERS = {"circle_plain": circle_plain, "circle_stars": circle_stars, "circle_hearts": circle_hearts}


def _flower(c, x, y, r, petal, heart="#FFC94A", turn=0.0):
    for k in range(5):
        a = turn + k * 2 * math.pi / 5
        c.ellipse(x + math.cos(a) * r * 0.62, y + math.sin(a) * r * 0.62, r * 0.5, r * 0.5, petal)
    c.ellipse(x, y, r * 0.34, r * 0.34, heart)


def frame_ring_flowers():
    """A leafy vine round the circle, flowers at the top (behind the figure)."""
    c = canvas()
    cx, cy = CIRCLE_C
    R = CIRCLE_R + 4
    c.paint(c.line_mask(ellipse_pts(cx, cy, R, R, 160), 8), "#6FBF73")
    for k in range(28):
        a = k * 2 * math.pi / 28
        x, y = cx + math.cos(a) * R, cy + math.sin(a) * R
        side = 1 if k % 2 else -1
        lx, ly = x + math.cos(a) * side * 14, y + math.sin(a) * side * 14
        leaf = ellipse_pts(lx, ly, 13, 6, 20)
        ca, sa = math.cos(a + math.pi / 2), math.sin(a + math.pi / 2)
        leaf = [(lx + (px - lx) * ca - (py - ly) * sa, ly + (px - lx) * sa + (py - ly) * ca) for px, py in leaf]
        c.poly(leaf, "#4E9E5A" if k % 2 else "#8AD08A")
    for a, r, petal in ((-90, 26, "#FF7AA0"), (-62, 18, "#FFB3C8"), (-118, 18, "#FFB3C8"), (-36, 14, "#FFFFFF"),
                        (-144, 14, "#FFFFFF")):
        t = math.radians(a)
        _flower(c, cx + math.cos(t) * R, cy + math.sin(t) * R, r, petal, turn=t)
    return c.image()


def frame_ornaments_flowers():
    """Flowers where the vine meets the shoulders (in front of the figure)."""
    c = canvas()
    cx, cy = CIRCLE_C
    R = CIRCLE_R + 4
    for side in (-1, 1):
        a = math.radians(90 - side * 48)
        x, y = cx + math.cos(a) * R, cy + math.sin(a) * R
        for dx, dy, r, petal in ((0, 0, 24, "#FF7AA0"), (side * -26, -30, 15, "#FFFFFF"), (side * 22, 28, 15, "#FFB3C8")):
            _flower(c, x + dx, y + dy, r, petal, turn=side * 0.4)
    return c.image()


# skin id -> (the ring behind the figure, the ornaments in front of it)
FRAME_DRAWERS = {
    "frame_plain": (lambda: frame_ring(False), lambda: frame_ornaments(False)),
    "frame_gold": (lambda: frame_ring(True), lambda: frame_ornaments(True)),
    "frame_flowers": (frame_ring_flowers, frame_ornaments_flowers),
}


# --- the cast ---------------------------------------------------------------------------------

HEROINE = dict(build=dict(shoulders=166, neck=26), outfit=heroine_outfit)
MIA = dict(build=dict(shoulders=172, neck=27), outfit=mia_outfit)
CONDUCTOR = dict(build=dict(shoulders=186, neck=34), outfit=conductor_outfit)
BUSKER = dict(build=dict(shoulders=180, neck=31), outfit=busker_outfit)
