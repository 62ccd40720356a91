#!/usr/bin/env python3
"""Writes small XM modules that exercise the effects, for comparing our
replayer with an oracle (tools/compare_openmpt.py).

usage: xm_make.py DIR      writes DIR/effect-*.xm, one module per group of effects

Each module: 4 channels, speed 6, BPM 125, the linear table, two instruments
(a looping saw with a volume envelope sustain and a panning envelope, and a
looping square with auto-vibrato), and patterns of notes carrying the
effects of its group."""
import math
import os
import struct
import sys


def sample_body(kind, length=256):
    values = []
    for i in range(length):
        if kind == 'saw':
            v = int(-100 + 200 * i / length)
        else:
            v = 90 if i < length // 2 else -90
        values.append(v)
    out, last = bytearray(), 0
    for v in values:
        out.append((v - last) & 255)
        last = v
    return bytes(out)


def instrument(kind, envelope, auto_vibrato):
    body = sample_body(kind)
    h = bytearray(263)
    struct.pack_into('<I', h, 0, 263)
    h[4:26] = kind.encode().ljust(22, b' ')
    struct.pack_into('<H', h, 27, 1)       # one sample
    struct.pack_into('<I', h, 29, 40)      # sample header size
    vol_points = [(0, 64), (4, 48), (10, 40), (40, 0)]
    pan_points = [(0, 32), (20, 56), (40, 8), (60, 32)]
    for i, (x, y) in enumerate(vol_points):
        struct.pack_into('<HH', h, 129 + 4 * i, x, y)
    for i, (x, y) in enumerate(pan_points):
        struct.pack_into('<HH', h, 177 + 4 * i, x, y)
    h[225], h[226] = len(vol_points), len(pan_points)
    h[227], h[228], h[229] = 2, 0, 0       # volume sustain at point 2
    h[230], h[231], h[232] = 0, 0, 3       # panning loop 0..3
    h[233] = 3 if envelope else 0          # volume: on + sustain
    h[234] = 5 if envelope else 0          # panning: on + loop
    if auto_vibrato:
        h[235], h[236], h[237], h[238] = 0, 20, 6, 10  # sine, sweep, depth, rate
    struct.pack_into('<H', h, 239, 400)    # fadeout
    s = bytearray(40)
    struct.pack_into('<III', s, 0, len(body), 0, len(body))
    s[12], s[13], s[14], s[15], s[16] = 48, 0, 1, 128, 0   # volume, finetune, forward loop, panning, relative note
    s[18:40] = kind.encode().ljust(22, b' ')
    return bytes(h) + bytes(s) + body


def pattern(rows, channels, cells):
    grid = {}
    for (r, c), cell in cells.items():
        grid[(r, c)] = cell
    data = bytearray()
    for r in range(rows):
        for c in range(channels):
            n, i, v, e, p = grid.get((r, c), (0, 0, 0, 0, 0))
            data += bytes([0x80 | 0x1F, n, i, v, e, p])
    return struct.pack('<IBHH', 9, 0, rows, len(data)) + bytes(data)


def module(name, orders, patterns, channels=4, speed=6, bpm=125, restart=0):
    h = bytearray(336)
    h[0:17] = b'Extended Module: '
    h[17:37] = name.encode()[:20].ljust(20, b' ')
    h[37] = 0x1A
    h[38:58] = b'oracle'.ljust(20, b' ')
    struct.pack_into('<H', h, 58, 0x104)
    struct.pack_into('<IHHHHHHHH', h, 60, 276, len(orders), restart, channels, len(patterns), 2, 1, speed, bpm)
    h[80:80 + len(orders)] = bytes(orders)
    out = bytes(h)
    for rows, cells in patterns:
        out += pattern(rows, channels, cells)
    return out + instrument('saw', True, False) + instrument('square', False, True)


C4, E4, G4, C5 = 49, 53, 56, 61
KEY_OFF = 97


def melody(effect_cells):
    """A four-channel pattern: a note every 8 rows on each channel, plus the effects."""
    cells = {}
    for r in range(0, 64, 8):
        for c in range(4):
            note = [C4, E4, G4, C5][(r // 8 + c) % 4] - 12 * (c % 2)
            cells[(r, c)] = (note, 1 + c % 2, 0, 0, 0)
    for (r, c), cell in effect_cells.items():
        old = cells.get((r, c), (0, 0, 0, 0, 0))
        cells[(r, c)] = tuple(x if x else o for x, o in zip(cell, old))
    return (64, cells)


GROUPS = {
    'slides': {(r, 0): (0, 0, 0, 1, 0x08) for r in range(1, 8)} | {(r, 1): (0, 0, 0, 2, 0x04) for r in range(9, 16)}
    | {(16, 2): (C5, 0, 0, 3, 0x10)} | {(r, 2): (0, 0, 0, 3, 0) for r in range(17, 24)}
    | {(r, 3): (0, 0, 0, 0xE, 0x12) for r in range(25, 30)} | {(r, 0): (0, 0, 0, 0x21, 0x13) for r in range(33, 40)},
    'vibrato': {(r, 0): (0, 0, 0, 4, 0x48) for r in range(0, 16)} | {(r, 1): (0, 0, 0, 6, 0x02) for r in range(9, 16)}
    | {(r, 2): (0, 0, 0, 7, 0x6A) for r in range(16, 32)} | {(40, 3): (0, 0, 0, 0xE, 0x41)}
    | {(r, 3): (0, 0, 0, 4, 0x3C) for r in range(41, 48)} | {(r, 0): (0, 0, 0xB6, 0, 0) for r in range(48, 56)},
    'volume': {(r, 0): (0, 0, 0, 0xA, 0x03) for r in range(1, 8)} | {(r, 1): (0, 0, 0x65, 0, 0) for r in range(9, 16)}
    | {(r, 2): (0, 0, 0, 0xE, 0xB4) for r in range(17, 24)} | {(r, 3): (0, 0, 0, 0xE, 0xA4) for r in range(25, 30)}
    | {(32, 0): (0, 0, 0, 0xC, 0x10), (40, 1): (0, 0, 0, 0x10, 0x20)} | {(r, 2): (0, 0, 0, 0x11, 0x02) for r in range(41, 48)}
    | {(r, 3): (0, 0, 0x75, 0, 0) for r in range(49, 56)} | {(56, 3): (0, 0, 0, 0x1D, 0x31)},
    'panning': {(r, 0): (0, 0, 0, 0x19, 0x0F) for r in range(1, 16)} | {(r, 1): (0, 0, 0, 0x19, 0xF0) for r in range(17, 32)}
    | {(8, 2): (0, 0, 0xC2, 0, 0), (16, 3): (0, 0, 0, 8, 0xE0)} | {(r, 2): (0, 0, 0xE8, 0, 0) for r in range(33, 40)},
    'notes': {(4, 0): (0, 0, 0, 0xE, 0xC3), (8, 1): (C4, 1, 0, 0xE, 0xD3), (12, 2): (KEY_OFF, 0, 0, 0, 0),
              (20, 3): (0, 0, 0, 0x14, 0x03), (24, 0): (C4, 1, 0, 0x1B, 0x32), (25, 0): (0, 0, 0, 0x1B, 0x32),
              (32, 1): (C4, 1, 0, 0xE, 0x93), (33, 1): (0, 0, 0, 0xE, 0x93), (40, 2): (G4, 2, 0, 9, 0x01),
              (44, 2): (0, 0, 0, 0x15, 0x10), (48, 3): (C4, 1, 0, 0x1D, 0x21), (49, 3): (0, 0, 0, 0x1D, 0x21)},
    'position': None,
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, cells in GROUPS.items():
        if cells is None:
            continue
        data = module('effect ' + name, [0, 1], [melody(cells), melody({(0, 0): (0, 0, 0, 0xF, 0x04), (32, 1): (0, 0, 0, 0xF, 0x90)})])
        open(os.path.join(out, 'effect-%s.xm' % name), 'wb').write(data)
    # Position: D into the middle of the next pattern, E6 loops, EE delay, then B back to a played order.
    p0 = melody({(16, 0): (0, 0, 0, 0xE, 0x60), (23, 0): (0, 0, 0, 0xE, 0x62), (30, 1): (0, 0, 0, 0xE, 0xE2),
                 (40, 2): (0, 0, 0, 0xD, 0x16)})
    p1 = melody({(48, 3): (0, 0, 0, 0xB, 0x02)})
    p2 = melody({(32, 0): (0, 0, 0, 0xB, 0x01), (32, 1): (0, 0, 0, 0xD, 0x08)})
    open(os.path.join(out, 'effect-position.xm'), 'wb').write(module('effect position', [0, 1, 2], [p0, p1, p2]))
    # F00 on row 8 of the second order.
    open(os.path.join(out, 'effect-f00.xm'), 'wb').write(
        module('effect f00', [0, 1], [melody({}), melody({(8, 0): (0, 0, 0, 0xF, 0x00)})]))


if __name__ == '__main__':
    main()
