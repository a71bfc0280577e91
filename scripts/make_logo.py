#!/usr/bin/env python3
"""Draws the game's logo, data/ui/logo.png: the name in a 5 x 7 pixel font, one board colour per
letter with a dark drop shadow, over a row of tiles of which one hops. Transparent elsewhere.

The logo scene shows it through a PixelImage, which turns each run of equal pixels into one UI
rectangle, so keep it small. Run again after a change: scripts/make_logo.py [OUT]
"""
import struct
import sys
import zlib
from pathlib import Path

GLYPHS = {
    "H": ["X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"],
    "O": [".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."],
    "P": ["XXXX.", "X...X", "X...X", "XXXX.", "X....", "X....", "X...."],
    "F": ["XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "X...."],
    "I": [".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."],
    "L": ["X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"],
}
# The board's palette (red, blue, green, yellow) as 8-bit RGBA.
RED = (230, 77, 77, 255)
BLUE = (64, 115, 242, 255)
GREEN = (77, 204, 102, 255)
YELLOW = (250, 204, 51, 255)
WHITE = (237, 237, 230, 255)
SHADOW = (44, 48, 78, 255)
CLEAR = (0, 0, 0, 0)

WIDTH, HEIGHT = 45, 19


def draw():
    px = [[CLEAR] * WIDTH for _ in range(HEIGHT)]  # px[row from the top][column]

    def put(x, y, c):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            px[y][x] = c

    word = "HOPFILL"
    colours = [RED, BLUE, GREEN, YELLOW, RED, BLUE, GREEN]
    left, top = 2, 1
    for shadow in (True, False):
        for i, ch in enumerate(word):
            for gy, line in enumerate(GLYPHS[ch]):
                for gx, cell in enumerate(line):
                    if cell != "X":
                        continue
                    x, y = left + i * 6 + gx, top + gy
                    if shadow:
                        put(x + 1, y + 1, SHADOW)
                    else:
                        put(x, y, colours[i])
    # A row of tiles under the name; the fourth is in mid-hop.
    tiles = [WHITE, BLUE, GREEN, YELLOW, RED, WHITE, BLUE]
    for i, c in enumerate(tiles):
        lift = 2 if i == 3 else 0
        x0, y0 = 3 + i * 6, 12 - lift
        for dy in range(4):
            for dx in range(5):
                put(x0 + dx + 1, y0 + dy + 1, SHADOW)
        for dy in range(4):
            for dx in range(5):
                put(x0 + dx, y0 + dy, c)
    return px


def png(px):
    raw = b"".join(b"\x00" + b"".join(struct.pack("4B", *c) for c in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/ui/logo.png"
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(png(draw()))
    print(f"wrote {out}")


if __name__ == "__main__":
    main()
