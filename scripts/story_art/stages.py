"""The stages of "The Last Train" at the 1080 x 1920 reference, each in the layers
its animation moves: the rainy station platform with the arriving train and the
rain, the night carriage with the city passing the windows (and the suitcase
and ticket the player taps), and the city at dawn with its rising sun.
"""
import math
import os
import random

from PIL import ImageChops, ImageFilter

from .draw import Canvas, bezier, ellipse_pts, mix, path, rgb, save, save_rgba, shade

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

WINDOWS = [(60, 440, 340, 930), (400, 440, 680, 930), (740, 440, 1020, 930)]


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
    wall = "#EADCC6"
    # ceiling with its lights
    c.rect(0, 0, W, 300, c.linear([(0, "#5A4438"), (1, "#8C6E58")], (0, 0), (0, 300)))
    c.poly([(0, 260), (W, 260), (W, 300), (0, 300)], "#6E5444")
    for lx in (270, 810):
        c.rect(lx - 150, 70, lx + 150, 100, "#FFF3D6", r=15)
        c.glow(lx, 90, 320, "#FFE0A8", alpha=0.5, sy=140)
    # the wall between and around the windows
    wall_mask = c.rect_mask(0, 300, W, 1100)
    for x0, y0, x1, y1 in WINDOWS:
        c.rect_mask(x0, y0, x1, y1, r=40, m=wall_mask, value=0)
    c.paint(wall_mask, c.linear([(0, "#F4E8D4"), (1, "#D9C6A8")], (0, 300), (0, 1100)))
    c.glow(270, 300, 420, "#FFE7B8", alpha=0.35)
    c.glow(810, 300, 420, "#FFE7B8", alpha=0.35)
    # window frames with rounded corners and a ledge
    for x0, y0, x1, y1 in WINDOWS:
        c.paint(c.line_mask(path((x0 + 40, y0), (x1 - 40, y0), ((x1 - 18, y0), (x1, y0 + 18), (x1, y0 + 40)), (x1, y1 - 40),
                                 ((x1, y1 - 18), (x1 - 18, y1), (x1 - 40, y1)), (x0 + 40, y1),
                                 ((x0 + 18, y1), (x0, y1 - 18), (x0, y1 - 40)), (x0, y0 + 40),
                                 ((x0, y0 + 18), (x0 + 18, y0), (x0 + 40, y0)), n=8), 18, round_caps=True),
                c.linear([(0, "#B8A58A"), (1, "#8C7A62")], (0, y0), (0, y1)))
        c.rect(x0 - 16, y1 + 6, x1 + 16, y1 + 30, "#7A5A44", r=6)
        c.rect(x0 - 16, y1 + 6, x1 + 16, y1 + 12, "#A07A5E", r=4)
        # curtains tied at the sides
        for side, xs in ((-1, x0 + 6), (1, x1 - 6)):
            pts = path((xs, y0 - 10), (xs - side * 60, y0 - 10),
                       ((xs - side * 40, y0 + 200), (xs - side * 10, y0 + 260), (xs - side * 26, y1 - 10)),
                       (xs, y1 - 10))
            c.poly(pts, c.linear([(0, "#B03A5A"), (1, "#7E2442")], (0, y0), (0, y1)))
            c.rect(min(xs, xs - side * 40) - 4, y0 + 250, max(xs, xs - side * 40) + 4, y0 + 264, "#E8B94A", r=5)
    # the luggage rack above the windows
    c.rect(20, 330, W - 20, 342, "#8A8FA3", r=6)
    c.rect(20, 370, W - 20, 380, "#6B7085", r=5)
    for x in range(40, W - 20, 60):
        c.rect(x, 336, x + 4, 378, "#8A8FA3")
    # wood panelling below the windows
    c.rect(0, 1000, W, 1720, c.linear([(0, "#8C5A3C"), (1, "#5E3A26")], (0, 1000), (0, 1720)))
    for x in range(0, W, 180):
        c.rect(x + 12, 1030, x + 168, 1470, "#7A4C32", r=12)
        c.rect(x + 12, 1030, x + 168, 1040, "#A0704E", r=4)
    # the floor
    c.rect(0, 1700, W, H, c.linear([(0, "#3A2E36"), (1, "#221A22")], (0, 1700), (0, H)))
    for x in range(-200, W + 200, 90):
        c.line([(W / 2 + (x - W / 2) * 0.6, 1700), (x, H)], 2, "#4A3C44", alpha=0.6)
    return c.image()


def carriage_seats():
    """The row of seats facing us, between the places at the back and those in front."""
    c = full()
    seat = "#2F4A8C"
    for sx in (20, 370, 720):
        c.rect(sx, 1120, sx + 340, 1700, c.linear([(0, shade(seat, 1.2)), (1, shade(seat, 0.7))], (0, 1120), (0, 1700)), r=40)
        c.rect(sx + 30, 1150, sx + 310, 1680, shade(seat, 0.95), r=30)
        for k in range(1, 4):
            c.rect(sx + 30 + k * 70 - 2, 1180, sx + 30 + k * 70 + 2, 1660, shade(seat, 0.75), alpha=0.7)
        c.rect(sx + 70, 1136, sx + 270, 1210, "#F4F1EA", r=14)
        c.rect(sx + 70, 1196, sx + 270, 1210, "#D8D2C6", r=6)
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
    c.text(84, 50, "TICKET", 24, "#8C2E4A")
    c.rect(40, 74, 128, 80, "#C9A24A")
    c.rect(40, 88, 110, 94, "#C9A24A")
    c.text(178, 66, "23:58", 15, "#8C2E4A")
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
    # long clouds lit pink from below
    for cx, cy, rx in ((200, 560, 300), (820, 640, 360), (480, 760, 420), (960, 820, 260), (120, 900, 240)):
        c.ellipse(cx, cy, rx, 26, "#F4A0B0", alpha=0.7)
        c.ellipse(cx + 20, cy + 10, rx * 0.8, 16, "#FFD0A8", alpha=0.8)
        c.ellipse(cx - 30, cy - 10, rx * 0.7, 16, "#9A6AA6", alpha=0.5)
    return c.image()


def city_night():
    """The last of the night, fading out as the sun rises."""
    c = full()
    c.rect(0, 0, W, H, c.linear([(0, (14, 11, 36, 240)), (0.5, (35, 26, 74, 200)), (1, (35, 26, 74, 120))], (0, 0), (0, 1300)))
    return c.image()


def sun(size=700):
    c = Canvas(size, size, SS)
    r = size / 2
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


def all_stages(out):
    save(station_backdrop(), os.path.join(out, "Station", "Backdrop.png"))
    save(station_rain(), os.path.join(out, "Station", "Rain.png"))
    save(train(), os.path.join(out, "Station", "Train.png"))
    save(carriage_night(), os.path.join(out, "Carriage", "Night.png"))
    save_rgba(carriage_glass(), os.path.join(out, "Carriage", "Glass.png"))
    save_rgba(carriage_interior(), os.path.join(out, "Carriage", "Interior.png"))
    save_rgba(carriage_seats(), os.path.join(out, "Carriage", "Seats.png"))
    save(suitcase(), os.path.join(out, "Carriage", "Suitcase.png"))
    save(ticket(), os.path.join(out, "Carriage", "Ticket.png"))
    save(headphones(), os.path.join(out, "Station", "Headphones.png"))
    save(city_sky(), os.path.join(out, "City", "Sky.png"))
    save_rgba(city_night(), os.path.join(out, "City", "Night.png"))
    save_rgba(sun(), os.path.join(out, "City", "Sun.png"))
    save_rgba(city_front(), os.path.join(out, "City", "Front.png"))
