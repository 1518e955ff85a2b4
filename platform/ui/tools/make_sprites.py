#!/usr/bin/env python3
"""Draws the small sprites of the bundled data (data/Sprites/*.png).

Run from the repository root: python3 platform/ui/tools/make_sprites.py
Shapes are computed per pixel with 4x4 supersampling; nothing is downloaded.
"""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "..", "data", "Sprites")


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(4):
                for sx in range(4):
                    r, g, b, a = pixel((x + (sx + 0.5) / 4) / w, (y + (sy + 0.5) / 4) / h)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3] / 16
            if a > 0:
                r, g, b = (acc[i] / acc[3] for i in range(3))
            else:
                r = g = b = 0
            rows.extend(int(round(max(0, min(1, v)) * 255)) for v in (r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def hsv(h, s, v):
    i = int(h * 6) % 6
    f = h * 6 - int(h * 6)
    p, q, t = v * (1 - s), v * (1 - f * s), v * (1 - (1 - f) * s)
    return [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][i]


def star(u, v):
    x, y = u - 0.5, 0.5 - v
    ang = math.atan2(y, x)
    r = math.hypot(x, y)
    k = (math.cos(5 * (ang - math.pi / 2)) + 1) / 2
    edge = 0.2 + 0.27 * k ** 1.6
    if r > edge:
        return (0, 0, 0, 0)
    t = r / edge
    return (1.0, 0.85 - 0.45 * t, 0.1 + 0.1 * (1 - t), 1)


def rainbow(u, v):
    x, y = u - 0.5, v - 0.5
    r = math.hypot(x, y)
    if r > 0.48:
        return (0, 0, 0, 0)
    h = (math.atan2(y, x) / (2 * math.pi)) % 1.0
    s = min(1.0, r / 0.3)
    return hsv(h, s, 1.0) + (1,)


def rounded(radius):
    def f(u, v):
        x, y = abs(u - 0.5) * 2, abs(v - 0.5) * 2  # 0 at centre, 1 at the edge
        rx = max(0, x - (1 - radius)) / radius
        ry = max(0, y - (1 - radius)) / radius
        return (1, 1, 1, 1) if rx * rx + ry * ry <= 1 else (0, 0, 0, 0)
    return f


def circle(u, v):
    return (1, 1, 1, 1) if (u - 0.5) ** 2 + (v - 0.5) ** 2 <= 0.24 else (0, 0, 0, 0)


def check(u, v):
    # Two thick strokes: (0.18,0.52)-(0.42,0.76) and (0.42,0.76)-(0.84,0.26).
    def seg(px, py, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy)
    d = min(seg(u, v, 0.18, 0.52, 0.42, 0.76), seg(u, v, 0.42, 0.76, 0.84, 0.26))
    return (1, 1, 1, 1) if d < 0.09 else (0, 0, 0, 0)


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "Star.png"), 128, 128, star)
    write_png(os.path.join(OUT, "Rainbow.png"), 128, 128, rainbow)
    write_png(os.path.join(OUT, "Panel.png"), 64, 64, rounded(0.5))
    with open(os.path.join(OUT, "Panel.sprite.json"), "w") as f:
        f.write('{"border": [20, 20, 20, 20]}\n')
    write_png(os.path.join(OUT, "Circle.png"), 64, 64, circle)
    write_png(os.path.join(OUT, "Check.png"), 48, 48, check)
    print("sprites written to", os.path.normpath(OUT))


if __name__ == "__main__":
    sys.exit(main())
