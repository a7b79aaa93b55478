#!/usr/bin/env python3
"""Draws the Korvane logo and writes it as TOBREK.GIF.

The picture is 320 x 200 with a 256-colour global palette, one graphic control
extension that marks colour 0 transparent, and one image at 0,0, not interlaced,
with LZW minimum code size 8: the shape the setup program's decoder is written for.
Colour 0 (black) fills the bottom character row, where the setup program prints
its credit line, and the palette's entries 1 to 15 are the 16 text colours, so that
the credit in colour 10 shows in light green.

Usage: make_logo.py [OUT]   (default: TOBREK.GIF beside the release files)
"""
import math
import os
import struct
import sys

WIDTH, HEIGHT = 320, 200
CREDIT_ROW_TOP = 192  # the last 8-pixel character row

# Palette layout.
TEXT_COLOURS = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
    (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
    (255, 85, 255), (255, 255, 85), (255, 255, 255),
]
SKY, SKY_COUNT = 16, 112        # background, top to bottom
TITLE, TITLE_COUNT = 128, 64    # title letters, top to bottom
RING, RING_COUNT = 192, 32      # the emblem's ring, around the circle
SHADOW, SHADOW_COUNT = 224, 32  # dark shades

# A 5 x 7 font of our own for the few characters the logo uses.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    ".": ["00000", "00000", "00000", "00000", "00000", "01100", "01100"],
    " ": ["00000"] * 7,
}


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def make_palette():
    palette = list(TEXT_COLOURS)
    palette += [lerp((6, 8, 36), (18, 96, 128), i / (SKY_COUNT - 1)) for i in range(SKY_COUNT)]
    palette += [lerp((255, 236, 130), (222, 92, 18), i / (TITLE_COUNT - 1)) for i in range(TITLE_COUNT)]
    palette += [lerp((40, 200, 230), (200, 250, 255), abs(1 - 2 * i / (RING_COUNT - 1))) for i in range(RING_COUNT)]
    palette += [lerp((2, 3, 14), (30, 34, 60), i / (SHADOW_COUNT - 1)) for i in range(SHADOW_COUNT)]
    assert len(palette) == 256
    return palette


class Canvas:
    def __init__(self):
        self.pixels = bytearray(WIDTH * HEIGHT)

    def put(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < CREDIT_ROW_TOP:
            self.pixels[y * WIDTH + x] = colour

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r), int(cy + r) + 1):
            for x in range(int(cx - r), int(cx + r) + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def line(self, x0, y0, x1, y1, width, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(steps + 1):
            t = i / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour)

    def text(self, x, y, text, scale, colour_of_row, shadow=None):
        """Draws `text`; colour_of_row(row) gives the colour of each pixel row of a glyph."""
        if shadow is not None:
            self.glyphs(x + 2, y + 2, text, scale, lambda row: shadow)
        self.glyphs(x, y, text, scale, colour_of_row)

    def glyphs(self, x, y, text, scale, colour_of_row):
        for ch in text:
            for gy, bits in enumerate(FONT[ch]):
                for gx, bit in enumerate(bits):
                    if bit == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                self.put(x + gx * scale + sx, y + gy * scale + sy, colour_of_row(gy * scale + sy))
            x += 6 * scale


def draw():
    canvas = Canvas()
    for y in range(CREDIT_ROW_TOP):
        band = SKY + y * (SKY_COUNT - 1) // (CREDIT_ROW_TOP - 1)
        for x in range(WIDTH):
            canvas.pixels[y * WIDTH + x] = band

    # The emblem: a ring around three linked nodes, a network of mail systems.
    cx, cy, outer, inner = 66, 94, 50, 43
    for y in range(cy - outer, cy + outer + 1):
        for x in range(cx - outer, cx + outer + 1):
            d = math.hypot(x - cx, y - cy)
            if inner <= d <= outer:
                angle = (math.atan2(y - cy, x - cx) + math.pi) / (2 * math.pi)
                canvas.put(x, y, RING + min(RING_COUNT - 1, int(angle * RING_COUNT)))
            elif d < inner:
                canvas.put(x, y, SHADOW + 6 + int(10 * d / inner))
    nodes = [(cx, cy - 26), (cx - 23, cy + 15), (cx + 23, cy + 15)]
    for i, (x0, y0) in enumerate(nodes):
        x1, y1 = nodes[(i + 1) % 3]
        canvas.line(x0, y0, x1, y1, 3, 11)
    for x, y in nodes:
        canvas.disc(x, y, 7, 15)
        canvas.disc(x, y, 4, 14)
    canvas.disc(cx, cy, 3, 10)

    # The name with a drop shadow, a rule, and the subtitle.
    title_scale, left = 4, 134
    canvas.text(left, 52, "KORVANE", title_scale,
                lambda row: TITLE + row * (TITLE_COUNT - 1) // (7 * title_scale - 1), shadow=SHADOW)
    for x in range(left, left + 7 * 6 * title_scale - title_scale):
        canvas.put(x, 88, 14)
        canvas.put(x, 89, 6)
    canvas.text(left, 98, "FIDONET MAILER", 2, lambda row: 15)
    canvas.text(left, 120, "SETUP 2.99", 2, lambda row: 11)
    return canvas.pixels


def lzw_encode(pixels, min_code_size=8):
    """GIF LZW: variable-width codes, least significant bit first, a clear code when full."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out = bytearray()
    bit_buffer, bit_count = 0, 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    def reset():
        return {}, end + 1, min_code_size + 1

    table, next_code, width = reset()
    emit(clear, width)
    prefix = pixels[0]
    for pixel in pixels[1:]:
        key = (prefix, pixel)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, width)
        table[key] = next_code
        # The decoder adds this entry one code later, so widen once this code no
        # longer fits the current width.
        if next_code == (1 << width) and width < 12:
            width += 1
        next_code += 1
        if next_code == 4096:
            emit(clear, width)
            table, next_code, width = reset()
        prefix = pixel
    emit(prefix, width)
    # The decoder adds an entry for this last code too and may widen before the end code.
    if next_code == (1 << width) and width < 12:
        width += 1
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def lzw_decode(data, min_code_size, count):
    """A plain decoder, to check the encoder against before the file is written."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    pos, bits, acc = 0, 0, 0
    width = min_code_size + 1
    table = {i: bytes([i]) for i in range(clear)}
    next_code, previous, result = end + 1, None, bytearray()
    while True:
        while bits < width:
            acc |= data[pos] << bits
            pos += 1
            bits += 8
        code = acc & ((1 << width) - 1)
        acc >>= width
        bits -= width
        if code == clear:
            table = {i: bytes([i]) for i in range(clear)}
            next_code, width, previous = end + 1, min_code_size + 1, None
            continue
        if code == end:
            break
        if previous is None:
            entry = table[code]
        else:
            entry = table[code] if code in table else table[previous] + table[previous][:1]
            if next_code < 4096:
                table[next_code] = table[previous] + entry[:1]
                next_code += 1
                if next_code == (1 << width) and width < 12:
                    width += 1
        result += entry
        previous = code
    assert len(result) == count, (len(result), count)
    return bytes(result)


def gif_bytes(pixels, palette):
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", WIDTH, HEIGHT, 0xF7, 0, 0)  # global palette of 2^(7+1) colours
    for r, g, b in palette:
        out += bytes((r, g, b))
    out += bytes((0x21, 0xF9, 4, 0x01, 0, 0, 0, 0))  # graphic control: colour 0 transparent
    out += b"," + struct.pack("<HHHHB", 0, 0, WIDTH, HEIGHT, 0)
    data = lzw_encode(pixels)
    assert lzw_decode(data, 8, len(pixels)) == bytes(pixels)
    out.append(8)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00;"
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "files", "TOBREK.GIF")
    data = gif_bytes(draw(), make_palette())
    with open(target, "wb") as f:
        f.write(data)
    print(f"{target}: {len(data)} bytes")


if __name__ == "__main__":
    main()
