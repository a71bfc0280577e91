#!/usr/bin/env python3
"""Writes the PNG fixtures of the texture and PNG tests into this folder.

Run it again only to change the fixtures; the tests read the committed files. The PNG writer here
is independent of the one under test (it uses only zlib and struct), so both sides of a round trip
are never the same code.

The "family" images all show one 9 x 7 picture: pixel (x, y), counted from the left and BOTTOM
edges, has palette index (x + 3 * y) % n. The tests hold the same palettes and formula.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 9, 7

# Colour entries as 8-bit RGB; the last one is the one that is transparent in the "alpha" families.
COLOURS = [(255, 255, 255), (0, 0, 0), (255, 0, 0), (0, 0, 255),
           (0, 255, 0), (255, 255, 0), (17, 34, 51), (200, 100, 50)]
GREYS = [0, 255, 17, 34, 136, 204, 51, 119]  # multiples of 17, so 4-bit grey holds them too
GREYS_2BIT = [0, 85, 170, 255]
GREYS_1BIT = [0, 255]

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def ihdr(width, height, depth, colour_type, interlace=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, interlace))


def pack_row(samples, depth):
    """One row of samples (already flattened channels) at the given bit depth, no filter byte."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def raw_stream(width, height, depth, pixel, interlace):
    """pixel(x, row) -> list of samples, row counted from the top. Filter 0 on every row."""
    rows = []
    if not interlace:
        for r in range(height):
            rows.append(b"\0" + pack_row([s for x in range(width) for s in pixel(x, r)], depth))
    else:
        for x0, y0, dx, dy in ADAM7:
            xs = list(range(x0, width, dx))
            for r in range(y0, height, dy):
                if xs:
                    rows.append(b"\0" + pack_row([s for x in xs for s in pixel(x, r)], depth))
    return b"".join(rows)


def png(width, height, depth, colour_type, pixel, interlace=0, extra=b"", after_idat=b""):
    data = zlib.compress(raw_stream(width, height, depth, pixel, interlace), 9)
    return (b"\x89PNG\r\n\x1a\n" + ihdr(width, height, depth, colour_type, interlace) + extra +
            chunk(b"IDAT", data) + after_idat + chunk(b"IEND", b""))


def index_at(x, r, n):
    y = H - 1 - r  # PNG rows run top to bottom; the picture is defined from the bottom
    return (x + 3 * y) % n


def scale16(c):
    return c * 257  # c / 255 == (c * 257) / 65535 exactly


def family_images():
    images = {}
    opaque_rgb = lambda d: (lambda x, r: [v if d == 8 else scale16(v) for v in COLOURS[index_at(x, r, 8)]])
    images["rgb8.png"] = png(W, H, 8, 2, opaque_rgb(8))
    images["rgb16.png"] = png(W, H, 16, 2, opaque_rgb(16))
    images["rgb16_interlaced.png"] = png(W, H, 16, 2, opaque_rgb(16), interlace=1)
    plte = chunk(b"PLTE", b"".join(bytes(c) for c in COLOURS))
    by_index = lambda x, r: [index_at(x, r, 8)]
    # A gamma chunk must not change stored values, and a damaged text chunk is dropped, not fatal.
    images["rgb8_gamma1.png"] = png(W, H, 8, 2, opaque_rgb(8), extra=chunk(b"gAMA", struct.pack(">I", 100000)))
    text = bytearray(chunk(b"tEXt", b"Comment\0drawn by hand"))
    text[-1] ^= 0xFF
    images["rgb8_bad_text_crc.png"] = png(W, H, 8, 2, opaque_rgb(8), extra=bytes(text))
    images["palette8.png"] = png(W, H, 8, 3, by_index, extra=plte)
    images["palette4.png"] = png(W, H, 4, 3, by_index, extra=plte)

    def rgba(d):
        def pixel(x, r):
            i = index_at(x, r, 8)
            a = 0 if i == 7 else 255
            return [v if d == 8 else scale16(v) for v in COLOURS[i] + (a,)]
        return pixel
    images["rgba8.png"] = png(W, H, 8, 6, rgba(8))
    images["rgba16.png"] = png(W, H, 16, 6, rgba(16))
    images["rgba8_interlaced.png"] = png(W, H, 8, 6, rgba(8), interlace=1)
    trns_pal = chunk(b"tRNS", bytes([255] * 7 + [0]))
    images["palette8_trns.png"] = png(W, H, 8, 3, by_index, extra=plte + trns_pal)
    images["palette4_trns.png"] = png(W, H, 4, 3, by_index, extra=plte + trns_pal)
    images["palette4_trns_interlaced.png"] = png(W, H, 4, 3, by_index, interlace=1, extra=plte + trns_pal)
    images["rgb8_trns.png"] = png(W, H, 8, 2, opaque_rgb(8), extra=chunk(b"tRNS", struct.pack(">HHH", *COLOURS[7])))
    images["rgb16_trns.png"] = png(W, H, 16, 2, opaque_rgb(16),
                                   extra=chunk(b"tRNS", struct.pack(">HHH", *map(scale16, COLOURS[7]))))

    grey = lambda d, levels: (lambda x, r: [levels[index_at(x, r, len(levels))] * ((1 << d) - 1) // 255])
    images["grey8.png"] = png(W, H, 8, 0, grey(8, GREYS))
    images["grey16.png"] = png(W, H, 16, 0, grey(16, GREYS))
    images["grey4.png"] = png(W, H, 4, 0, grey(4, GREYS))
    images["grey4_interlaced.png"] = png(W, H, 4, 0, grey(4, GREYS), interlace=1)
    images["grey2.png"] = png(W, H, 2, 0, grey(2, GREYS_2BIT))
    images["grey1.png"] = png(W, H, 1, 0, grey(1, GREYS_1BIT))

    def grey_alpha(d):
        def pixel(x, r):
            i = index_at(x, r, 8)
            a = 0 if i == 7 else 255
            return [GREYS[i] if d == 8 else scale16(GREYS[i]), a if d == 8 else scale16(a)]
        return pixel
    images["grey_alpha8.png"] = png(W, H, 8, 4, grey_alpha(8))
    images["grey_alpha16.png"] = png(W, H, 16, 4, grey_alpha(16))
    images["grey_alpha16_interlaced.png"] = png(W, H, 16, 4, grey_alpha(16), interlace=1)
    images["grey8_trns.png"] = png(W, H, 8, 0, grey(8, GREYS), extra=chunk(b"tRNS", struct.pack(">H", GREYS[7])))
    images["grey16_trns.png"] = png(W, H, 16, 0, grey(16, GREYS),
                                    extra=chunk(b"tRNS", struct.pack(">H", scale16(GREYS[7]))))
    return images


def exact16_images():
    """16-bit values that are not multiples of 257, with a gAMA chunk of 1/2.2 and an sRGB-less
    header, so a decoder that converts gamma or premultiplies alpha reads other values.
    2 x 2 pixels, top row first: the tests hold the same numbers."""
    gama = chunk(b"gAMA", struct.pack(">I", 45455))
    rgba = [[(1, 12345, 65534, 32768), (65535, 0, 4660, 1)],
            [(40000, 20000, 10000, 65535), (7, 8, 9, 30000)]]
    ga = [[(12345, 32768), (1, 65534)], [(65535, 1), (30000, 0)]]
    return {
        "exact_rgba16.png": png(2, 2, 16, 6, lambda x, r: list(rgba[r][x]), extra=gama),
        "exact_grey_alpha16.png": png(2, 2, 16, 4, lambda x, r: list(ga[r][x]), extra=gama),
    }


def bad_images():
    """Images that must be refused, each broken in one way."""
    good = png(W, H, 8, 2, lambda x, r: list(COLOURS[index_at(x, r, 8)]))
    idat_at = good.index(b"IDAT")
    idat_len = struct.unpack(">I", good[idat_at - 4:idat_at])[0]
    data_at = idat_at + 4
    images = {}
    images["bad_signature.png"] = b"\x89PNX\r\n\x1a\n" + good[8:]
    # One byte of the compressed data changed and the chunk checksum left as it was.
    broken = bytearray(good)
    broken[data_at + idat_len // 2] ^= 0x55
    images["bad_crc.png"] = bytes(broken)
    # The zlib stream's own checksum (its last four bytes) changed, with a valid chunk checksum.
    stream = bytearray(good[data_at:data_at + idat_len])
    stream[-1] ^= 0x01
    images["bad_adler.png"] = (good[:idat_at - 4] + chunk(b"IDAT", bytes(stream)) +
                               good[data_at + idat_len + 4:])
    tiny = zlib.compress(b"\0\0\0\0")
    header_only = lambda w, h: (b"\x89PNG\r\n\x1a\n" + ihdr(w, h, 8, 2) + chunk(b"IDAT", tiny) +
                                chunk(b"IEND", b""))
    images["width0.png"] = header_only(0, 7)
    images["height0.png"] = header_only(7, 0)
    images["huge.png"] = header_only(30000, 30000)
    images["too_wide.png"] = header_only(16385, 1)
    images["too_many_pixels.png"] = header_only(8193, 8193)
    images["truncated.png"] = good[:data_at + idat_len // 2]
    # A whole, well-formed file whose image data holds only half the rows.
    half = zlib.compress(raw_stream(W, H // 2, 8, lambda x, r: list(COLOURS[index_at(x, r, 8)]), 0))
    images["short_stream.png"] = (b"\x89PNG\r\n\x1a\n" + ihdr(W, H, 8, 2) + chunk(b"IDAT", half) +
                                  chunk(b"IEND", b""))
    images["no_iend.png"] = good[:good.index(b"IEND") - 4]
    images["empty.png"] = b""
    # A palette of 4 colours and pixels that use index 7: libpng alone would make them black.
    short_plte = chunk(b"PLTE", b"".join(bytes(c) for c in COLOURS[:4]))
    images["palette_index_past_end.png"] = png(W, H, 8, 3, lambda x, r: [index_at(x, r, 8)],
                                               extra=short_plte)
    return images


def limit_images():
    """The largest side the decoder accepts: a 1-bit 16384 x 1 strip, dark with a light last pixel."""
    def pixel(x, r):
        return [1 if x == 16383 else 0]
    return {"widest.png": png(16384, 1, 1, 0, pixel)}


def main():
    for name, data in {**family_images(), **exact16_images(), **bad_images(), **limit_images()}.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
