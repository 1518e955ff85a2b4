"""The stages of "The Last Train" at the 1080 x 1920 reference, each in the layers
its animation moves: the rainy station platform with the arriving train and the
rain, the night carriage with the city passing the windows (and the suitcase
and ticket the player taps), and the city at dawn with its rising sun.
"""
import math
import os
import random

from PIL import ImageChops, ImageFilter

from .draw import Canvas, bezier, ellipse_pts, path, save, save_rgba, shade

W, H = 1080, 1920
SS = 2


def full(background=None):
    return Canvas(W, H, SS, background)


def skyline(c, rnd, base_y, colour, heights, width_range, window_colour, lit=0.3, top=None, spire=0.1):
    """A row of buildings standing on `base_y`, some windows lit."""
    x = -20
    m = c.mask()
    windows = Canvas(c.w, c.h, c.ss)
    while x < c.w + 20:
        w = rnd.randint(*width_range)
        h = rnd.randint(*heights)
        c.rect_mask(x, base_y - h, x + w, base_y + 4, m=m)
        if rnd.random() < spire:
            c.rect_mask(x + w / 2 - 3, base_y - h - 60, x + w / 2 + 3, base_y - h, m=m)
        elif rnd.random() < 0.3:
            c.rect_mask(x + w * 0.2, base_y - h - 18, x + w * 0.8, base_y - h, m=m)
        # windows
        for wy in range(int(base_y - h + 14), int(base_y - 10), 22):
            for wx in range(int(x + 8), int(x + w - 10), 16):
                if rnd.random() < lit:
                    windows.rect(wx, wy, wx + 8, wy + 11, window_colour, alpha=rnd.uniform(0.5, 1.0))
        x += w + rnd.randint(-6, 10)
    c.paint(m, colour)
    windows.clip(m)
    c.img.alpha_composite(windows.img)
    return m


# --- the station platform in the rain ---------------------------------------------------

def station_backdrop():
    rnd = random.Random(3)
    c = full()
    # the night sky over the city, warm where the city lights the clouds
    c.rect(0, 0, W, H, c.linear([(0, "#0E0B24"), (0.3, "#231A4A"), (0.52, "#5A3A6E"), (0.6, "#8E5A7A")], (0, 0), (0, 1160)))
    c.glow(760, 520, 420, "#B79BD8", alpha=0.25)
    # clouds lit from below
    for i in range(7):
        cx, cy = rnd.randint(-100, W + 100), rnd.randint(380, 760)
        c.ellipse(cx, cy, rnd.randint(220, 380), rnd.randint(40, 70), "#3B2B5E", alpha=0.55, blur=18)
    # the city far away, then nearer
    skyline(c, rnd, 1010, "#2C2148", (120, 320), (50, 110), "#FFCF7A", lit=0.18, spire=0.15)
    c.rect(0, 880, W, 1040, c.linear([(0, (140, 90, 130, 0)), (1, (140, 90, 130, 120))], (0, 880), (0, 1040)))
    skyline(c, rnd, 1040, "#1A1433", (60, 220), (80, 160), "#FFB85C", lit=0.25, spire=0.05)
    # the opposite platform and its fence
    c.rect(0, 1030, W, 1080, "#2A2440")
    c.rect(0, 1030, W, 1036, "#4B4270")
    for x in range(0, W, 36):
        c.rect(x, 990, x + 4, 1032, "#15112A")
    c.rect(0, 994, W, 999, "#15112A")
    # the track bed with two rails and sleepers
    c.rect(0, 1080, W, 1250, c.linear([(0, "#17131F"), (1, "#221C2C")], (0, 1080), (0, 1250)))
    for x in range(-20, W + 40, 48):
        c.poly([(x, 1206), (x + 30, 1206), (x + 26, 1222), (x - 4, 1222)], "#2E2634")
        c.poly([(x + 6, 1120), (x + 30, 1120), (x + 28, 1130), (x + 4, 1130)], "#2A2230")
    for y in (1118, 1202):
        c.rect(0, y, W, y + 8, "#6B6580")
        c.rect(0, y, W, y + 2, "#C9C3E0", alpha=0.8)
    # the near platform: wet concrete with the lamps mirrored in it
    c.rect(0, 1250, W, H, c.linear([(0, "#3A3450"), (0.25, "#2C2740"), (1, "#1B1828")], (0, 1250), (0, H)))
    c.rect(0, 1250, W, 1268, "#5B5478")
    c.rect(0, 1268, W, 1296, "#E8B94A")
    for x in range(0, W, 28):
        c.rect(x, 1272, x + 14, 1292, "#C99A30", alpha=0.6)
    # paving joints in perspective towards a point above the middle
    for i in range(-12, 13):
        x0 = W / 2 + i * 60
        x1 = W / 2 + i * 260
        c.line([(x0, 1300), (x1, H)], 2, "#14111E", alpha=0.5)
    for y in (1380, 1500, 1660, 1860):
        c.rect(0, y, W, y + 2, "#14111E", alpha=0.45)
    # the canopy: a steel roof at the top with hanging lamps
    c.rect(0, 0, W, 150, c.linear([(0, "#07060D"), (1, "#15111F")], (0, 0), (0, 150)))
    c.poly([(0, 150), (W, 150), (W, 200), (0, 230)], "#0C0A14")
    for x in range(-40, W + 80, 180):
        c.poly([(x, 0), (x + 18, 0), (x + 100, 150), (x + 82, 150)], "#1E1930")
    c.rect(0, 140, W, 152, "#2C2540")
    lamps = [(180, 300), (540, 300), (900, 300)]
    for lx, ly in lamps:
        c.rect(lx - 2, 150, lx + 2, ly - 20, "#0C0A14")
        c.poly([(lx - 46, ly), (lx + 46, ly), (lx + 26, ly - 26), (lx - 26, ly - 26)], "#191525")
        c.ellipse(lx, ly + 2, 34, 8, "#FFE6A8")
        # the light falling on the platform and its reflection
        c.poly([(lx - 40, ly), (lx + 40, ly), (lx + 300, 1300), (lx - 300, 1300)], "#FFD98A", alpha=0.07, blur=30)
        c.glow(lx, ly + 10, 140, "#FFD98A", alpha=0.55)
        c.glow(lx, 1280, 260, "#FFD98A", alpha=0.25, sy=60)
        c.rect(lx - 30, 1300, lx + 30, H, c.linear([(0, (255, 217, 138, 110)), (1, (255, 217, 138, 0))], (0, 1300), (0, 1800)),
               blur=14)
    # the platform number on a sign hanging from the roof, and a clock
    c.rect(356, 190, 364, 250, "#0C0A14")
    c.rect(716, 190, 724, 250, "#0C0A14")
    c.rect(300, 240, 780, 330, "#1F4E8C", r=14)
    c.rect(308, 248, 772, 322, "#2563A8", r=10)
    c.ellipse(360, 285, 30, 30, "#FFFFFF")
    c.text(360, 287, "3", 40, "#2563A8")
    for k, x in enumerate(range(420, 740, 44)):
        c.rect(x, 274, x + 30, 296, "#FFFFFF", r=4, alpha=0.85 if k % 2 == 0 else 0.55)
    clock_x, clock_y = 540, 420
    c.rect(clock_x - 3, 330, clock_x + 3, clock_y - 50, "#0C0A14")
    c.ellipse(clock_x, clock_y, 52, 52, "#0C0A14")
    c.ellipse(clock_x, clock_y, 44, 44, "#F4EFE2")
    for i in range(12):
        a = i * math.pi / 6
        c.line([(clock_x + 34 * math.cos(a), clock_y + 34 * math.sin(a)), (clock_x + 40 * math.cos(a), clock_y + 40 * math.sin(a))],
               3, "#2A2438")
    c.line([(clock_x, clock_y), (clock_x - 4, clock_y - 28)], 5, "#2A2438")  # almost midnight
    c.line([(clock_x, clock_y), (clock_x - 12, clock_y - 36)], 3, "#2A2438")
    c.ellipse(clock_x, clock_y, 4, 4, "#C23A66")
    # puddles on the platform holding the lamps and the sky, rings where drops fall
    for px, py, rx, ry in ((250, 1560, 190, 34), (760, 1700, 240, 40), (470, 1840, 160, 26)):
        m = c.ellipse_mask(px, py, rx, ry).filter(ImageFilter.GaussianBlur(3 * SS))
        c.paint(m, "#120F1E", alpha=0.4)
        c.paint(m, c.linear([(0, "#6A4A7E"), (1, "#2A2050")], (0, py - ry), (0, py + ry)), alpha=0.35)
        for lx, _ in lamps:
            if abs(lx - px) < rx + 60:
                c.paint(ImageChops.multiply(m, c.rect_mask(lx - 22, py - ry, lx + 22, py + ry)), "#FFE6A8", alpha=0.6, blur=6)
        rings = Canvas(W, H, SS)
        for _ in range(3):
            rx2, ry2 = rnd.uniform(px - rx * 0.6, px + rx * 0.6), rnd.uniform(py - ry * 0.3, py + ry * 0.3)
            rr = rnd.uniform(12, 26)
            rings.paint(rings.line_mask(ellipse_pts(rx2, ry2, rr, rr * 0.3, 40), 2), "#CFE0FF", alpha=0.5)
        rings.clip(m)
        c.img.alpha_composite(rings.img)
        c.paint(c.line_mask(ellipse_pts(px, py, rx, ry, 80, math.pi * 1.05, math.pi * 1.95), 2), "#8A7AB0", alpha=0.5)
    # a bench and a lamp post on the near platform
    c.rect(40, 1340, 320, 1366, "#4A2E2A", r=6)
    c.rect(40, 1372, 320, 1390, "#4A2E2A", r=6)
    c.rect(60, 1390, 72, 1470, "#15111F")
    c.rect(288, 1390, 300, 1470, "#15111F")
    c.rect(1000, 220, 1016, 1500, c.linear([(0, "#1E1930"), (1, "#0C0A14")], (0, 220), (0, 1500)))
    c.rect(988, 1490, 1028, 1510, "#0C0A14", r=4)
    return c.image()


def station_rain():
    """Streaks of rain over the whole screen, repeating from top to bottom."""
    rnd = random.Random(11)
    c = Canvas(W, H, 1)
    for _ in range(520):
        x, y = rnd.uniform(-40, W + 40), rnd.uniform(0, H)
        length = rnd.uniform(40, 110)
        a = rnd.uniform(0.18, 0.5)
        for dy in (0, H, -H):
            c.line([(x, y + dy), (x - length * 0.18, y + length + dy)], rnd.choice((1.5, 2, 2.5)), "#CFE0FF", alpha=a)
    return c.image()


def train(width=2300, height=470):
    """The night express, side view, its nose to the left."""
    c = Canvas(width, height, SS)
    body = "#D9DDE8"
    stripe = "#C23A66"
    # the nose and the carriages
    c.poly(path((180, 60), ((70, 60), (10, 200), (10, 300)), (10, 400), (width, 400), (width, 60)),
           c.linear([(0, "#F4F5FA"), (0.6, body), (1, "#9CA2B8")], (0, 60), (0, 400)))
    # windscreen
    c.poly(path((150, 90), ((90, 100), (50, 170), (44, 220)), (200, 220), (210, 90)), "#1B2240")
    c.poly([(160, 100), (200, 100), (196, 150), (120, 150)], "#FFFFFF", alpha=0.18)
    # headlight
    c.ellipse(40, 330, 18, 12, "#FFF6D0")
    c.glow(30, 330, 120, "#FFF2C0", alpha=0.6, sy=50)
    # stripe along the side
    c.rect(10, 262, width, 290, stripe)
    c.rect(10, 292, width, 300, "#FFC94A")
    # carriages: gaps, doors and lit windows
    x = 260
    while x < width - 100:
        for wx in range(int(x), int(x + 560), 120):
            if wx + 90 > width:
                break
            c.rect(wx, 120, wx + 90, 220, "#2B2F4A", r=12)
            c.rect(wx + 6, 126, wx + 84, 214, c.linear([(0, "#FFE3A0"), (1, "#F4B860")], (0, 126), (0, 214)), r=9)
            # silhouettes of travellers in some windows
            if (wx // 120) % 3 == 1:
                c.ellipse(wx + 44, 170, 16, 18, "#3A2E4A", alpha=0.7)
                c.rect(wx + 22, 186, wx + 66, 214, "#3A2E4A", r=10, alpha=0.7)
        door = x + 600
        c.rect(door, 110, door + 70, 390, "#BFC4D4", r=6)
        c.rect(door + 10, 130, door + 60, 210, "#2B2F4A", r=8)
        c.rect(door + 14, 134, door + 56, 206, "#FFE3A0", r=6)
        c.rect(door + 680 - 600 + 20, 60, door + 680 - 600 + 30, 400, "#4A4E66")
        x = door + 110
    c.rect(10, 394, width, 410, "#2B2F4A")
    # bogies and wheels
    for bx in range(200, width, 560):
        c.rect(bx - 10, 400, bx + 150, 430, "#1A1C28", r=8)
        for wx in (bx + 20, bx + 120):
            c.ellipse(wx, 432, 30, 30, "#121420")
            c.ellipse(wx, 432, 12, 12, "#6B6F85")
    c.rect(0, 400, width, 404, "#000000", alpha=0.3)
    return c.image()


# --- the carriage at night ---------------------------------------------------------------

# The windows and the luggage rack above them leave the picture's top 220 (the
# game's top bar: home, sound, crystals) to the ceiling.
WINDOWS = [(60, 480, 340, 950), (400, 480, 680, 950), (740, 480, 1020, 950)]
RACK = 70  # how far below its first place the rack hangs


def carriage_night(width=2160, height=620):
    """The city at night passing the windows; repeats every 1080 pixels."""
    rnd = random.Random(5)
    c = Canvas(width, height, SS)
    c.rect(0, 0, width, height, c.linear([(0, "#0D0B22"), (0.6, "#2A1E50"), (1, "#4A2E5E")], (0, 0), (0, height)))
    half = width // 2
    # the distant city and its lights, drawn once and repeated
    tile = Canvas(half, height, SS)
    skyline(tile, rnd, 470, "#231A44", (120, 340), (40, 100), "#FFCF7A", lit=0.22, spire=0.2)
    skyline(tile, rnd, 520, "#150F2C", (60, 200), (60, 130), "#FFB85C", lit=0.28)
    for _ in range(40):
        x, y = rnd.uniform(0, half), rnd.uniform(430, 600)
        colour = rnd.choice(("#FFD27A", "#FF8FB0", "#8FD4FF", "#FFFFFF"))
        tile.glow(x, y, rnd.uniform(10, 26), colour, alpha=rnd.uniform(0.4, 0.9))
    # power-line poles rushing by
    for x in (180, 720):
        tile.rect(x, 0, x + 10, height, "#07060F", alpha=0.85)
    tile.line([(0, 60), (half / 2, 90), (half, 60)], 2, "#07060F", alpha=0.7)
    img = tile.img
    c.img.alpha_composite(img, dest=(0, 0))
    c.img.alpha_composite(img, dest=(half * SS, 0))
    return c.image()


def carriage_glass():
    c = full()
    for x0, y0, x1, y1 in WINDOWS:
        m = c.rect_mask(x0, y0, x1, y1, r=40)
        c.paint(m, "#6A7BC0", alpha=0.12)
        sheen = c.poly_mask([(x0 + 40, y0), (x0 + 120, y0), (x0 - 30, y1), (x0 - 110, y1)])
        c.paint(ImageChops.multiply(m, sheen), "#FFFFFF", alpha=0.10)
        sheen = c.poly_mask([(x0 + 150, y0), (x0 + 170, y0), (x0 + 20, y1), (x0, y1)])
        c.paint(ImageChops.multiply(m, sheen), "#FFFFFF", alpha=0.08)
        # the warm carriage reflected in the lower part of the glass
        c.paint(ImageChops.multiply(m, c.rect_mask(x0, y1 - 120, x1, y1)), "#FFC07A", alpha=0.08, blur=20)
    return c.image()


def carriage_interior():
    c = full()
    # the ceiling: a shallow vault, darker at the edges, with two long lamps
    c.rect(0, 0, W, 300, c.linear([(0, "#3E2E2A"), (0.6, "#7A5E4C"), (1, "#9A7A62")], (0, 0), (0, 300)))
    for x0, x1 in ((0, 80), (W - 80, W)):
        c.rect(x0, 0, x1, 300, "#1A1014", alpha=0.35, blur=30)
    for k in range(1, 6):
        c.line([(k * W / 6, 0), (k * W / 6, 258)], 3, "#2E2220", alpha=0.35)
    c.poly([(0, 250), (W, 250), (W, 300), (0, 300)], "#5E463A")
    c.rect(0, 250, W, 256, "#B8987A", alpha=0.6)
    # one long lamp between the top bar's buttons and its crystal counter
    lx = W / 2
    c.glow(lx, 90, 420, "#FFE0A8", alpha=0.5, sy=170)
    c.rect(lx - 190, 64, lx + 190, 106, "#5A4438", r=20)
    c.rect(lx - 180, 70, lx + 180, 100, c.linear([(0, "#FFFDF2"), (1, "#FFE6B0")], (0, 70), (0, 100)), r=15)
    c.glow(lx, 86, 230, "#FFF3D6", alpha=0.5, sy=40)
    # the wall between and around the windows, warm in the lamps' light
    wall_mask = c.rect_mask(0, 300, W, 1100)
    for x0, y0, x1, y1 in WINDOWS:
        c.rect_mask(x0, y0, x1, y1, r=40, m=wall_mask, value=0)
    c.paint(wall_mask, c.linear([(0, "#F6EBD8"), (0.6, "#E6D4B8"), (1, "#CDB696")], (0, 300), (0, 1100)))
    wall_light = Canvas(W, H, SS)
    for lx in (380, 700):
        wall_light.glow(lx, 300, 460, "#FFE7B8", alpha=0.45)
    wall_light.clip(wall_mask)
    c.img.alpha_composite(wall_light.img)
    # the shadow the luggage rack throws, and a thin trim line along the wall
    c.rect(0, 384 + RACK, W, 420 + RACK, "#5A4030", alpha=0.25, blur=12)
    c.rect(0, 980, W, 992, "#B8A58A")
    # window frames: a deep recess, a rounded frame and a ledge
    for x0, y0, x1, y1 in WINDOWS:
        recess = ImageChops.subtract(c.rect_mask(x0 - 4, y0 - 4, x1 + 4, y1 + 4, r=44), c.rect_mask(x0 + 14, y0 + 22, x1 - 6, y1, r=34))
        c.paint(recess, "#3A2A20", alpha=0.55, blur=6)
        c.paint(c.line_mask(path((x0 + 40, y0), (x1 - 40, y0), ((x1 - 18, y0), (x1, y0 + 18), (x1, y0 + 40)), (x1, y1 - 40),
                                 ((x1, y1 - 18), (x1 - 18, y1), (x1 - 40, y1)), (x0 + 40, y1),
                                 ((x0 + 18, y1), (x0, y1 - 18), (x0, y1 - 40)), (x0, y0 + 40),
                                 ((x0, y0 + 18), (x0 + 18, y0), (x0 + 40, y0)), n=8), 18, round_caps=True),
                c.linear([(0, "#D8C6A6"), (0.5, "#B8A58A"), (1, "#8C7A62")], (0, y0), (0, y1)))
        c.paint(c.line_mask(path((x0 + 40, y0 - 6), (x1 - 40, y0 - 6), n=4), 3), "#FFF6E0", alpha=0.6)
        c.rect(x0 - 20, y1 + 30, x1 + 20, y1 + 44, "#3A2418", alpha=0.35, blur=6)
        c.rect(x0 - 16, y1 + 6, x1 + 16, y1 + 30, c.linear([(0, "#A07A5E"), (1, "#6A4A34")], (0, y1 + 6), (0, y1 + 30)), r=6)
        c.rect(x0 - 16, y1 + 6, x1 + 16, y1 + 10, "#D0A888", r=4)
        # curtains tied at the sides, folds in light and shade
        for side, xs in ((-1, x0 + 6), (1, x1 - 6)):
            pts = path((xs, y0 - 10), (xs - side * 60, y0 - 10),
                       ((xs - side * 40, y0 + 200), (xs - side * 10, y0 + 260), (xs - side * 26, y1 - 10)),
                       (xs, y1 - 10))
            m = c.poly_mask(pts)
            c.paint(m, c.linear([(0, "#C8486A"), (0.5, "#A03254"), (1, "#6E1E3A")], (0, y0), (0, y1)))
            folds = Canvas(W, H, SS)
            for k in range(1, 4):
                fx = xs - side * k * 14
                folds.line(bezier((fx, y0 - 10), (fx + side * 4, y0 + 120), (fx + side * 20, y0 + 250),
                                  (fx + side * 8, y1 - 10), 16), 4, "#4E1028", alpha=0.45)
                folds.line(bezier((fx - side * 5, y0 - 10), (fx - side * 1, y0 + 120), (fx + side * 15, y0 + 250),
                                  (fx + side * 3, y1 - 10), 16), 3, "#F28AA8", alpha=0.35)
            folds.clip(m)
            c.img.alpha_composite(folds.img)
            c.rect(min(xs, xs - side * 40) - 4, y0 + 250, max(xs, xs - side * 40) + 4, y0 + 264, "#E8B94A", r=5)
            c.rect(min(xs, xs - side * 40) - 4, y0 + 250, max(xs, xs - side * 40) + 4, y0 + 254, "#FFF1B8", r=3)
    # the luggage rack above the windows: chrome rails catching the light
    top, low = 330 + RACK, 370 + RACK
    c.rect(20, top, W - 20, top + 12, c.linear([(0, "#E6E8F0"), (1, "#7A7F93")], (0, top), (0, top + 12)), r=6)
    c.rect(20, low, W - 20, low + 10, c.linear([(0, "#C9CCD8"), (1, "#5E6378")], (0, low), (0, low + 10)), r=5)
    for x in range(40, W - 20, 60):
        c.rect(x, top + 6, x + 4, low + 8, "#8A8FA3")
    for x in (30, W - 34):
        c.rect(x, top, x + 8, top + 80, "#6B7085", r=3)
    # wood panelling below the windows, each panel bevelled and grained
    c.rect(0, 1000, W, 1720, c.linear([(0, "#94603F"), (1, "#5A3824")], (0, 1000), (0, 1720)))
    grain = Canvas(W, H, SS)
    rnd = random.Random(17)
    for _ in range(90):
        x = rnd.uniform(0, W)
        y = rnd.uniform(1010, 1700)
        grain.line(bezier((x, y), (x + 30, y + rnd.uniform(-6, 6)), (x + 80, y + rnd.uniform(-6, 6)), (x + 140, y), 10),
                   2, "#3E2416", alpha=rnd.uniform(0.15, 0.35))
    c.img.alpha_composite(grain.img)
    for x in range(0, W, 180):
        c.rect(x + 12, 1030, x + 168, 1470, "#7A4C32", r=12)
        c.rect(x + 12, 1030, x + 168, 1040, "#B8845E", r=4)
        c.rect(x + 12, 1460, x + 168, 1470, "#3E2416", r=4, alpha=0.6)
        c.rect(x + 24, 1050, x + 156, 1450, "#8A5A3C", r=8, alpha=0.5)
    c.rect(0, 1000, W, 1010, "#C09070")
    # the floor: a patterned runner down the aisle between dark boards
    c.rect(0, 1700, W, H, c.linear([(0, "#3A2E36"), (1, "#1E161E")], (0, 1700), (0, H)))
    for x in range(-200, W + 200, 90):
        c.line([(W / 2 + (x - W / 2) * 0.6, 1700), (x, H)], 2, "#4A3C44", alpha=0.6)
    runner = [(W / 2 - 180, 1700), (W / 2 + 180, 1700), (W / 2 + 300, H), (W / 2 - 300, H)]
    c.poly(runner, c.linear([(0, "#7A2440"), (1, "#4E1428")], (0, 1700), (0, H)))
    for t in (0.08, 0.92):
        c.line([(W / 2 - 180 + 360 * t, 1700), (W / 2 - 300 + 600 * t, H)], 6, "#E8B94A", alpha=0.8)
    for k in range(5):
        y = 1720 + k * 42
        half = 180 + (y - 1700) * 120 / 220
        c.line([(W / 2 - half * 0.5, y), (W / 2, y + 10), (W / 2 + half * 0.5, y)], 3, "#C8486A", alpha=0.6)
    c.rect(0, 1690, W, 1712, "#1A1014", alpha=0.5, blur=8)
    # the edges of the picture in a warm dusk, as the eye sees a lit room
    edge = Canvas(W, H, SS)
    edge.rect(0, 0, W, H, edge.radial([(0, (0, 0, 0, 0)), (0.7, (0, 0, 0, 0)), (1, (30, 14, 20, 255))], (W / 2, 820),
                                      W * 0.9, H * 0.7), alpha=0.45)
    c.img.alpha_composite(edge.img)
    return c.image()


def carriage_seats():
    """The row of seats facing us, between the places at the back and those in front."""
    c = full()
    seat = "#34509A"
    for sx in (20, 370, 720):
        c.rect(sx + 6, 1136, sx + 346, 1716, "#0A0A1A", r=44, alpha=0.45, blur=14)
        c.rect(sx, 1120, sx + 340, 1700, c.linear([(0, shade(seat, 1.25)), (0.5, seat), (1, shade(seat, 0.62))],
                                                  (0, 1120), (0, 1700)), r=40)
        c.rect(sx + 30, 1150, sx + 310, 1680, c.linear([(0, shade(seat, 1.08)), (1, shade(seat, 0.78))], (0, 1150), (0, 1680)),
               r=30)
        # quilted channels, each rounded by a light and a shade
        for k in range(1, 4):
            x = sx + 30 + k * 70
            c.rect(x - 3, 1180, x + 3, 1660, shade(seat, 0.6), alpha=0.8, r=3)
            c.rect(x + 4, 1180, x + 10, 1660, shade(seat, 1.35), alpha=0.35, r=3)
        c.glow(sx + 130, 1260, 140, "#FFFFFF", alpha=0.12, sy=90)
        # the headrest cover, its lace edge
        c.rect(sx + 66, 1140, sx + 274, 1214, "#000000", r=14, alpha=0.2, blur=4)
        c.rect(sx + 70, 1136, sx + 270, 1210, c.linear([(0, "#FFFDF6"), (1, "#E6DFD2")], (0, 1136), (0, 1210)), r=14)
        for x in range(int(sx + 80), int(sx + 266), 16):
            c.ellipse(x, 1210, 6, 5, "#F4F1EA")
        c.rect(sx + 70, 1196, sx + 270, 1200, "#D8D2C6")
        # piping along the seat's edge
        c.paint(c.line_mask(path((sx + 40, 1120), (sx + 300, 1120), ((sx + 330, 1120), (sx + 340, 1140), (sx + 340, 1170)),
                                 n=8), 4, round_caps=True), shade(seat, 1.5), alpha=0.6)
    return c.image()


def suitcase():
    c = Canvas(300, 220, SS)
    c.rect(60, 10, 240, 44, "#5A3A24", r=16)
    c.erase(c.rect_mask(86, 24, 214, 46, r=10))
    c.rect(10, 40, 290, 210, c.linear([(0, "#D9823A"), (1, "#A45A22")], (0, 40), (0, 210)), r=26)
    c.rect(10, 40, 290, 60, "#E8A060", r=20, alpha=0.6)
    for x in (70, 230):
        c.rect(x - 12, 40, x + 12, 210, "#7A4220")
        c.rect(x - 16, 110, x + 16, 136, "#E8B94A", r=5)
    # stickers of places visited
    c.ellipse(150, 140, 34, 34, "#F4F1EA")
    c.ellipse(150, 140, 26, 26, "#2563A8")
    c.text(150, 142, "★", 30, "#FFC94A")
    c.rect(160, 70, 210, 100, "#FF5C8A", r=6)
    return c.image()


def ticket():
    c = Canvas(220, 130, SS)
    shape = path((14, 10), (206, 10), (206, 48), ((194, 52), (194, 78), (206, 82)), (206, 120), (14, 120), (14, 82),
                 ((26, 78), (26, 52), (14, 48)))
    c.poly([(x + 4, y + 6) for x, y in shape], "#000000", alpha=0.25, blur=4)
    c.poly(shape, c.linear([(0, "#FFF3C4"), (1, "#F4D88A")], (0, 10), (0, 120)))
    c.rect(150, 10, 154, 120, "#C9A24A")
    for y in range(16, 118, 10):
        c.rect(150, y, 154, y + 5, "#FFF3C4")
    # a little train instead of a word, so the ticket reads in every language
    c.rect(44, 34, 128, 64, "#8C2E4A", r=10)
    for wx in (54, 76, 98):
        c.rect(wx, 40, wx + 14, 50, "#FFF3C4", r=3)
    for wx in (60, 112):
        c.ellipse(wx, 66, 6, 6, "#8C2E4A")
    c.rect(40, 74, 128, 80, "#C9A24A")
    c.rect(40, 88, 110, 94, "#C9A24A")
    c.text(181, 66, "23:58", 13, "#8C2E4A")
    return c.image()


def headphones():
    """The headphones notice on the station: a card with headphones and the sound
    they bring, shown only while voice acting asks the player to put them on."""
    c = Canvas(520, 520, SS)
    c.rect(24, 34, 496, 506, "#000000", r=70, alpha=0.35, blur=10)
    c.rect(20, 20, 500, 500, c.linear([(0, "#2E2450"), (1, "#1A1430")], (0, 20), (0, 500)), r=70)
    c.rect(34, 34, 486, 486, "#FFC94A", r=58, alpha=0.25)
    c.rect(40, 40, 480, 480, c.linear([(0, "#2E2450"), (1, "#1A1430")], (0, 40), (0, 480)), r=54)
    # the band over the head, then the two cups
    band = [(x, y) for x, y in ellipse_pts(260, 270, 150, 150, n=64, a0=math.pi, a1=2 * math.pi)]
    c.line(band, 30, "#F4F1EA")
    c.line(band, 12, "#D8D2C6")
    for cx in (110, 410):
        c.rect(cx - 44, 240, cx + 44, 380, c.linear([(0, "#FF7AA0"), (1, "#C23A66")], (0, 240), (0, 380)), r=30)
        c.rect(cx - 30, 258, cx + 30, 362, "#FFB3C8", r=20, alpha=0.35)
    # sound between the cups
    for i, r in enumerate((40, 72, 104)):
        arc = ellipse_pts(260, 310, r, r, n=24, a0=-0.55, a1=0.55)
        c.line(arc, 10, "#FFC94A", alpha=1.0 - i * 0.25)
        arc = ellipse_pts(260, 310, r, r, n=24, a0=math.pi - 0.55, a1=math.pi + 0.55)
        c.line(arc, 10, "#FFC94A", alpha=1.0 - i * 0.25)
    c.ellipse(260, 310, 14, 14, "#FFC94A")
    return c.image()


# --- the city at dawn ---------------------------------------------------------------------

def city_sky():
    rnd = random.Random(8)
    c = full()
    c.rect(0, 0, W, H, c.linear([(0, "#2A3A7A"), (0.28, "#6A5A9E"), (0.44, "#E08AA0"), (0.54, "#FFB07A"),
                                 (0.62, "#FFD59A")], (0, 0), (0, 1300)))
    for _ in range(40):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 420)
        c.ellipse(x, y, 2, 2, "#FFFFFF", alpha=rnd.uniform(0.3, 0.8) * (1 - y / 420))
    # clouds lit pink from below, long thin ones and a few puffs
    for cx, cy, rx in ((200, 560, 300), (820, 640, 360), (480, 760, 420), (960, 820, 260), (120, 900, 240)):
        c.ellipse(cx, cy, rx, 26, "#F4A0B0", alpha=0.7, blur=3)
        c.ellipse(cx + 20, cy + 10, rx * 0.8, 16, "#FFD0A8", alpha=0.8, blur=2)
        c.ellipse(cx - 30, cy - 10, rx * 0.7, 16, "#9A6AA6", alpha=0.5, blur=3)
    for cx, cy, rx in ((300, 420, 160), (860, 360, 130)):
        cloud(c, rnd, cx, cy, rx, "#8A6AB0", "#FFC0B0")
    # birds flying into the morning
    for x, y, s in ((640, 300, 14), (690, 330, 10), (600, 350, 9), (720, 280, 8), (260, 520, 8)):
        c.line(bezier((x - s, y - s * 0.3), (x - s * 0.5, y - s * 0.8), (x - s * 0.2, y - s * 0.5), (x, y), 8) +
               bezier((x, y), (x + s * 0.2, y - s * 0.5), (x + s * 0.5, y - s * 0.8), (x + s, y - s * 0.3), 8)[1:],
               max(2, s * 0.22), "#3A2A5E", alpha=0.8)
    return c.image()


def city_night():
    """The last of the night, fading out as the sun rises."""
    c = full()
    c.rect(0, 0, W, H, c.linear([(0, (14, 11, 36, 240)), (0.5, (35, 26, 74, 200)), (1, (35, 26, 74, 120))], (0, 0), (0, 1300)))
    return c.image()


def sun(size=700):
    c = Canvas(size, size, SS)
    r = size / 2
    # long soft rays round the sun, turning with it as it rises
    rays = Canvas(size, size, SS)
    for k in range(14):
        a = k * 2 * math.pi / 14 + 0.1
        w = 0.05 if k % 2 else 0.08
        rays.poly([(r, r), (r + math.cos(a - w) * r, r + math.sin(a - w) * r),
                   (r + math.cos(a + w) * r, r + math.sin(a + w) * r)], "#FFF0C8", alpha=0.25)
    fade = Canvas(size, size, SS)
    fade.glow(r, r, r, "#FFFFFF", power=1.4)
    rays.clip(fade.img.getchannel("A"))
    c.img.alpha_composite(rays.img.filter(ImageFilter.GaussianBlur(6 * SS)))
    c.glow(r, r, r, "#FFE2A0", alpha=0.7, power=2.2)
    c.glow(r, r, r * 0.45, "#FFF4D0", alpha=0.9, power=1.5)
    c.ellipse(r, r, 86, 86, c.radial([(0, "#FFFDF2"), (1, "#FFE08A")], (r, r), 86))
    return c.image()


def city_front():
    rnd = random.Random(21)
    c = full()
    # the city: far towers in haze, nearer blocks in violet
    m1 = skyline(c, rnd, 1180, "#B07AA6", (200, 520), (60, 130), "#FFE6B0", lit=0.08, spire=0.25)
    c.paint(m1, "#FFC8A0", alpha=0.25)
    skyline(c, rnd, 1230, "#6A4A86", (120, 340), (80, 170), "#FFD27A", lit=0.14, spire=0.1)
    skyline(c, rnd, 1270, "#3E2E5E", (60, 200), (100, 200), "#FFC060", lit=0.2)
    # the arrival platform in the morning light
    c.rect(0, 1270, W, H, c.linear([(0, "#8E6A8E"), (0.2, "#5E4A70"), (1, "#2E2440")], (0, 1270), (0, H)))
    c.rect(0, 1270, W, 1290, "#B894B0")
    c.rect(0, 1290, W, 1312, "#E8B94A")
    c.glow(540, 1300, 520, "#FFD59A", alpha=0.35, sy=90)
    for i in range(-12, 13):
        c.line([(W / 2 + i * 60, 1312), (W / 2 + i * 280, H)], 2, "#2A2038", alpha=0.35)
    # the sun's path on the wet platform
    c.rect(440, 1320, 640, H, c.linear([(0, (255, 220, 160, 130)), (1, (255, 220, 160, 0))], (0, 1320), (0, 1800)), blur=26)
    # the station's glass arch framing the sky
    arch = "#2A2040"
    pts = ellipse_pts(540, 1300, 620, 1180, 120, math.pi, 2 * math.pi)
    c.line(pts, 34, arch)
    inner = ellipse_pts(540, 1300, 560, 1110, 120, math.pi, 2 * math.pi)
    c.line(inner, 10, arch)
    for k in range(1, 12):
        a = math.pi + k * math.pi / 12
        c.line([(540 + 560 * math.cos(a), 1300 + 1110 * math.sin(a)), (540 + 620 * math.cos(a), 1300 + 1180 * math.sin(a))],
               8, arch)
    # the glass between the ribs catches the morning
    glass = c.ellipse_mask(540, 1300, 556, 1106)
    c.paint(ImageChops.multiply(glass, c.rect_mask(0, 0, W, 1300)), "#FFE6C8", alpha=0.06)
    # pillars at the sides and a hanging lamp, off now
    for x0 in (0, W - 90):
        c.rect(x0, 0, x0 + 90, H, c.linear([(0, "#2A2040"), (1, "#1A1428")], (0, 0), (0, H)))
        c.rect(x0 + 10, 0, x0 + 18, H, "#4A3A66", alpha=0.7)
    c.rect(0, 1440, 90, 1470, "#3A2E52")
    c.rect(W - 90, 1440, W, 1470, "#3A2E52")
    return c.image()


# --- the rooftop at the end of the night -----------------------------------------------------

def rooftop_sky():
    """The sky over the roofs just before dawn: night above, a rose band low on
    the horizon, a last big moon and stars."""
    rnd = random.Random(31)
    c = full()
    c.rect(0, 0, W, H, c.linear([(0, "#120E2E"), (0.25, "#2A2160"), (0.45, "#5B3F8A"), (0.56, "#C46A9A"),
                                 (0.62, "#F4A27A"), (0.7, "#FFD1A0")], (0, 0), (0, 1400)))
    for _ in range(120):
        x, y = rnd.uniform(0, W), rnd.uniform(0, 720)
        r = rnd.choice((1.5, 2, 2, 3))
        c.ellipse(x, y, r, r, "#FFFFFF", alpha=rnd.uniform(0.35, 0.95) * (1 - y / 900))
    c.glow(800, 420, 360, "#E8DFFF", alpha=0.35)
    c.ellipse(800, 420, 96, 96, c.radial([(0, "#FFFDF2"), (1, "#E9E2FF")], (780, 400), 110))
    for cx, cy, r in ((770, 400, 14), (830, 450, 10), (790, 470, 8)):
        c.ellipse(cx, cy, r, r, "#D8CFF2", alpha=0.6)
    # soft clouds below the moon and along the horizon, lit from below
    for cx, cy, rx in ((620, 680, 200), (200, 830, 300), (900, 900, 240), (460, 1010, 360)):
        cloud(c, rnd, cx, cy, rx, "#6A4C8E", "#F6B8C8")
    return c.image()


def cloud(c, rnd, cx, cy, rx, body, lit):
    """A flat-bottomed cloud of overlapping puffs, its underside catching `lit`."""
    puffs = []
    n = max(4, int(rx / 40))
    for k in range(n):
        t = (k + 0.5) / n
        r = rx * (0.22 + 0.28 * math.sin(math.pi * t)) * rnd.uniform(0.85, 1.1)
        puffs.append((cx - rx + 2 * rx * t, cy - r * 0.5, r))
    m = c.mask()
    for x, y, r in puffs:
        c.ellipse_mask(x, y, r, r * 0.8, m=m)
    m = ImageChops.multiply(m, c.rect_mask(cx - rx * 1.3, cy - rx, cx + rx * 1.3, cy + 4))
    c.paint(m, body, alpha=0.55, blur=2)
    under = ImageChops.multiply(m, c.rect_mask(cx - rx * 1.3, cy - rx * 0.12, cx + rx * 1.3, cy + 4))
    c.paint(under, lit, alpha=0.55, blur=4)
    top = c.mask()
    for x, y, r in puffs:
        c.ellipse_mask(x - r * 0.2, y - r * 0.25, r * 0.6, r * 0.45, m=top)
    c.paint(ImageChops.multiply(top, m), "#FFFFFF", alpha=0.12, blur=6)


def rooftop_city():
    """The city below the roof, lit windows going out one by one towards morning."""
    rnd = random.Random(37)
    c = full()
    m = skyline(c, rnd, 1160, "#6E5088", (160, 420), (50, 110), "#FFE6B0", lit=0.12, spire=0.2)
    c.paint(m, "#F4A27A", alpha=0.18)
    skyline(c, rnd, 1220, "#3E2E66", (120, 320), (70, 150), "#FFD27A", lit=0.22, spire=0.1)
    skyline(c, rnd, 1270, "#241A44", (60, 200), (90, 180), "#FFC060", lit=0.3)
    # a haze where the city meets the sky
    c.rect(0, 1000, W, 1200, c.linear([(0, (244, 162, 122, 0)), (1, (244, 162, 122, 70))], (0, 1000), (0, 1200)))
    return c.image()


def rooftop_front():
    """The roof they stand on: a parapet, a water tower, plants and crates, and
    the string of bulbs someone hung between the chimneys."""
    c = full()
    # the water tower on the left, against the sky
    tower = "#1C1430"
    for x in (70, 250):
        c.rect(x, 760, x + 14, 1300, tower)
    c.line([(84, 900), (250, 1100)], 8, tower)
    c.line([(250, 900), (84, 1100)], 8, tower)
    c.rect(40, 600, 300, 790, c.linear([(0, "#3A2A4E"), (1, "#22183A")], (40, 0), (300, 0)), r=10)
    for x in range(56, 300, 34):
        c.rect(x, 604, x + 4, 786, "#15102A", alpha=0.7)
    c.poly([(30, 606), (170, 520), (310, 606)], "#2A1F40")
    c.rect(30, 600, 310, 612, "#4A3A66")
    c.glow(170, 700, 200, "#F4A27A", alpha=0.12)
    # a chimney and an antenna on the right
    c.rect(900, 1040, 990, 1300, "#2A1F40")
    c.rect(890, 1030, 1000, 1056, "#3A2E52")
    c.rect(1010, 700, 1018, 1300, tower)
    for y, w in ((760, 60), (820, 90), (880, 120)):
        c.rect(1014 - w / 2, y, 1014 + w / 2, y + 6, tower)
    c.ellipse(1014, 696, 9, 9, "#FF5C5C")
    c.glow(1014, 696, 40, "#FF5C5C", alpha=0.6)
    # the parapet and the roof's floor in perspective, lit from the dawn
    c.rect(0, 1290, W, 1370, c.linear([(0, "#5E4A78"), (1, "#3A2C52")], (0, 1290), (0, 1370)))
    c.rect(0, 1284, W, 1298, "#8A72A6")
    for x in range(0, W, 90):
        c.rect(x, 1298, x + 2, 1370, "#2A1F40", alpha=0.6)
    c.rect(0, 1370, W, H, c.linear([(0, "#4A3A60"), (0.3, "#34284A"), (1, "#1A1428")], (0, 1370), (0, H)))
    c.glow(540, 1380, 620, "#F4A27A", alpha=0.22, sy=110)
    for i in range(-12, 13):
        c.line([(W / 2 + i * 70, 1370), (W / 2 + i * 300, H)], 2, "#1A1428", alpha=0.4)
    for y in (1450, 1560, 1710, 1900):
        c.rect(0, y, W, y + 2, "#1A1428", alpha=0.35)
    # plants in pots and a stack of crates along the parapet
    for x, s in ((120, 1.0), (210, 0.8)):
        c.rect(x - 40 * s, 1300 - 70 * s, x + 40 * s, 1300, "#B8643C", r=6)
        c.rect(x - 46 * s, 1300 - 78 * s, x + 46 * s, 1300 - 64 * s, "#D07A4A", r=4)
        for k in range(7):
            a = math.pi * (1.1 + 0.8 * k / 6)
            tip = (x + math.cos(a) * 110 * s, 1300 - 70 * s + math.sin(a) * 120 * s)
            c.line([(x, 1300 - 72 * s), tip], 14 * s, "#3E8A5A" if k % 2 else "#5AAE6E")
    for x, y, w, h in ((800, 1210, 130, 90), (820, 1130, 100, 80)):
        c.rect(x, y, x + w, y + h, "#8A5A3C", r=4)
        c.rect(x + 8, y + 8, x + w - 8, y + h - 8, "#A87450", r=3)
        c.line([(x + 10, y + 10), (x + w - 10, y + h - 10)], 6, "#8A5A3C")
    return c.image()


BULBS = [(k / 14.0) for k in range(15)]


def rooftop_lights():
    """The string of bulbs, in two strands sagging across the roof; warm and
    glowing, drawn on their own so they can twinkle."""
    c = full()
    strands = [((300, 600), (1010, 760), 180), ((0, 900), (900, 1040), 140)]
    for (x0, y0), (x1, y1), sag in strands:
        pts = [(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)) for t in [i / 40 for i in range(41)]]
        c.line(pts, 3, "#120E22")
        for t in BULBS:
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)
            c.rect(x - 4, y, x + 4, y + 10, "#2A2238")
            c.glow(x, y + 22, 46, "#FFC46A", alpha=0.55)
            c.ellipse(x, y + 22, 10, 13, c.radial([(0, "#FFFBE6"), (1, "#FFC46A")], (x - 3, y + 18), 14))
    return c.image()


def station(out):
    save(station_backdrop(), os.path.join(out, "Station", "Backdrop.png"))
    save(station_rain(), os.path.join(out, "Station", "Rain.png"))
    save(train(), os.path.join(out, "Station", "Train.png"))
    save(headphones(), os.path.join(out, "Station", "Headphones.png"))


def carriage(out):
    save(carriage_night(), os.path.join(out, "Carriage", "Night.png"))
    save_rgba(carriage_glass(), os.path.join(out, "Carriage", "Glass.png"))
    save_rgba(carriage_interior(), os.path.join(out, "Carriage", "Interior.png"))
    save_rgba(carriage_seats(), os.path.join(out, "Carriage", "Seats.png"))
    save(suitcase(), os.path.join(out, "Carriage", "Suitcase.png"))
    save(ticket(), os.path.join(out, "Carriage", "Ticket.png"))


def city(out):
    save(city_sky(), os.path.join(out, "City", "Sky.png"))
    save_rgba(city_night(), os.path.join(out, "City", "Night.png"))
    save_rgba(sun(), os.path.join(out, "City", "Sun.png"))
    save_rgba(city_front(), os.path.join(out, "City", "Front.png"))


def rooftop(out):
    save(rooftop_sky(), os.path.join(out, "Rooftop", "Sky.png"))
    save_rgba(rooftop_city(), os.path.join(out, "Rooftop", "City.png"))
    save_rgba(rooftop_front(), os.path.join(out, "Rooftop", "Front.png"))
    save_rgba(rooftop_lights(), os.path.join(out, "Rooftop", "Lights.png"))


STAGES = {"station": station, "carriage": carriage, "city": city, "rooftop": rooftop}


def all_stages(out):
    for draw in STAGES.values():
        draw(out)
