#!/usr/bin/env python3
"""Writes the images of the level checker's fixture data folder (data/levels).

Maps are drawn top row first; '.' white, '#' wall, 'R' red, 'B' blue, 'G' green, 'Y' yellow,
'?' a grey pixel that is no tile colour, ' ' transparent. Run it again only to change them.
"""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "levels")
COLOURS = {'.': (255, 255, 255, 255), '#': (0, 0, 0, 255), 'R': (255, 0, 0, 255),
           'B': (0, 0, 255, 255), 'G': (0, 255, 0, 255), 'Y': (255, 255, 0, 255),
           '?': (128, 128, 128, 255), ' ': (0, 0, 0, 0)}


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write(name, rows):
    w, h = len(rows[0]), len(rows)
    raw = b"".join(b"\x00" + b"".join(bytes(COLOURS[c]) for c in row) for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)


write("map.png", ["....", ".#..", "R..B"])
write("wide.png", [".....", ".#...", "R..B."])
write("stray.png", ["....", ".#?.", "R..B"])
write("nored.png", ["....", ".#..", "...B"])
write("mask.png", ["    ", "  GG", "    "])
write("small_mask.png", ["  ", "  "])
write("analysed.png", ["B....", "#.#..", "B.#..", "#BBB#"])
