#!/usr/bin/env python3
"""Draws the sprites of the game's windows (data/Sprites/Windows/*.png).

Run from the repository root: python3 scripts/make_window_art.py
Every picture is computed here from distance functions (edges anti-aliased by
their distance to the pixel centre); nothing is downloaded. Icons are white so
that a window tints them with its own colours. The story's cover, the logo
and the loading screen's art are drawn by scripts/make_story_art.py.
"""
import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "data", "Sprites", "Windows")


def write_png(path, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..1, x and y in pixels (centre of the pixel)."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            r, g, b, a = pixel(x + 0.5, y + 0.5)
            rows.extend(int(round(max(0.0, min(1.0, v)) * 255)) for v in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def sidecar(name, border):
    with open(os.path.join(OUT, name + ".sprite.json"), "w") as f:
        f.write('{"border": [%d, %d, %d, %d]}\n' % tuple(border))


# --- distance functions (negative inside), in pixels ---------------------------

def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


def cover(d):
    return clamp(0.5 - d)


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_box(x, y, cx, cy, hw, hh, r=0.0):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) - r


def sd_polygon(x, y, pts):
    d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
    s = 1.0
    n = len(pts)
    j = n - 1
    for i in range(n):
        ex, ey = pts[j][0] - pts[i][0], pts[j][1] - pts[i][1]
        wx, wy = x - pts[i][0], y - pts[i][1]
        t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
        bx, by = wx - ex * t, wy - ey * t
        d = min(d, bx * bx + by * by)
        c1 = y >= pts[i][1]
        c2 = y < pts[j][1]
        c3 = ex * wy > ey * wx
        if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
            s = -s
        j = i
    return s * math.sqrt(d)


def union(*ds):
    return min(ds)


def subtract(a, b):
    return max(a, -b)


def white(alpha):
    return (1.0, 1.0, 1.0, alpha)


def shape(size, sdf):
    def f(x, y):
        return white(cover(sdf(x, y)))
    return size, size, f


# --- panels -------------------------------------------------------------------

def premium(size, radius):
    """The background of an answer that costs crystals: warm gold, lighter at the
    top, with a thin bright rim, sliced like the plain answer's rounded panel."""
    def f(x, y):
        d = sd_box(x, y, size / 2, size / 2, size / 2 - 1, size / 2 - 1, radius)
        a = cover(d)
        t = y / size
        c = [1.0, 0.93 - 0.10 * t, 0.70 - 0.22 * t]
        rim = clamp(1 - abs(d + 3) / 2.5)
        c = [v + (1 - v) * rim * 0.7 for v in c]
        return (c[0], c[1], c[2], a)
    return size, size, f


def plate(size, radius, top, bottom):
    """A pill with a vertical gradient from `top` to `bottom` (r, g, b) and a soft
    light line along its upper edge: the speaker's name plate."""
    def f(x, y):
        a = cover(sd_box(x, y, size / 2, size / 2, size / 2 - 1, size / 2 - 1, radius))
        t = y / size
        c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)]
        if y < size * 0.22:
            c = [v + (1 - v) * 0.18 for v in c]
        return (c[0], c[1], c[2], a)
    return size, size, f


def rounded(size, radius):
    return shape(size, lambda x, y: sd_box(x, y, size / 2, size / 2, size / 2 - 1, size / 2 - 1, radius))


def shadow(size, radius, blur):
    inner = size / 2 - blur - 1

    def f(x, y):
        d = sd_box(x, y, size / 2, size / 2, inner, inner, radius)
        a = clamp(1 - (d + blur * 0.15) / blur) if d > 0 else 1.0
        return (0.0, 0.0, 0.0, a * a * 0.55)
    return size, size, f


def outline(size, radius, width):
    def f(x, y):
        d = sd_box(x, y, size / 2, size / 2, size / 2 - 1, size / 2 - 1, radius)
        return white(cover(max(d, -d - width)))
    return size, size, f


def gradient(h, down=True):
    """Transparent at the top and opaque at the bottom (or the other way round)."""
    def f(x, y):
        t = y / h if down else 1 - y / h
        return white(t * t * (3 - 2 * t))
    return 4, h, f


def glow(size):
    def f(x, y):
        r = math.hypot(x - size / 2, y - size / 2) / (size / 2)
        a = clamp(1 - r)
        return white(a * a)
    return size, size, f


def ring(size, width):
    def f(x, y):
        d = abs(math.hypot(x - size / 2, y - size / 2) - (size / 2 - width / 2 - 2)) - width / 2
        return white(cover(d))
    return size, size, f


# --- bubble tails ---------------------------------------------------------------

def tail_outloud():
    # A tail on the bubble's top edge (bottom of the picture) pointing up at the speaker.
    pts = [(48, 6), (92, 118), (4, 118)]
    return shape_wh(96, 120, lambda x, y: sd_polygon(x, y, pts) - 2)


def tail_think():
    def d(x, y):
        return union(sd_circle(x, y, 48, 98, 20), sd_circle(x, y, 52, 54, 13), sd_circle(x, y, 46, 20, 8))
    return shape_wh(96, 120, d)


def shape_wh(w, h, sdf):
    def f(x, y):
        return white(cover(sdf(x, y)))
    return w, h, f


# --- icons (96 x 96, white) ------------------------------------------------------

S = 96


def icon_home(x, y):
    roof = sd_polygon(x, y, [(48, 12), (88, 48), (8, 48)])
    body = sd_box(x, y, 48, 62, 28, 24, 3)
    door = sd_box(x, y, 48, 74, 9, 13, 2)
    return subtract(union(roof, body), door)


def icon_sound(x, y):
    body = sd_polygon(x, y, [(12, 36), (30, 36), (52, 16), (52, 80), (30, 60), (12, 60)]) - 2
    wave1 = abs(sd_circle(x, y, 52, 48, 18)) - 4
    wave2 = abs(sd_circle(x, y, 52, 48, 32)) - 4
    waves = max(union(wave1, wave2), -(x - 60), abs(y - 48) - (x - 52) * 1.0)
    return union(body, waves)


def icon_sound_off(x, y):
    """The speaker of icon_sound with a cross where its waves were: the sound is off."""
    body = sd_polygon(x, y, [(12, 36), (30, 36), (52, 16), (52, 80), (30, 60), (12, 60)]) - 2
    cross = union(sd_segment(x, y, 62, 34, 86, 62, 5), sd_segment(x, y, 86, 34, 62, 62, 5))
    return union(body, cross)


def icon_music(x, y):
    return union(sd_circle(x, y, 30, 72, 13), sd_circle(x, y, 70, 62, 13),
                 sd_box(x, y, 40, 44, 4, 30), sd_box(x, y, 80, 38, 4, 26),
                 sd_polygon(x, y, [(36, 14), (84, 6), (84, 22), (36, 30)]))


def icon_bell(x, y):
    dome = sd_circle(x, y, 48, 44, 26)
    dome = union(dome, sd_box(x, y, 48, 58, 26, 12))
    lip = sd_box(x, y, 48, 72, 36, 5, 4)
    return union(dome, lip, sd_circle(x, y, 48, 84, 8), sd_circle(x, y, 48, 14, 6))


def icon_gear(x, y):
    r = math.hypot(x - 48, y - 48)
    a = math.atan2(y - 48, x - 48)
    teeth = 30 + 8 * clamp(math.cos(a * 8) * 3 + 0.5, 0, 1)
    d = r - teeth
    return max(d, -(r - 13))


def icon_close(x, y):
    return union(sd_segment(x, y, 22, 22, 74, 74, 7), sd_segment(x, y, 74, 22, 22, 74, 7))


def icon_replay(x, y):
    r = math.hypot(x - 48, y - 50)
    a = math.atan2(y - 50, x - 48)
    arc = abs(r - 28) - 7
    gap = a > -math.pi / 2 and a < -math.pi / 10
    if gap:
        arc = max(arc, 4.0)
    head = sd_polygon(x, y, [(48, 6), (70, 22), (48, 38)])
    return union(arc, head)


def icon_share(x, y):
    return union(sd_circle(x, y, 72, 20, 12), sd_circle(x, y, 24, 48, 12), sd_circle(x, y, 72, 76, 12),
                 sd_segment(x, y, 72, 20, 24, 48, 4), sd_segment(x, y, 24, 48, 72, 76, 4))


def icon_chat(x, y):
    body = sd_box(x, y, 48, 42, 38, 28, 14)
    tail = sd_polygon(x, y, [(26, 62), (44, 66), (20, 86)])
    dots = union(sd_circle(x, y, 30, 42, 5), sd_circle(x, y, 48, 42, 5), sd_circle(x, y, 66, 42, 5))
    return subtract(union(body, tail), dots)


def icon_play(x, y):
    return sd_polygon(x, y, [(28, 14), (82, 48), (28, 82)]) - 3


def icon_chevron(x, y):
    return union(sd_segment(x, y, 60, 16, 32, 48, 7), sd_segment(x, y, 32, 48, 60, 80, 7))


def icon_chevron_right(x, y):
    return icon_chevron(S - x, y)


def icon_heart(x, y):
    return union(sd_circle(x, y, 33, 36, 20), sd_circle(x, y, 63, 36, 20),
                 sd_polygon(x, y, [(14, 44), (82, 44), (48, 84)]))


def icon_pencil(x, y):
    return union(sd_segment(x, y, 24, 72, 70, 26, 10),
                 sd_polygon(x, y, [(12, 84), (16, 64), (32, 80)]))


def icon_down(x, y):
    return sd_polygon(x, y, [(18, 30), (78, 30), (48, 70)]) - 4


def sparkle(size):
    """A four-pointed glint with concave sides."""
    c = size / 2

    def f(x, y):
        dx, dy = abs(x - c) / c, abs(y - c) / c
        # the astroid |x|^(2/3) + |y|^(2/3) = 1, its distance approximated
        v = dx ** (2 / 3) + dy ** (2 / 3) if dx + dy > 0 else 0
        d = (v - 1) * c * 0.6
        core = clamp(1 - math.hypot(dx, dy) * 2.2)
        return white(max(cover(d), core))
    return size, size, f


def icon_back(x, y):
    return union(sd_segment(x, y, 20, 48, 76, 48, 7), sd_segment(x, y, 20, 48, 44, 24, 7),
                 sd_segment(x, y, 20, 48, 44, 72, 7))


# --- coloured pictures -------------------------------------------------------------

def crystal(size):
    """A cut gem: light facets on the upper left, deep ones on the lower right."""
    c = size / 2
    outline_pts = [(c - 0.42 * size, c - 0.12 * size), (c - 0.2 * size, c - 0.36 * size),
                   (c + 0.2 * size, c - 0.36 * size), (c + 0.42 * size, c - 0.12 * size),
                   (c, c + 0.42 * size)]
    top = c - 0.12 * size

    def f(x, y):
        d = sd_polygon(x, y, outline_pts) * 1.0
        a = cover(d)
        if a <= 0:
            return (0, 0, 0, 0)
        if y < top:
            # the crown: three facets
            if x < c - 0.12 * size:
                col = (0.62, 0.94, 1.0)
            elif x > c + 0.12 * size:
                col = (0.30, 0.74, 0.96)
            else:
                col = (0.85, 0.99, 1.0)
        else:
            # the pavilion: two facets split in the middle
            col = (0.38, 0.84, 1.0) if x < c else (0.16, 0.55, 0.88)
        # thin dark seams between facets
        seam = min(abs(y - top), abs(x - c) if y > top else 99,
                   abs(x - (c - 0.12 * size)) if y < top else 99,
                   abs(x - (c + 0.12 * size)) if y < top else 99)
        k = 0.82 + 0.18 * clamp(seam / 1.5)
        return (col[0] * k, col[1] * k, col[2] * k, a)
    return size, size, f


def emblem(size):
    """The game's emblem: a crescent moon with a star, in warm gold."""
    c = size / 2

    def f(x, y):
        moon = subtract(sd_circle(x, y, c - 4, c, size * 0.4), sd_circle(x, y, c + size * 0.16, c - size * 0.1, size * 0.34))
        pts = []
        for i in range(10):
            ang = -math.pi / 2 + i * math.pi / 5
            r = size * (0.14 if i % 2 == 0 else 0.06)
            pts.append((c + size * 0.2 + r * math.cos(ang), c - size * 0.02 + r * math.sin(ang)))
        star = sd_polygon(x, y, pts)
        d = union(moon, star)
        a = cover(d)
        t = y / size
        return (1.0, 0.86 - 0.22 * t, 0.42 - 0.2 * t, a)
    return size, size, f


def main():
    os.makedirs(OUT, exist_ok=True)

    def put(name, art, border=None):
        w, h, f = art
        write_png(os.path.join(OUT, name + ".png"), w, h, f)
        if border:
            sidecar(name, border)

    put("Rounded", rounded(128, 40), [44, 44, 44, 44])
    put("Pill", rounded(64, 31), [31, 31, 31, 31])
    put("PremiumAnswer", premium(128, 40), [44, 44, 44, 44])
    put("PlateFemale", plate(64, 31, (0.93, 0.35, 0.62), (0.78, 0.19, 0.50)), [31, 31, 31, 31])
    put("PlateMale", plate(64, 31, (0.29, 0.50, 0.90), (0.17, 0.33, 0.72)), [31, 31, 31, 31])
    put("Outline", outline(128, 40, 5), [44, 44, 44, 44])
    put("Shadow", shadow(160, 40, 30), [76, 76, 76, 76])
    put("Gradient", gradient(256))
    put("GradientUp", gradient(256, down=False))
    put("Glow", glow(256))
    put("Ring", ring(256, 22))
    put("Disc", shape(256, lambda x, y: sd_circle(x, y, 128, 128, 126)))
    put("TailOutloud", tail_outloud())
    put("TailThink", tail_think())
    for name, sdf in (("Home", icon_home), ("Sound", icon_sound), ("Music", icon_music),
                      ("Bell", icon_bell), ("Gear", icon_gear), ("Close", icon_close),
                      ("Replay", icon_replay), ("Share", icon_share), ("Chat", icon_chat),
                      ("Play", icon_play), ("Chevron", icon_chevron), ("ChevronRight", icon_chevron_right), ("Heart", icon_heart),
                      ("Pencil", icon_pencil), ("Back", icon_back), ("Down", icon_down)):
        put("Icon" + name, shape(S, sdf))
    put("IconSoundOff", shape(S, icon_sound_off))
    put("Crystal", crystal(128))
    put("Sparkle", sparkle(128))
    put("Emblem", emblem(256))
    print("sprites written to", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
