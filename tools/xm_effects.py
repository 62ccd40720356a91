#!/usr/bin/env python3
"""Lists the effects and volume-column commands an XM module uses.

usage: xm_effects.py FILE [--verbose]
Prints the channel count and one line with the effects used (main effects as
their letter, E sub-effects as Ex, volume-column commands as v<kind>)."""
import struct
import sys

VC = {1: 'vol', 2: 'vol', 3: 'vol', 4: 'vol', 5: 'vol', 6: 'v-', 7: 'v+', 8: 'vf-', 9: 'vf+',
      0xA: 'vS', 0xB: 'vV', 0xC: 'vP', 0xD: 'vP<', 0xE: 'vP>', 0xF: 'vM'}


def effect_name(e, p):
    if e < 10:
        return str(e)
    if e == 14:
        return 'E%X' % (p >> 4)
    return chr(ord('A') + e - 10) if e < 36 else '?%d' % e


def patterns(data):
    header = struct.unpack_from('<I', data, 60)[0]
    song_length, restart, channels, npat, nins, flags = struct.unpack_from('<HHHHHH', data, 64)
    orders = list(data[80:80 + min(song_length, 256)])
    pos = 60 + header
    out = []
    for _ in range(npat):
        if pos + 9 > len(data):
            break
        hl = struct.unpack_from('<I', data, pos)[0]
        rows, size = struct.unpack_from('<HH', data, pos + 5)
        body = data[pos + hl:pos + hl + size]
        pos += hl + size
        cells, i = [], 0
        while i < len(body):
            b = body[i]
            if b & 0x80:
                i += 1
                f = [0] * 5
                for k in range(5):
                    if b & (1 << k):
                        f[k] = body[i] if i < len(body) else 0
                        i += 1
            else:
                f = list(body[i:i + 5]) + [0] * max(0, 5 - len(body[i:i + 5]))
                i += 5
            cells.append(f)
        out.append((rows, cells))
    return channels, orders, out, flags


def main():
    data = open(sys.argv[1], 'rb').read()
    channels, orders, pats, flags = patterns(data)
    used = {}
    for n in sorted(set(orders)):
        if n >= len(pats):
            continue
        for f in pats[n][1]:
            if f[3] or f[4]:
                name = effect_name(f[3], f[4])
                used[name] = used.get(name, 0) + 1
            if f[2] >= 0x10:
                name = VC.get(f[2] >> 4, 'v?')
                used[name] = used.get(name, 0) + 1
    names = sorted(used, key=lambda s: (s[0] == 'v', s))
    print('%d channels, %s table, %d orders' % (channels, 'linear' if flags & 1 else 'amiga', len(orders)))
    print(' '.join(('%s:%d' % (k, used[k])) if '--verbose' in sys.argv else k for k in names))


main()
