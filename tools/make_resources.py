#!/usr/bin/env python3
"""Makes the sounds and pictures that travel with the program, into resources/.

Standard library only: the sounds are synthesised and written with the wave module, the
pictures drawn from simple shapes (signed distances, anti-aliased) and written as PNG with
zlib and struct. The output is deterministic, so running it again changes no file.

    python3 tools/make_resources.py [output folder]
"""

import math
import os
import struct
import sys
import wave
import zlib

RATE = 44100


# ---- Sounds ---------------------------------------------------------------------------------

def envelope(t, length, attack=0.005, release=0.04):
    """Linear attack and release, so that no sound starts or ends with a click."""
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def write_wav(path, samples):
    frames = bytearray()
    for v in samples:
        frames += struct.pack('<h', int(round(max(-1.0, min(1.0, v)) * 32767 * 0.8)))
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def sweep(length, f0, f1, harmonics, decay=0.0, vibrato=(0.0, 0.0)):
    """A tone whose pitch glides from f0 to f1, with the given harmonic weights."""
    out = []
    phase = 0.0
    n = int(length * RATE)
    for i in range(n):
        t = i / RATE
        f = f0 + (f1 - f0) * (t / length)
        if vibrato[0]:
            f *= 1.0 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * t)
        phase += 2 * math.pi * f / RATE
        v = sum(w * math.sin(k * phase) for k, w in enumerate(harmonics, start=1))
        v *= envelope(t, length) * math.exp(-decay * t)
        out.append(v)
    return out


def bop():
    # A short, round knock: a low tone that drops a little and dies quickly.
    return sweep(0.14, 520, 300, [1.0, 0.25, 0.08], decay=18.0)


def zoum():
    # A fast falling whoosh.
    return sweep(0.42, 1100, 160, [0.8, 0.3, 0.15, 0.05], decay=2.5, vibrato=(22, 0.03))


def pouet():
    # A two-note horn, reedy (odd harmonics), the second note lower.
    first = sweep(0.16, 330, 320, [1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12], vibrato=(6, 0.01))
    second = sweep(0.24, 250, 235, [1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12], vibrato=(6, 0.015))
    return [v * 0.7 for v in first + second]


# ---- Pictures -------------------------------------------------------------------------------

def clamp01(x):
    return 0.0 if x < 0 else 1.0 if x > 1 else x


def sd_circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def sd_round_box(px, py, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_segment(px, py, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    h = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(px - ax - h * dx, py - ay - h * dy) - r


def sd_polygon(px, py, pts):
    d = float('inf')
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, sd_segment(px, py, ax, ay, bx, by, 0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


class Canvas:
    """RGBA picture in floating point, drawn in base units and stored at a scale."""

    def __init__(self, w, h, scale):
        self.w, self.h, self.s = w * scale, h * scale, scale
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, sdf, color, bbox=None):
        """Paints colour (r, g, b, a in 0..1) where sdf(x, y) (base units) is negative."""
        s = self.s
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.w / s, self.h / s)
        for j in range(max(0, int(y0 * s) - 1), min(self.h, int(math.ceil(y1 * s)) + 1)):
            for i in range(max(0, int(x0 * s) - 1), min(self.w, int(math.ceil(x1 * s)) + 1)):
                d = sdf((i + 0.5) / s, (j + 0.5) / s) * s  # in pixels of this scale
                cover = clamp01(0.5 - d)
                if cover <= 0:
                    continue
                self.over(i, j, color, cover)

    def over(self, i, j, color, cover):
        r, g, b, a = color
        a *= cover
        p = self.px[j * self.w + i]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for k, c in enumerate((r, g, b)):
            p[k] = (c * a + p[k] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def png(self, path):
        raw = bytearray()
        for j in range(self.h):
            raw.append(0)
            for i in range(self.w):
                p = self.px[j * self.w + i]
                raw += bytes(int(round(clamp01(c) * 255)) for c in p)

        def chunk(kind, data):
            return (struct.pack('>I', len(data)) + kind + data +
                    struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)
        with open(path, 'wb') as f:
            f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                    chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


def rgb(hexa, alpha=1.0):
    return (int(hexa[0:2], 16) / 255, int(hexa[2:4], 16) / 255, int(hexa[4:6], 16) / 255, alpha)


def dot(color, rim):
    def draw(c):
        c.fill(lambda x, y: sd_circle(x, y, 6, 6, 5.5), rgb(rim))
        c.fill(lambda x, y: sd_circle(x, y, 6, 6, 4.6), rgb(color))
        c.fill(lambda x, y: sd_circle(x, y, 4.6, 4.4, 1.5), rgb('FFFFFF', 0.55))
    return (12, 12, draw)


def arrow_right(c, x0, x1, y, width, color):
    c.fill(lambda x, yy: sd_segment(x, yy, x0, y, x1 - width * 1.5, y, width / 2), color)
    head = [(x1, y), (x1 - width * 2.6, y - width * 1.6), (x1 - width * 2.6, y + width * 1.6)]
    c.fill(lambda x, yy: sd_polygon(x, yy, head), color)


def arrow_left(c, x0, x1, y, width, color):
    c.fill(lambda x, yy: sd_segment(x, yy, x0 + width * 1.5, y, x1, y, width / 2), color)
    head = [(x0, y), (x0 + width * 2.6, y - width * 1.6), (x0 + width * 2.6, y + width * 1.6)]
    c.fill(lambda x, yy: sd_polygon(x, yy, head), color)


def icon_app(c):
    # A blue tile, a page with lines of text, and two arrows that swap its encoding.
    c.fill(lambda x, y: sd_round_box(x, y, 6, 6, 122, 122, 26), rgb('1F5FAF'))
    c.fill(lambda x, y: sd_round_box(x, y, 9, 9, 119, 119, 23), rgb('2F7DD8'))
    page = [(34, 20), (80, 20), (96, 36), (96, 106), (34, 106)]
    c.fill(lambda x, y: sd_polygon(x, y, page), rgb('FFFFFF'))
    fold = [(80, 20), (96, 36), (80, 36)]
    c.fill(lambda x, y: sd_polygon(x, y, fold), rgb('C9D9EE'))
    for k, length in enumerate((40, 48, 34, 44, 28)):
        yy = 46 + k * 10
        c.fill(lambda x, y, yy=yy, length=length: sd_segment(x, y, 42, yy, 42 + length, yy, 2.2),
               rgb('8AA6C8'), (38, yy - 4, 46 + length, yy + 4))
    c.fill(lambda x, y: sd_circle(x, y, 92, 94, 22), rgb('F28C28'))
    arrow_right(c, 78, 106, 86, 4, rgb('FFFFFF'))
    arrow_left(c, 78, 106, 102, 4, rgb('FFFFFF'))


def drag_drop(c):
    # Corner brackets of a drop zone and a downward arrow into it; the rest stays clear,
    # since the picture is drawn over the application icon.
    col = rgb('FFFFFF', 0.95)
    shade = rgb('000000', 0.35)
    for color, off in ((shade, 1.2), (col, 0.0)):
        for (ax, ay, bx, by) in ((4, 4, 26, 4), (4, 4, 4, 26), (124, 4, 102, 4), (124, 4, 124, 26),
                                 (4, 124, 26, 124), (4, 124, 4, 102), (124, 124, 102, 124),
                                 (124, 124, 124, 102)):
            c.fill(lambda x, y, a=(ax + off, ay + off, bx + off, by + off):
                   sd_segment(x, y, a[0], a[1], a[2], a[3], 2.5), color,
                   (min(ax, bx) - 4 + off, min(ay, by) - 4 + off, max(ax, bx) + 4 + off,
                    max(ay, by) + 4 + off))
    for color, off in ((shade, 1.2), (col, 0.0)):
        c.fill(lambda x, y, o=off: sd_segment(x, y, 64 + o, 2 + o, 64 + o, 12 + o, 2.5), color,
               (58, 0, 70, 18))
        head = [(64 + off, 20 + off), (57 + off, 11 + off), (71 + off, 11 + off)]
        c.fill(lambda x, y, h=head: sd_polygon(x, y, h), color, (54, 8, 74, 24))


def logo(ink, accent):
    def draw(c):
        # A mark of three rising bars in a ring, then a word-like row of rounded blocks.
        c.fill(lambda x, y: sd_circle(x, y, 11, 11, 9.5), rgb(ink))
        c.fill(lambda x, y: sd_circle(x, y, 11, 11, 7.5), rgb(accent))
        for k, h in enumerate((4, 7, 10)):
            xx = 7 + k * 4
            c.fill(lambda x, y, xx=xx, h=h: sd_segment(x, y, xx, 15, xx, 15 - h, 1.2), rgb(ink),
                   (xx - 2, 3, xx + 2, 17))
        x = 28
        for width in (14, 10, 16, 9, 12, 18, 11):
            c.fill(lambda px, py, x=x, width=width: sd_round_box(px, py, x, 7, x + width, 15, 3),
                   rgb(ink), (x - 1, 6, x + width + 1, 16))
            x += width + 3
    return (148, 22, draw)


PICTURES = {
    'PtitPointVert': dot('34C759', '1E8E3E'),
    'PtitPointJaune': dot('FFCC00', 'C79A00'),
    'PtitPointGris': dot('B0B0B0', '808080'),
    'DragDrop_128': (128, 128, drag_drop),
    'IconApp_128': (128, 128, icon_app),
    'Kalvo_Logo_Lm': logo('2B2B2B', 'F2F2F2'),
    'Kalvo_Logo_Dm': logo('EDEDED', '3A3A3A'),
}

SOUNDS = {'Bop.wav': bop, 'Zoum.wav': zoum, 'Pouet.wav': pouet}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources')
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        write_wav(os.path.join(out, name), make())
    for name, (w, h, draw) in PICTURES.items():
        for scale, suffix in ((1, ''), (2, '@2x'), (3, '@3x')):
            c = Canvas(w, h, scale)
            draw(c)
            c.png(os.path.join(out, name + suffix + '.png'))


if __name__ == '__main__':
    main()
