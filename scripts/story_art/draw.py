"""A small flat-vector drawing kit over Pillow and NumPy.

Shapes are drawn into coverage masks at a few times the target size and
filtered down, so edges are smooth; fills are flat colours, linear or radial
gradients; soft light is a blurred mask. Coordinates are in target pixels,
origin top left, y down (as in the PNG files).
"""
import math
import os

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = os.path.join(os.path.dirname(__file__), "..", "..", "data", "Fonts")


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16), int(h[2:4], 16), int(h[4:6], 16), int(round(alpha * 255)))


def mix(a, b, t):
    a, b = rgb(a) if isinstance(a, str) else a, rgb(b) if isinstance(b, str) else b
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(colour, k):
    """Darker (k < 1) or lighter (k > 1, towards white) version of a colour."""
    c = rgb(colour) if isinstance(colour, str) else colour
    if k <= 1:
        return (int(c[0] * k), int(c[1] * k), int(c[2] * k), c[3])
    t = k - 1
    return (int(c[0] + (255 - c[0]) * t), int(c[1] + (255 - c[1]) * t), int(c[2] + (255 - c[2]) * t), c[3])


def as_colour(c):
    return rgb(c) if isinstance(c, str) else tuple(c) if len(c) == 4 else tuple(c) + (255,)


def bezier(p0, p1, p2, p3, n=24):
    """Points of a cubic Bezier curve, p0 included, p3 included."""
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
                    u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1]))
    return out


def path(start, *segments, n=20):
    """A closed outline: from `start`, each segment is (c1, c2, end) of a cubic curve
    or a single (end) point of a straight line."""
    pts = [start]
    cur = start
    for s in segments:
        if len(s) == 3 and isinstance(s[0], (tuple, list)):
            pts.extend(bezier(cur, s[0], s[1], s[2], n)[1:])
            cur = s[2]
        else:
            pts.append(tuple(s))
            cur = tuple(s)
    return pts


def ellipse_pts(cx, cy, rx, ry, n=96, a0=0.0, a1=2 * math.pi):
    return [(cx + rx * math.cos(a0 + (a1 - a0) * i / n), cy + ry * math.sin(a0 + (a1 - a0) * i / n))
            for i in range(n + 1)]


class Canvas:
    """An RGBA picture drawn at `ss` times its size and filtered down by `image()`."""

    def __init__(self, w, h, ss=3, background=None):
        self.w, self.h, self.ss = w, h, ss
        self.size = (w * ss, h * ss)
        self.img = Image.new("RGBA", self.size, as_colour(background) if background else (0, 0, 0, 0))

    # --- masks --------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.size, 0)

    def _s(self, pts):
        s = self.ss
        return [(x * s, y * s) for x, y in pts]

    def poly_mask(self, pts, m=None, value=255):
        m = m or self.mask()
        ImageDraw.Draw(m).polygon(self._s(pts), fill=value)
        return m

    def ellipse_mask(self, cx, cy, rx, ry, m=None, value=255):
        m = m or self.mask()
        s = self.ss
        ImageDraw.Draw(m).ellipse([(cx - rx) * s, (cy - ry) * s, (cx + rx) * s, (cy + ry) * s], fill=value)
        return m

    def rect_mask(self, x0, y0, x1, y1, r=0, m=None, value=255):
        m = m or self.mask()
        s = self.ss
        d = ImageDraw.Draw(m)
        if r > 0:
            d.rounded_rectangle([x0 * s, y0 * s, x1 * s, y1 * s], radius=r * s, fill=value)
        else:
            d.rectangle([x0 * s, y0 * s, x1 * s, y1 * s], fill=value)
        return m

    def line_mask(self, pts, width, m=None, value=255, round_caps=True):
        m = m or self.mask()
        s = self.ss
        d = ImageDraw.Draw(m)
        sp = self._s(pts)
        d.line(sp, fill=value, width=max(1, int(round(width * s))), joint="curve")
        if round_caps:
            r = width * s / 2
            for x, y in (sp[0], sp[-1]):
                d.ellipse([x - r, y - r, x + r, y + r], fill=value)
        return m

    def text_mask(self, x, y, text, size, bold=True, anchor="mm", m=None):
        m = m or self.mask()
        font = ImageFont.truetype(os.path.join(FONTS, "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"),
                                  int(size * self.ss))
        ImageDraw.Draw(m).text((x * self.ss, y * self.ss), text, font=font, fill=255, anchor=anchor)
        return m

    # --- painting -----------------------------------------------------------
    def paint(self, m, fill, alpha=1.0, blur=0.0):
        """Composites `fill` (a colour or an RGBA image of the canvas's size) through mask `m`."""
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        box = m.getbbox()
        if box is None:
            return
        m = m.crop(box)
        size = (box[2] - box[0], box[3] - box[1])
        if isinstance(fill, Image.Image):
            layer = fill.crop(box)
            a = np.asarray(layer.getchannel("A"), dtype=np.float32) * (np.asarray(m, dtype=np.float32) / 255.0)
        else:
            c = as_colour(fill)
            layer = Image.new("RGBA", size, c)
            a = np.asarray(m, dtype=np.float32) * (c[3] / 255.0)
        a = np.clip(a * alpha, 0, 255).astype(np.uint8)
        layer.putalpha(Image.fromarray(a, "L"))
        self.img.alpha_composite(layer, dest=box[:2])

    def erase(self, m, blur=0.0):
        """Clears the picture where `m` covers."""
        if blur > 0:
            m = m.filter(ImageFilter.GaussianBlur(blur * self.ss))
        a = np.asarray(self.img.getchannel("A"), dtype=np.float32)
        a *= 1 - np.asarray(m, dtype=np.float32) / 255.0
        self.img.putalpha(Image.fromarray(a.astype(np.uint8), "L"))

    def clip(self, m):
        """Keeps the picture only where `m` covers."""
        a = np.asarray(self.img.getchannel("A"), dtype=np.float32)
        a *= np.asarray(m, dtype=np.float32) / 255.0
        self.img.putalpha(Image.fromarray(a.astype(np.uint8), "L"))

    def poly(self, pts, fill, **kw):
        self.paint(self.poly_mask(pts), fill, **kw)

    def ellipse(self, cx, cy, rx, ry, fill, **kw):
        self.paint(self.ellipse_mask(cx, cy, rx, ry), fill, **kw)

    def rect(self, x0, y0, x1, y1, fill, r=0, **kw):
        self.paint(self.rect_mask(x0, y0, x1, y1, r), fill, **kw)

    def line(self, pts, width, fill, **kw):
        self.paint(self.line_mask(pts, width), fill, **kw)

    def text(self, x, y, text, size, fill, bold=True, anchor="mm", **kw):
        self.paint(self.text_mask(x, y, text, size, bold, anchor), fill, **kw)

    def glow(self, cx, cy, r, colour, alpha=1.0, power=2.0, sy=None):
        """A soft round light fading to nothing at radius r."""
        sy = sy or r
        s = self.ss
        x0, x1 = max(0, int((cx - r) * s)), min(self.size[0], int((cx + r) * s) + 1)
        y0, y1 = max(0, int((cy - sy) * s)), min(self.size[1], int((cy + sy) * s) + 1)
        if x0 >= x1 or y0 >= y1:
            return
        ys, xs = np.mgrid[y0:y1, x0:x1].astype(np.float32)
        d = np.sqrt(((xs / s - cx) / r) ** 2 + ((ys / s - cy) / sy) ** 2)
        a = np.clip(1 - d, 0, 1) ** power
        m = np.zeros((self.size[1], self.size[0]), dtype=np.float32)
        m[y0:y1, x0:x1] = a * 255
        self.paint(Image.fromarray(m.astype(np.uint8), "L"), colour, alpha=alpha)

    # --- gradients (RGBA images of the canvas's size) --------------------------
    def linear(self, stops, p0, p1):
        """Stops [(t, colour)], t 0..1 from p0 to p1. Smooth, so computed at the
        target size and scaled up."""
        ys, xs = np.mgrid[0:self.h, 0:self.w].astype(np.float32) + 0.5
        dx, dy = p1[0] - p0[0], p1[1] - p0[1]
        t = ((xs - p0[0]) * dx + (ys - p0[1]) * dy) / max(1e-6, dx * dx + dy * dy)
        return self._ramp(np.clip(t, 0, 1), stops).resize(self.size, Image.BILINEAR)

    def radial(self, stops, c, r, sy=None):
        sy = sy or r
        ys, xs = np.mgrid[0:self.h, 0:self.w].astype(np.float32) + 0.5
        t = np.sqrt(((xs - c[0]) / r) ** 2 + ((ys - c[1]) / sy) ** 2)
        return self._ramp(np.clip(t, 0, 1), stops).resize(self.size, Image.BILINEAR)

    def _ramp(self, t, stops):
        stops = [(p, np.array(as_colour(c), dtype=np.float32)) for p, c in stops]
        out = np.zeros(t.shape + (4,), dtype=np.float32)
        out[:] = stops[0][1]
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            k = np.clip((t - p0) / max(1e-6, p1 - p0), 0, 1)[..., None]
            sel = (t >= p0)[..., None]
            out = np.where(sel, c0 + (c1 - c0) * k, out)
        return Image.fromarray(np.clip(out, 0, 255).astype(np.uint8), "RGBA")

    # --- output ----------------------------------------------------------------
    def image(self):
        if self.ss == 1:
            return self.img.copy()
        # A box filter over premultiplied colour, in floating point, keeps the
        # anti-aliased edges true to their colour.
        s = self.ss
        a = np.asarray(self.img, dtype=np.float32)
        a[..., :3] *= a[..., 3:4] / 255.0
        b = a.reshape(self.h, s, self.w, s, 4).mean(axis=(1, 3))
        alpha = b[..., 3:4]
        b[..., :3] = np.where(alpha > 0, b[..., :3] * 255.0 / np.maximum(alpha, 1e-3), 0)
        return Image.fromarray(np.clip(np.round(b), 0, 255).astype(np.uint8), "RGBA")


def save(img, path, colours=256):
    """A palette PNG: an opaque picture is dithered (Floyd-Steinberg) against its
    own palette, so gradients keep no bands; one with transparency keeps its
    alpha in the palette (its soft lights are better saved with save_rgba)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if img.getchannel("A").getextrema()[0] == 255:
        rgb_img = img.convert("RGB")
        palette = rgb_img.quantize(colors=colours, method=Image.Quantize.MEDIANCUT)
        q = rgb_img.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG)
    else:
        q = img.quantize(colors=colours, method=Image.Quantize.FASTOCTREE)
    q.save(path, optimize=True)


def save_rgba(img, path):
    """A true-colour PNG, for pictures whose soft gradients a palette would band."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
