#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws Quorbix's desktop icons: a page with a folded corner and a blue arrow that points
out of it, the picture of the 32x32 window icon, drawn anew for each size of the hicolor
theme.

  16, 32        pixel by pixel: at these sizes an anti-aliased line is a grey smudge, so every
                pixel is placed. 16 has the page, its corner, one text line and the arrow; 32
                adds text lines and a dark rim to the arrow.
  48 and up     vector drawings on each size's own pixel grid (outer edges on whole pixels,
                strokes a whole number of pixels wide); from 64 on a second sheet behind the
                page says "a batch of files", from 128 on gradients and a soft shadow.
  scalable      the 256 drawing as an SVG.

The PNGs are written without a timestamp, so running this again over unchanged code gives
the same bytes. Usage: make_icons.py [OUTPUT_DIR] (default: the folder of this script).
Needs rsvg-convert (Debian package librsvg2-bin) for the sizes from 48 on.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

OUTLINE = (0x1E, 0x23, 0x29)
PAGE = (0xFF, 0xFF, 0xFF)
FOLD = (0xC3, 0xC9, 0xD2)
TEXT = (0x7D, 0x84, 0x8E)
BLUE = (0x1F, 0x4F, 0xD6)
BLUE_RIM = (0x0B, 0x2A, 0x8A)


def write_png(path, size, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


class Grid:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def set(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = colour + (255,)

    def rect(self, x0, y0, x1, y1, colour):
        """Fills columns x0..x1 and rows y0..y1, both ends included."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def page(self, left, top, right, bottom, fold):
        """A page with a dog-ear of `fold` pixels at its top right."""
        self.rect(left, top, right, bottom, OUTLINE)
        self.rect(left + 1, top + 1, right - 1, bottom - 1, PAGE)
        corner = right - fold
        # Cut the corner away, then draw the ear's diagonal and its fold lines.
        for i in range(fold + 1):
            for x in range(corner + i, right + 1):
                self.px[top + i][x] = (0, 0, 0, 0)
        for i in range(fold + 1):
            self.set(corner + i, top + i, OUTLINE)  # the diagonal
            self.set(corner, top + i, OUTLINE)  # the ear's left fold line
            self.set(corner + i, top + fold, OUTLINE)  # the ear's lower fold line
            for x in range(corner + 1, corner + i):
                self.set(x, top + i, FOLD)
        self.set(right, top + fold, OUTLINE)

    def arrow(self, x0, shaft_end, tip, cy, shaft_half, head_half, rim):
        """A right-pointing arrow centred on row cy: a shaft from column x0 to shaft_end, then
        a head that narrows by one row every second column until the tip."""
        cols = {}
        for x in range(x0, shaft_end):
            cols[x] = shaft_half
        h, x = head_half, shaft_end
        while h >= 0 and x <= tip:
            cols[x] = h
            if (x - shaft_end) % 2 == 1:
                h -= 1
            x += 1
        cells = {(x, y) for x, half in cols.items() for y in range(cy - half, cy + half + 1)}
        for x, y in cells:
            edge = any(n not in cells for n in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)))
            self.set(x, y, BLUE_RIM if rim and edge else BLUE)

def small_16():
    g = Grid(16)
    g.page(2, 1, 12, 14, 3)
    g.rect(4, 6, 9, 6, TEXT)
    g.arrow(4, 9, 14, 10, 1, 3, rim=False)
    return g


def small_32():
    g = Grid(32)
    g.page(4, 2, 25, 29, 6)
    g.rect(7, 11, 18, 12, TEXT)
    g.rect(7, 15, 15, 16, TEXT)
    g.arrow(7, 18, 31, 22, 3, 7, rim=True)
    return g


def svg(size):
    """The vector drawing for `size` pixels, in that size's pixel units."""
    s = size / 256.0

    def px(v):
        return round(v * s)

    # Outer edges in whole pixels; strokes run on their middle line.
    line = {48: 2, 64: 2, 128: 3}.get(size, 5 if size >= 256 else 2)
    half = line / 2.0
    left, top, right, bottom = px(64), px(40), px(208), px(238)
    fold = px(40)
    detail_sheet = size >= 64
    detail_rich = size >= 128
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
           f'viewBox="0 0 {size} {size}">']
    out.append("<!-- SPDX-License-Identifier: GPL-3.0-or-later -->")
    out.append("<title>Quorbix</title>")
    if detail_rich:
        out.append('<defs>'
                   '<linearGradient id="paper" x1="0" y1="0" x2="0" y2="1">'
                   '<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e9edf2"/>'
                   '</linearGradient>'
                   '<linearGradient id="blue" x1="0" y1="0" x2="0" y2="1">'
                   '<stop offset="0" stop-color="#4f82f0"/><stop offset="1" stop-color="#1436b4"/>'
                   '</linearGradient>'
                   f'<filter id="shadow" x="-10%" y="-10%" width="130%" height="130%">'
                   f'<feGaussianBlur stdDeviation="{size / 80:.2f}"/></filter>'
                   '</defs>')
        # The shadow of the sheet and the page, as one blurred group.
        dx, dy = px(4), px(6)
        out.append(f'<g fill="#000" opacity="0.25" filter="url(#shadow)">'
                   f'<rect x="{px(40) + dx}" y="{px(16) + dy}" width="{px(144)}" '
                   f'height="{px(198)}" rx="{px(6)}"/>'
                   f'<rect x="{left + dx}" y="{top + dy}" width="{right - left}" '
                   f'height="{bottom - top}"/></g>')
    paper = "url(#paper)" if detail_rich else "#ffffff"
    blue = "url(#blue)" if detail_rich else "#1f4fd6"
    if detail_sheet:
        # The sheet behind: the batch.
        bl, bt, br, bb = px(40), px(16), px(184), px(214)
        out.append(f'<rect x="{bl + half}" y="{bt + half}" width="{br - bl - line}" '
                   f'height="{bb - bt - line}" rx="{px(6)}" fill="#dfe3e9" stroke="#39404a" '
                   f'stroke-width="{line}"/>')
    l, t, r, b = left + half, top + half, right - half, bottom - half
    c = right - fold
    out.append(f'<path d="M{l},{t} H{c} L{r},{top + fold} V{b} H{l} Z" fill="{paper}" '
               f'stroke="#1e2329" stroke-width="{line}" stroke-linejoin="round"/>')
    out.append(f'<path d="M{c},{t} V{top + fold} H{r}" fill="#c3c9d2" stroke="#1e2329" '
               f'stroke-width="{line}" stroke-linejoin="round"/>')
    # Text lines: two at 48, three at 64, four from 128 on; kept clear of the arrow head.
    lengths = [104, 88, 60] if size < 128 else [104, 88, 70, 56]
    lengths = lengths[:2] if size < 64 else lengths
    step = px(26) if size < 128 else px(22)
    bar = max(2, px(10))
    for i, length in enumerate(lengths):
        y = px(88) + i * step
        out.append(f'<rect x="{px(88)}" y="{y}" width="{px(length)}" height="{bar}" '
                   f'rx="{bar / 2 if size >= 64 else 0:g}" fill="#7d848e"/>')
    # The arrow: shaft, then a head that reaches past the page's right edge.
    cy = px(190)
    sh_half, head_half = px(20), px(50)
    x0, xs, tip = px(84), px(166), px(248)
    rim = max(1, line - 1)
    # The rim's outer edge on whole pixels, as for the page.
    i = rim / 2.0
    d = (f"M{x0 + i},{cy - sh_half + i} H{xs + i} V{cy - head_half + i * 2.4:g} "
         f"L{tip - i * 2.2:g},{cy} L{xs + i},{cy + head_half - i * 2.4:g} "
         f"V{cy + sh_half - i} H{x0 + i} Z")
    out.append(f'<path d="{d}" fill="{blue}" stroke="#0b2a8a" stroke-width="{rim}" '
               'stroke-linejoin="round"/>')
    if detail_rich:
        # A light band along the top of the shaft catches the eye at large sizes.
        out.append(f'<rect x="{x0 + rim}" y="{cy - sh_half + rim}" width="{xs - x0 - rim}" '
                   f'height="{max(1, px(7))}" fill="#ffffff" opacity="0.35"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for size, grid in ((16, small_16()), (32, small_32())):
        write_png(os.path.join(out_dir, f"quorbix-{size}.png"), size, grid.px)
    with tempfile.TemporaryDirectory() as tmp:
        for size in (48, 64, 128, 256):
            src = os.path.join(tmp, f"quorbix-{size}.svg")
            with open(src, "w") as f:
                f.write(svg(size))
            subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o",
                            os.path.join(out_dir, f"quorbix-{size}.png"), src], check=True)
    with open(os.path.join(out_dir, "quorbix.svg"), "w") as f:
        f.write(svg(256))


if __name__ == "__main__":
    main()
