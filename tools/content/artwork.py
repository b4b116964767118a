"""Cover art and the tray icon, drawn with numpy and PIL. One visual family
per mode: Relaxation layered horizons, Focus bright orbits on a dark grid,
Creative soft colour fields with arcs, Tempo rhythmic bars. Covers are
768 px but drawn to be read at the 64-128 px of media widgets: lines at
least 1/60 of the side, shapes large, contrast high. Gradients are
dithered before they are quantised to an adaptive palette (error
diffusion), so they do not band and the forty stay a few MB."""

import os
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

SIZE = 768

PALETTES = {
    "relaxation": [((28, 52, 74), (120, 170, 190), (232, 214, 190)),
                   ((40, 46, 84), (140, 150, 200), (240, 210, 200)),
                   ((24, 64, 70), (110, 180, 170), (226, 232, 210))],
    "focus": [((14, 18, 26), (70, 90, 120), (150, 200, 230)),
              ((18, 18, 22), (90, 90, 104), (210, 190, 150)),
              ((10, 20, 24), (60, 100, 104), (170, 230, 210))],
    "creative": [((250, 200, 170), (200, 110, 140), (110, 90, 170)),
                 ((250, 225, 170), (230, 140, 90), (150, 70, 110)),
                 ((200, 230, 230), (120, 150, 210), (220, 130, 170))],
    "tempo": [((16, 18, 40), (255, 120, 70), (60, 210, 220)),
              ((20, 14, 30), (240, 70, 140), (255, 190, 80)),
              ((10, 24, 34), (80, 220, 150), (250, 240, 120))],
}


def _grid():
    y, x = np.mgrid[0:SIZE, 0:SIZE] / (SIZE - 1.0)
    return x, y


def _mix(a, b, t):
    t = np.clip(t, 0, 1)[..., None]
    return np.array(a) * (1 - t) + np.array(b) * t


def relaxation(rng, pal):
    x, y = _grid()
    sky = _mix(pal[2], pal[1], y * 1.4)
    img = sky
    sun_x, sun_y, r = rng.uniform(0.25, 0.75), rng.uniform(0.22, 0.42), rng.uniform(0.08, 0.14)
    d = np.hypot(x - sun_x, y - sun_y)
    img = _mix_img(img, np.array(pal[2]) * 1.05, np.clip((r - d) / 0.01, 0, 1) * 0.9)
    img = _mix_img(img, np.array(pal[2]), np.exp(-d / 0.25) * 0.25)
    layers = rng.integers(3, 6)
    for i in range(layers):
        base = 0.5 + 0.45 * (i + 1) / layers
        amp = rng.uniform(0.01, 0.05)
        wave = base + amp * np.sin(2 * np.pi * (x * rng.uniform(0.6, 2.2) + rng.uniform(0, 1)))
        colour = _mix(pal[1], pal[0], np.array((i + 1) / layers))
        img = _mix_img(img, colour, np.clip((y - wave) / 0.004, 0, 1))
    return img


def _band(d, centre, half):
    """Anti-aliased band of half-width half around centre."""
    return np.clip((half - np.abs(d - centre)) / 0.004 + 0.5, 0, 1)


def focus(rng, pal):
    x, y = _grid()
    img = _mix(pal[0], pal[1], np.hypot(x - 0.5, y - 0.5) * 0.3 + y * 0.15)
    step = SIZE // int(rng.choice([6, 8]))
    lines = (np.arange(SIZE) % step) < 3
    gridmask = (lines[None, :] | lines[:, None]).astype(float) * 0.10
    img = _mix_img(img, pal[1], gridmask)
    cx, cy = rng.uniform(0.4, 0.6), rng.uniform(0.4, 0.6)
    d = np.hypot(x - cx, y - cy)
    rings = int(rng.integers(2, 4))
    for k in range(rings):
        rad = 0.14 + 0.11 * k + rng.uniform(-0.01, 0.01)
        img = _mix_img(img, pal[2], _band(d, rad, 0.011 if k == 0 else 0.008)
                       * (0.95 if k == 0 else 0.6))
    dot_a = rng.uniform(0, 2 * np.pi)
    rad = 0.14 + 0.11 * rng.integers(0, rings)
    dd = np.hypot(x - cx - rad * np.cos(dot_a), y - cy - rad * np.sin(dot_a))
    img = _mix_img(img, pal[2], np.clip((0.045 - dd) / 0.004, 0, 1))
    return img


def creative(rng, pal):
    x, y = _grid()
    img = _mix(pal[0], pal[1], y)
    for _ in range(rng.integers(4, 7)):
        cx, cy, s = rng.uniform(0, 1), rng.uniform(0, 1), rng.uniform(0.15, 0.35)
        c = pal[int(rng.integers(0, 3))]
        img = _mix_img(img, c, np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * s * s)) * 0.8)
    for _ in range(rng.integers(2, 4)):
        cx, cy, r = rng.uniform(-0.2, 1.2), rng.uniform(0.6, 1.4), rng.uniform(0.5, 0.9)
        ring = _band(np.hypot(x - cx, y - cy), r, 0.009) * 0.75
        img = _mix_img(img, (255, 250, 240), ring)
    return img


def tempo(rng, pal):
    x, y = _grid()
    img = _mix(pal[0], np.array(pal[0]) * 1.6, y)
    bars = int(rng.choice([8, 12, 16]))
    heights = np.abs(np.sin(np.arange(bars) * rng.uniform(0.5, 1.3) + rng.uniform(0, 3)))
    heights = 0.2 + 0.6 * heights
    width = 0.8 / bars
    for i in range(bars):
        left = 0.1 + i * width
        inside = (x >= left + width * 0.18) & (x < left + width * 0.82) & (y > 0.9 - heights[i]) & (y < 0.9)
        colour = _mix(pal[1], pal[2], np.array(i / (bars - 1)))
        img = _mix_img(img, colour, inside.astype(float))
    slant = np.clip(1 - np.abs(((x + y * 0.6) * 10) % 1 - 0.5) / 0.03, 0, 1) * 0.06
    return _mix_img(img, (255, 255, 255), slant * (y < 0.9))


def _mix_img(img, colour, alpha):
    alpha = np.clip(alpha, 0, 1)[..., None]
    return img * (1 - alpha) + np.array(colour, dtype=float) * alpha


def cover(mood, number):
    rng = np.random.default_rng(zlib.crc32(f"cover:{mood}-{number}".encode()))
    pal = PALETTES[mood][(number - 1) % 3]
    img = globals()[mood](rng, pal)
    im = Image.fromarray(np.clip(np.round(img), 0, 255).astype(np.uint8), "RGB")
    im = im.filter(ImageFilter.GaussianBlur(0.6))
    palette = im.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    return im.quantize(palette=palette, dither=Image.Dither.FLOYDSTEINBERG)


def tray_icon(size):
    """A teal disc with three white sound bars: readable on light panels
    (the disc) and on dark ones (the disc's light rim and the white bars)."""
    scale = 8
    big = size * scale
    im = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    pad = big * 0.04
    d.ellipse([pad, pad, big - pad, big - pad], fill=(32, 128, 140, 255),
              outline=(190, 235, 235, 255), width=int(big * 0.05))
    heights = [0.30, 0.50, 0.38]
    w = big * 0.11
    for i, h in enumerate(heights):
        cx = big * (0.32 + 0.18 * i)
        top, bottom = big * (0.5 - h / 2), big * (0.5 + h / 2)
        d.rounded_rectangle([cx - w / 2, top, cx + w / 2, bottom], radius=w / 2,
                            fill=(255, 255, 255, 255))
    return im.resize((size, size), Image.LANCZOS)


def write_all(resources, covers=None):
    covers = covers or os.path.join(resources, "CoverImages")
    os.makedirs(covers, exist_ok=True)
    for mood in PALETTES:
        for number in range(1, 11):
            cover(mood, number).save(os.path.join(covers, f"{mood}-{number:02d}.png"),
                                     optimize=True)
    tray_icon(22).save(os.path.join(resources, "MenuBarIcon.png"), optimize=True)
    tray_icon(44).save(os.path.join(resources, "MenuBarIcon@2x.png"), optimize=True)
