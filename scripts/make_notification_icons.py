#!/usr/bin/env python3
"""Draws the icons of the come-back notifications (Pillow), into data/Notifications:

    push_icon_large.png  256 x 256, the game's night-train colours: a lit carriage
                         window under a crescent moon, on a rounded square
    push_icon_small.png   96 x 96, the same moon and window as a white silhouette
                         (status bars tint small icons themselves)

    /usr/bin/python3 scripts/make_notification_icons.py
"""

import os

from PIL import Image, ImageDraw, ImageFilter

OUT = os.path.join(os.path.dirname(__file__), "..", "data", "Notifications")
SCALE = 4  # drawn large, then scaled down: smooth edges


def moon_and_window(draw, size, fill, cut):
    s = size
    # The crescent: a disc with a disc of the background taken out of it.
    draw.ellipse([s * 0.52, s * 0.12, s * 0.86, s * 0.46], fill=fill)
    draw.ellipse([s * 0.60, s * 0.08, s * 0.94, s * 0.42], fill=cut)
    # The carriage window, lit, with its frame bar.
    draw.rounded_rectangle([s * 0.16, s * 0.48, s * 0.72, s * 0.86], radius=s * 0.08, fill=fill)
    draw.rectangle([s * 0.16, s * 0.64, s * 0.72, s * 0.68], fill=cut)


def large():
    n = 256 * SCALE
    top, bottom = (36, 30, 84), (118, 58, 128)
    grad = Image.new("RGBA", (n, n))
    px = grad.load()
    for y in range(n):
        t = y / (n - 1)
        c = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        for x in range(n):
            px[x, y] = c
    mask = Image.new("L", (n, n), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, n - 1, n - 1], radius=n * 0.22, fill=255)
    icon = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    icon.paste(grad, (0, 0), mask)
    glow = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    ImageDraw.Draw(glow).rounded_rectangle(
        [n * 0.12, n * 0.44, n * 0.76, n * 0.90], radius=n * 0.1, fill=(255, 196, 110, 150))
    glow = glow.filter(ImageFilter.GaussianBlur(n * 0.05))
    icon = Image.alpha_composite(icon, Image.composite(glow, Image.new("RGBA", (n, n)), mask))
    layer = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    moon_and_window(d, n, (255, 226, 160, 255), (0, 0, 0, 0))
    # The cut parts are left clear in the layer: the square shows through.
    icon = Image.alpha_composite(icon, layer)
    return icon.resize((256, 256), Image.LANCZOS)


def small():
    n = 96 * SCALE
    icon = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    moon_and_window(ImageDraw.Draw(icon), n, (255, 255, 255, 255), (0, 0, 0, 0))
    return icon.resize((96, 96), Image.LANCZOS)


def main():
    os.makedirs(OUT, exist_ok=True)
    large().save(os.path.join(OUT, "push_icon_large.png"), optimize=True)
    small().save(os.path.join(OUT, "push_icon_small.png"), optimize=True)


if __name__ == "__main__":
    main()
