#!/usr/bin/env python3
"""Draws the waiting animation of the API waiting dialog (src/resources/images/wait.gif).

An 82 x 82 animated GIF on white: twelve dots on a circle, one bright dot running clockwise with a
fading tail, twelve frames of 80 ms, looping for ever. Drawn here from geometry with 4 x 4
supersampling and written with a small GIF encoder, so nothing but Python 3 is needed.

Usage: tools/gen_wait_gif.py [--output path]
"""

import argparse
import math
import os
import struct

SIZE = 82
FRAMES = 12
DOTS = 12
RING_RADIUS = 28.0
DOT_RADIUS = 5.5
LEVELS = 32  # palette entries from white to the dot colour
COLOUR = (0x2D, 0x7F, 0xD3)
DELAY_CS = 8  # frame delay in hundredths of a second
SUPERSAMPLE = 4


def palette():
    entries = []
    for level in range(LEVELS):
        t = level / (LEVELS - 1)
        entries.append(tuple(round(255 + (c - 255) * t) for c in COLOUR))
    entries += [(0, 0, 0)] * (256 - LEVELS)  # table of 2^8 entries, unused tail
    return entries


def frame_pixels(frame):
    centre = (SIZE - 1) / 2.0
    dots = []
    for i in range(DOTS):
        angle = 2 * math.pi * i / DOTS - math.pi / 2
        # the head is the dot of this frame; the dots behind it fade out
        age = (frame - i) % DOTS
        strength = max(0.15, 1.0 - age / (DOTS * 0.75))
        dots.append((centre + RING_RADIUS * math.cos(angle),
                     centre + RING_RADIUS * math.sin(angle), strength))
    pixels = bytearray()
    step = 1.0 / SUPERSAMPLE
    for y in range(SIZE):
        for x in range(SIZE):
            value = 0.0
            for dx, dy, strength in dots:
                if abs(x - dx) > DOT_RADIUS + 1 or abs(y - dy) > DOT_RADIUS + 1:
                    continue
                covered = 0
                for sy in range(SUPERSAMPLE):
                    for sx in range(SUPERSAMPLE):
                        px = x - 0.5 + (sx + 0.5) * step
                        py = y - 0.5 + (sy + 0.5) * step
                        if (px - dx) ** 2 + (py - dy) ** 2 <= DOT_RADIUS ** 2:
                            covered += 1
                value = max(value, strength * covered / SUPERSAMPLE ** 2)
            pixels.append(round(value * (LEVELS - 1)))
    return bytes(pixels)


def lzw(pixels, min_code_size=8):
    """GIF LZW: variable-width codes packed least significant bit first, in 255-byte blocks."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    out = bytearray()
    bits = 0
    bit_count = 0

    def emit(code):
        nonlocal bits, bit_count
        bits |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            bit_count -= 8

    emit(clear)
    current = b""
    for value in pixels:
        candidate = current + bytes([value])
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = bytes([value])
    if current:
        emit(table[current])
    emit(end)
    if bit_count:
        out.append(bits & 0xFF)
    blocks = bytearray([min_code_size])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks.append(len(chunk))
        blocks += chunk
    blocks.append(0)
    return bytes(blocks)


def gif():
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", SIZE, SIZE, 0xF7, 0, 0)  # global table of 256 colours
    for r, g, b in palette():
        data += bytes([r, g, b])
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for frame in range(FRAMES):
        data += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, DELAY_CS, 0, 0)
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, SIZE, SIZE, 0)
        data += lzw(frame_pixels(frame))
    data += b"\x3B"
    return bytes(data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", default=os.path.join(root, "src/resources/images/wait.gif"))
    args = parser.parse_args()
    os.makedirs(os.path.dirname(args.output), exist_ok=True)
    with open(args.output, "wb") as f:
        f.write(gif())


if __name__ == "__main__":
    main()
