#!/usr/bin/env python3
"""Makes the application's icon file from a logo PNG: the logo's mark (its leftmost square, as wide
as the logo is high) fitted into square images of 256, 48, 32 and 16 pixels, each stored as PNG
inside the .ico.

Usage: make-icon.py LOGO.png OUT.ico
Reads 8-bit RGBA or RGB PNGs without interlacing (the logos in assets/logos), standard library only.
"""

import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG')
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f'{path}: only 8-bit RGB or RGBA without interlacing')
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + guess) & 255
        rows.append(line)
        previous = line
    pixels = []
    for line in rows:
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            pixels.append(tuple(px) if channels == 4 else (px[0], px[1], px[2], 255))
    return width, height, pixels


def fitted(width, height, pixels, side):
    """The logo scaled by area averaging (alpha-weighted) to fit a transparent square."""
    scale = side / max(width, height)
    out_w, out_h = max(1, round(width * scale)), max(1, round(height * scale))
    left, top = (side - out_w) // 2, (side - out_h) // 2
    square = [(0, 0, 0, 0)] * (side * side)
    for oy in range(out_h):
        y0, y1 = int(oy * height / out_h), max(int(oy * height / out_h) + 1, int((oy + 1) * height / out_h))
        for ox in range(out_w):
            x0, x1 = int(ox * width / out_w), max(int(ox * width / out_w) + 1, int((ox + 1) * width / out_w))
            r = g = b = a = n = 0
            for y in range(y0, y1):
                for x in range(x0, x1):
                    pr, pg, pb, pa = pixels[y * width + x]
                    r, g, b, a, n = r + pr * pa, g + pg * pa, b + pb * pa, a + pa, n + 1
            colour = (r // a, g // a, b // a, a // n) if a else (0, 0, 0, 0)
            square[(top + oy) * side + left + ox] = colour
    return square


def png(side, pixels):
    raw = b''.join(b'\x00' + bytes(c for px in pixels[y * side:(y + 1) * side] for c in px) for y in range(side))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', side, side, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    width, height, pixels = read_png(sys.argv[1])
    if width > height:
        pixels = [pixels[y * width + x] for y in range(height) for x in range(height)]
        width = height
    images = [(side, png(side, fitted(width, height, pixels, side))) for side in (256, 48, 32, 16)]
    offset = 6 + 16 * len(images)
    header = struct.pack('<HHH', 0, 1, len(images))
    entries, bodies = b'', b''
    for side, body in images:
        entries += struct.pack('<BBBBHHII', side % 256, side % 256, 0, 0, 1, 32, len(body), offset + len(bodies))
        bodies += body
    with open(sys.argv[2], 'wb') as out:
        out.write(header + entries + bodies)


if __name__ == '__main__':
    main()
