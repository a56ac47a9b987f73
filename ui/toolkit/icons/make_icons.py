#!/usr/bin/env python3
"""Draws the toolkit's icons and writes them, as PNG files (the placeholder
as a GIF), into this folder. The build embeds the files in ArdoUI; run this
again after changing a drawing:

    python3 ui/toolkit/icons/make_icons.py

Only the standard library: shapes are polygons filled with anti-aliasing
(four sub-rows per pixel, exact coverage along a row)."""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.px = [list(background) for _ in range(width * height)]

    def fill(self, polygons, colour, alpha=1.0, sub=4):
        """Fills the polygons (even-odd) with an (r, g, b) or (r, g, b, a) colour."""
        w, h = self.w, self.h
        cover = [0.0] * (w * h)
        edges = []
        for poly in polygons:
            for i in range(len(poly)):
                (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
                if y0 != y1:
                    edges.append((x0, y0, x1, y1))
        for sy in range(h * sub):
            y = (sy + 0.5) / sub
            xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                        for x0, y0, x1, y1 in edges if (y0 <= y < y1) or (y1 <= y < y0))
            row = int(y) * w
            for a, b in zip(xs[0::2], xs[1::2]):
                a, b = max(a, 0.0), min(b, float(w))
                if b <= a:
                    continue
                ia, ib = int(a), int(b)
                if ia == ib:
                    cover[row + ia] += (b - a) / sub
                    continue
                cover[row + ia] += (ia + 1 - a) / sub
                for x in range(ia + 1, ib):
                    cover[row + x] += 1.0 / sub
                if ib < w:
                    cover[row + ib] += (b - ib) / sub
        r, g, bl = colour[:3]
        a_src = (colour[3] / 255.0 if len(colour) > 3 else 1.0) * alpha
        for i, c in enumerate(cover):
            if c <= 0:
                continue
            sa = min(c, 1.0) * a_src
            dr, dg, db, da = self.px[i]
            da /= 255.0
            oa = sa + da * (1 - sa)
            if oa <= 0:
                continue
            mix = lambda s, d: (s * sa + d * da * (1 - sa)) / oa
            self.px[i] = [round(mix(r, dr)), round(mix(g, dg)), round(mix(bl, db)), round(oa * 255)]

    def png(self):
        raw = b''.join(b'\0' + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

    def gif_grey(self):
        """A one-frame GIF in 16 grey levels (the picture is opaque)."""
        levels = [round(i * 255 / 15) for i in range(16)]
        indices = [min(15, round((0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 17.0)) for p in self.px]
        palette = b''.join(bytes((v, v, v)) for v in levels)
        header = b'GIF89a' + struct.pack('<HHBBB', self.w, self.h, 0xF3, 0, 0) + palette
        image = b',' + struct.pack('<HHHHB', 0, 0, self.w, self.h, 0)
        data = lzw(indices, 4)
        blocks = b''.join(bytes((len(data[i:i + 255]),)) + data[i:i + 255] for i in range(0, len(data), 255))
        return header + image + bytes((4,)) + blocks + b'\0;'


def lzw(indices, min_size):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    size = min_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code - 1 == (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


# Shapes -------------------------------------------------------------------------------------

def rect(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def frame(x, y, w, h, t):
    return [rect(x, y, w, h), rect(x + t, y + t, w - 2 * t, h - 2 * t)]


def circle(cx, cy, r, n=64):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def line(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * width / 2, dx / length * width / 2
    return [(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)]


def arc(cx, cy, r, width, start, end, n=32):
    """A stroked arc from angle `start` to `end` (degrees, clockwise on screen)."""
    angles = [math.radians(start + (end - start) * i / n) for i in range(n + 1)]
    outer = [(cx + (r + width / 2) * math.cos(a), cy + (r + width / 2) * math.sin(a)) for a in angles]
    inner = [(cx + (r - width / 2) * math.cos(a), cy + (r - width / 2) * math.sin(a)) for a in reversed(angles)]
    return outer + inner


def polyline(points, width):
    return [line(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]


GREEN = (40, 160, 60)
RED = (200, 40, 40)
BLUE = (40, 100, 200)
DARK_BLUE = (20, 60, 140)
GREY = (130, 130, 130)
DARK = (60, 60, 60)
LIGHT_FACE = (235, 240, 248)
LIGHT_EDGE = (170, 190, 220)
DARK_FACE = (205, 205, 205)
DARK_EDGE = (90, 90, 90)
WHITE = (255, 255, 255)


def button_states(size, draw, over_face, over_edge, down_face, down_edge):
    """Normal, mouse-over and pressed images of a button picture."""
    w, h = size
    images = []
    for face, edge in ((None, None), (over_face, over_edge), (down_face, down_edge)):
        c = Canvas(w, h)
        if face is not None:
            c.fill([rect(0, 0, w, h)], face)
            c.fill(frame(0, 0, w, h, 1), edge)
        draw(c)
        images.append(c)
    return images


# Pictures -----------------------------------------------------------------------------------

def check_box(colour):
    c = Canvas(16, 16)
    c.fill([rect(1, 1, 14, 14)], WHITE)
    c.fill(frame(1, 1, 14, 14, 1.5), colour)
    c.fill(polyline([(4, 8), (7, 11), (12, 4.5)], 2.2), colour)
    return c


def arrow(left):
    def draw(c):
        tri = [(11, 3.5), (11, 12.5), (4, 8)] if left else [(5, 3.5), (5, 12.5), (12, 8)]
        c.fill([tri], GREEN)
    return draw


def page_outline(c, x, y, w, h, fold, colour, width):
    outer = [(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)]
    t = width
    inner = [(x + t, y + t), (x + w - fold - t * 0.4, y + t), (x + w - t, y + fold + t * 0.4),
             (x + w - t, y + h - t), (x + t, y + h - t)]
    c.fill([outer], WHITE)
    c.fill([outer, inner], colour)
    c.fill(polyline([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], width), colour)


def page_grey():
    c = Canvas(18, 18)
    page_outline(c, 3, 1, 12, 16, 4, GREY, 1.2)
    return c


def paginator(kind):
    def draw(c):
        if kind in ('first', 'previous'):
            c.fill([[(22, 8), (22, 24), (10, 16)]], BLUE)
            if kind == 'first':
                c.fill([rect(7, 8, 3, 16)], BLUE)
        else:
            c.fill([[(10, 8), (10, 24), (22, 16)]], BLUE)
            if kind == 'last':
                c.fill([rect(22, 8, 3, 16)], BLUE)
    return draw


def paginator_states(kind):
    images = []
    for edge in (None, BLUE, GREY):
        c = Canvas(32, 32)
        if edge is not None:
            c.fill(frame(2, 2, 28, 28, 1.5), edge)
        paginator(kind)(c)
        images.append(c)
    return images


def refresh(c):
    for start in (200, 20):
        c.fill([arc(11, 11, 6.5, 2.2, start, start + 130)], BLUE)
        a = math.radians(start + 130)
        tip = (11 + 6.5 * math.cos(a), 11 + 6.5 * math.sin(a))
        ahead = math.radians(start + 130 + 90)  # direction of travel
        side = (math.cos(a), math.sin(a))
        c.fill([[(tip[0] + side[0] * 3, tip[1] + side[1] * 3), (tip[0] - side[0] * 3, tip[1] - side[1] * 3),
                 (tip[0] + math.cos(ahead) * 3.5, tip[1] + math.sin(ahead) * 3.5)]], DARK_BLUE)


def trash(c):
    c.fill([rect(11, 2, 8, 1.5)], DARK)
    c.fill([rect(13.5, 1, 3, 1.5)], DARK)
    body = [(11.5, 4), (18.5, 4), (17.8, 12), (12.2, 12)]
    c.fill([body], GREY)
    for x in (13.5, 15, 16.5):
        c.fill([line(x, 5.5, x, 10.8, 0.8)], DARK)


def placeholder():
    c = Canvas(240, 240, (255, 255, 255, 255))
    light, mid = (200, 200, 200), (150, 150, 150)
    # The camera: body, lens and viewfinder hump.
    c.fill([[(70, 92), (95, 92), (103, 78), (137, 78), (145, 92), (170, 92), (170, 165), (70, 165)]], mid)
    c.fill([circle(120, 128, 27)], WHITE)
    c.fill([circle(120, 128, 20)], mid)
    c.fill([circle(120, 128, 12)], light)
    c.fill([rect(150, 100, 12, 7)], light)
    # Crossed out: a circle with a bar.
    c.fill([circle(120, 120, 95), circle(120, 120, 83)], mid)
    c.fill([line(53, 53, 187, 187, 12)], mid)
    return c


def volume(c, x, y, w, h, colour):
    c.fill([rect(x, y, w, h)], colour)
    c.fill([rect(x + 1.2, y + 1.2, w - 2.4, h - 2.4)], WHITE)
    c.fill([rect(x + w / 2 - 0.5, y, 1, h)], colour)


def item_type_icons():
    icons = {}
    c = Canvas(18, 18)  # publication: an open volume leading to dots
    volume(c, 1, 2, 12, 8, BLUE)
    c.fill([line(7, 10, 7, 15, 1.2), line(7, 15, 15, 15, 1.2)], DARK)
    for x in (11, 15):
        c.fill([circle(x, 15, 1.6, 16)], DARK)
    c.fill([circle(15, 11, 1.6, 16)], DARK)
    c.fill([line(15, 11, 15, 15, 1.0)], DARK)
    icons['publication'] = c
    c = Canvas(18, 18)  # instance group: two volumes side by side
    volume(c, 0.5, 4, 8, 10, BLUE)
    volume(c, 9.5, 4, 8, 10, DARK_BLUE)
    icons['instance-group'] = c
    c = Canvas(18, 18)  # publication instance: page with a header bar and ruler ticks
    page_outline(c, 3, 1, 12, 16, 0.01, DARK, 1.0)
    c.fill([rect(4, 2, 10, 3)], DARK_BLUE)
    for y in range(7, 16, 2):
        c.fill([rect(3, y, 3 if y % 4 == 3 else 2, 0.8)], DARK)
    icons['instance'] = c
    c = Canvas(18, 18)  # function object: heavy outline, dark header bar
    page_outline(c, 3, 1, 12, 16, 0.01, (0, 0, 0), 2.0)
    c.fill([rect(5, 3, 8, 3)], DARK)
    icons['function-object'] = c
    c = Canvas(18, 18)  # task: clipboard with a red tick
    c.fill([rect(3, 2.5, 12, 14.5)], (170, 120, 60))
    c.fill([rect(4.5, 4, 9, 11.5)], WHITE)
    c.fill([rect(6.5, 1, 5, 3)], DARK)
    c.fill(polyline([(6, 10), (8.5, 12.5), (13, 6.5)], 2.0), RED)
    icons['task'] = c
    c = Canvas(18, 18)  # default: page with lines of text and a picture block
    page_outline(c, 3, 1, 12, 16, 4, DARK, 1.0)
    c.fill([rect(5, 5, 4, 4)], BLUE)
    for y in (10.5, 12.5, 14.5):
        c.fill([rect(5, y, 8, 0.9)], GREY)
    c.fill([rect(10, 6, 3, 0.9)], GREY)
    c.fill([rect(10, 8, 3, 0.9)], GREY)
    icons['default'] = c
    return icons


def main():
    images = {
        'check-green': check_box(GREEN),
        'check-red': check_box(RED),
        'page-grey': page_grey(),
    }
    for side in ('left', 'right'):
        for state, image in zip(('', '-over', '-down'),
                                button_states((16, 16), arrow(side == 'left'), LIGHT_FACE, LIGHT_EDGE,
                                              DARK_FACE, DARK_EDGE)):
            images['arrow-' + side + state] = image
    for kind in ('first', 'last', 'next', 'previous'):
        for state, image in zip(('', '-over', '-down'), paginator_states(kind)):
            images[kind + state] = image
    for state, image in zip(('', '-over', '-down'),
                            button_states((22, 22), refresh, LIGHT_FACE, LIGHT_EDGE, DARK_FACE, DARK_EDGE)):
        images['refresh' + state] = image
    for state, image in zip(('', '-over', '-down'),
                            button_states((30, 13), trash, LIGHT_FACE, LIGHT_EDGE, DARK_FACE, DARK_EDGE)):
        images['trash' + state] = image
    for name, image in item_type_icons().items():
        images['type-' + name] = image
    for name, image in images.items():
        with open(os.path.join(HERE, name + '.png'), 'wb') as out:
            out.write(image.png())
    with open(os.path.join(HERE, 'no-image.gif'), 'wb') as out:
        out.write(placeholder().gif_grey())


if __name__ == '__main__':
    main()
