#!/usr/bin/env python3
"""A listening proxy for the show's song: what a demanding listener hears.

usage: song_listen.py INVITE_BINARY [REFERENCE_MODULE_DIR...]

Exports the show's song (`--export-module`) and renders its soundtrack
(`--wav`), then prints, for the whole show:

  - hung voices: (order, channel) pairs where the score leaves a channel
    empty but a looping voice started earlier on it still sounds (no key-off);
  - clashes: held notes (a quarter note or longer) a semitone or a tritone
    from a looping voice that has sounded on for more than a bar;
  - the drum figures: bars with hats in eighths (or slower) and with
    sixteenths, how many of them are distinct, the risers and the most of
    them alike;
  - the harmonic balance of the choir (and the pad and strings): the first
    four harmonics of the stored body, in dB against the fundamental;
  - per-band levels of both drops against the two orders that lead into them;
  - the loudness (LUFS) of order 8's last bar against order 9's first, and of
    the last chorus (order 28) against the drops;
  - the soundtrack's share of energy above 12 kHz;
  - given directories of other XM modules (real tracker music, rendered
    with Debian's openmpt123 as an oracle), the drops' band shares against
    the median share of those modules.

Needs python3 and ffmpeg. The module is read with its own parser (XM as the
show exports it: linear table, one sample per instrument).
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile

ROWS = 64
ORDER_SECONDS = ROWS * 6 * 787 / 44100.0
BAR_SECONDS = ORDER_SECONDS / 4
SHOW_ORDERS = 30
KEY_OFF = 97
HELD_ROWS = 4       # a held note: a quarter note or longer
SUSTAINED_ROWS = 16  # a sustained voice: sounding on for more than a bar
NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']
# (first, last order of the drop, first order of its lead-in)
DROPS = [(11, 12, 9), (25, 26, 23)]
BANDS = [(20, 150), (150, 600), (250, 500), (600, 6000), (6000, 12000)]


# The score's names of the instruments, by number (the exported module stores none).
HERE = os.path.dirname(os.path.abspath(__file__))
INSTRUMENT_ROWS = re.findall(r'^\s*\{\s*(\d+),\s*"([^"]+)"(.*)$',
                             open(os.path.join(HERE, '..', 'data', 'song_instruments.h')).read(), re.M)
INSTRUMENT_NAMES = {int(n): name for n, name, _ in INSTRUMENT_ROWS}
UNPITCHED = {int(n) for n, _, rest in INSTRUMENT_ROWS if 'kUnpitched' in rest}


def note_name(n):
    return '%s%d' % (NAMES[(n - 1) % 12], (n - 1) // 12)


# ---- the module ----------------------------------------------------------------

def read_xm(path):
    d = open(path, 'rb').read()
    u16 = lambda at: struct.unpack_from('<H', d, at)[0]
    u32 = lambda at: struct.unpack_from('<I', d, at)[0]
    song = {'length': u16(64), 'channels': u16(68), 'orders': list(d[80:80 + u16(64)])}
    at = 60 + u32(60)
    patterns = []
    for _ in range(u16(70)):
        rows, size = u16(at + 5), u16(at + 7)
        at += u32(at)
        cells, k, end = [], at, at + size
        while k < end or (size == 0 and len(cells) < rows * song['channels']):
            if size == 0:
                cells.append((0, 0, 0, 0, 0))
                continue
            b = d[k]
            if b & 0x80:
                k += 1
                vals = []
                for bit in range(5):
                    if b & (1 << bit):
                        vals.append(d[k])
                        k += 1
                    else:
                        vals.append(0)
                cells.append(tuple(vals))
            else:
                cells.append(tuple(d[k:k + 5]))
                k += 5
        at = end
        patterns.append((rows, cells))
    instruments = []
    for _ in range(u16(72)):
        size, samples = u32(at), u16(at + 27)
        inst = {'name': INSTRUMENT_NAMES.get(len(instruments) + 1, '?'), 'looped': False}
        if samples:
            inst['env'] = [struct.unpack_from('<HH', d, at + 129 + 4 * p) for p in range(d[at + 225])]
            inst['sustain'] = d[at + 227]
            inst['env_type'] = d[at + 233]
            sh = at + size
            length, loop_start, loop_length = u32(sh), u32(sh + 4), u32(sh + 8)
            finetune, kind, relative = struct.unpack_from('<b', d, sh + 13)[0], d[sh + 14], \
                struct.unpack_from('<b', d, sh + 16)[0]
            width = 2 if kind & 0x10 else 1
            body_at = sh + 40 * samples
            values, acc = [], 0
            for i in range(length // width):
                if width == 2:
                    acc = (acc + u16(body_at + 2 * i)) & 0xFFFF
                    values.append(acc - 65536 if acc > 32767 else acc)
                else:
                    acc = (acc + d[body_at + i]) & 0xFF
                    values.append((acc - 256 if acc > 127 else acc) * 256)
            inst.update(looped=(kind & 3) != 0, body=values, relative=relative, finetune=finetune)
            at = body_at + sum(u32(sh + 40 * s) for s in range(samples))
        else:
            at += size
        instruments.append(inst)
    song['patterns'], song['instruments'] = patterns, instruments
    return song


def holds(inst):
    """A looping body whose volume envelope holds until a key-off."""
    if not inst.get('looped'):
        return False
    env_on, sustain_on = inst['env_type'] & 1, inst['env_type'] & 2
    return not env_on or bool(sustain_on)


def walk(song):
    """Yields (order, row, channel, cell) over the show's orders."""
    ch = song['channels']
    for o in range(min(SHOW_ORDERS, song['length'])):
        rows, cells = song['patterns'][song['orders'][o]]
        for r in range(rows):
            for c in range(ch):
                yield o, r, c, cells[r * ch + c]


def voices(song):
    """Every note of every channel: (channel, note, instrument, start, end, keyed), start/end in song rows."""
    ch = song['channels']
    current = [None] * ch
    last_instrument = [0] * ch
    out = []
    for o, r, c, cell in walk(song):
        note, instrument = cell[0], cell[1]
        at = o * ROWS + r
        if instrument:
            last_instrument[c] = instrument
        if note == 0:
            continue
        if current[c]:
            current[c][4] = at
            current[c][5] = note == KEY_OFF
            out.append(tuple(current[c]))
            current[c] = None
        if 1 <= note <= 96 and last_instrument[c]:
            current[c] = [c, note, last_instrument[c], at, SHOW_ORDERS * ROWS, False]
    out += [tuple(v) for v in current if v]
    return out


def empty_columns(song):
    ch = song['channels']
    empty = set()
    for o in range(min(SHOW_ORDERS, song['length'])):
        rows, cells = song['patterns'][song['orders'][o]]
        for c in range(ch):
            if all(cells[r * ch + c][0] == 0 and cells[r * ch + c][1] == 0 for r in range(rows)):
                empty.add((o, c))
    return empty


def hung_voices(song, notes):
    empty = empty_columns(song)
    found = []
    for c, note, inst, start, end, _ in notes:
        if not holds(song['instruments'][inst - 1]):
            continue
        for o in range(start // ROWS + 1, (end - 1) // ROWS + 1):
            if (o, c) in empty:
                found.append((o, c, song['instruments'][inst - 1]['name'], note, start))
    return found


def long_holds(song, notes):
    """Looping voices that sound on for more than a bar after their note."""
    return [v for v in notes if holds(song['instruments'][v[2] - 1]) and v[4] - v[3] > SUSTAINED_ROWS]


def clashes(song, notes):
    sustained = [v for v in notes if holds(song['instruments'][v[2] - 1])]
    found = []
    for c, note, inst, start, end, _ in notes:
        if end - start < HELD_ROWS or inst in UNPITCHED:
            continue
        for sc, snote, sinst, sstart, send, _ in sustained:
            if sc == c:
                continue
            # The sustained voice has sounded on for more than a bar somewhere
            # under the held note.
            lo, hi = max(start, sstart + SUSTAINED_ROWS + 1), min(end, send)
            if lo >= hi:
                continue
            interval = (note - snote) % 12
            if interval in (1, 11, 6):
                found.append((start, note_name(note), song['instruments'][inst - 1]['name'], note_name(snote),
                              song['instruments'][sinst - 1]['name'], sstart, 'tritone' if interval == 6 else 'semitone'))
    return found


def harmonics(inst, count=4):
    """dB of harmonics 1..count of a body against its fundamental (the body's C-4 rate says its pitch)."""
    body = inst['body']
    rate_c4 = 8363.0 * 2 ** ((inst['relative'] + inst['finetune'] / 128.0) / 12.0)
    n = len(body)
    f = 261.6256 / rate_c4  # cycles per value, within a few cents

    def magnitude(cycles):
        w = 2 * math.pi * cycles / n
        re_ = sum(x * math.cos(w * i) for i, x in enumerate(body))
        im = sum(x * math.sin(w * i) for i, x in enumerate(body))
        return math.hypot(re_, im) / n

    # The body holds whole cycles: the fundamental is the strongest whole
    # number of cycles within 0.5 % of where the tuning puts it.
    centre = round(f * n)
    spread = max(1, centre // 200)
    cycles = max(range(centre - spread, centre + spread + 1), key=magnitude)
    levels = [magnitude(k * cycles) for k in range(1, count + 1)]
    return [20 * math.log10(max(v, 1e-9) / max(levels[0], 1e-9)) for v in levels]


def drum_figures(song):
    """Bars with hats (plain eighths or slower, with sixteenths), distinct hat bars, risers and
    the most of them alike (the same note and effect, at any volume)."""
    hats = {i for i, name in INSTRUMENT_NAMES.items() if name in ('hat', 'ohat', 'shaker')}
    riser = next(i for i, name in INSTRUMENT_NAMES.items() if name == 'riser')
    ch = song['channels']
    bars, risers = [], []
    for o in range(min(SHOW_ORDERS, song['length'])):
        rows, cells = song['patterns'][song['orders'][o]]
        for b in range(rows // 16):
            bar = tuple((r, cells[(16 * b + r) * ch + c][1], cells[(16 * b + r) * ch + c][2])
                        for r in range(16) for c in range(ch)
                        if cells[(16 * b + r) * ch + c][1] in hats and cells[(16 * b + r) * ch + c][0])
            if bar:
                bars.append(bar)
        for r in range(rows):
            for c in range(ch):
                cell = cells[r * ch + c]
                if cell[1] == riser and cell[0]:
                    risers.append((cell[0], cell[3], cell[4]))  # alike: the same note and effect
    eighths = sum(1 for bar in bars if {r for r, _, _ in bar} <= set(range(0, 16, 2)))
    sixteenths = sum(1 for bar in bars if any(r % 2 for r, _, _ in bar))
    alike = max((risers.count(x) for x in risers), default=0)
    return len(bars), eighths, sixteenths, len(set(bars)), len(risers), alike


# ---- the soundtrack -----------------------------------------------------------------

def ffmpeg(path, start, seconds, filters):
    cmd = ['ffmpeg', '-nostats', '-hide_banner', '-ss', '%.4f' % start, '-t', '%.4f' % seconds, '-i', path,
           '-af', filters, '-f', 'null', '-']
    return subprocess.run(cmd, capture_output=True, text=True).stderr


def lufs(path, start, seconds):
    text = ffmpeg(path, start, seconds, 'ebur128').split('Summary:')[-1]
    return float(re.search(r'I:\s+(-?[\d.]+|-inf) LUFS', text).group(1))


def band_db(path, start, seconds, lo, hi):
    chain = []
    if lo > 20:
        chain += ['highpass=f=%d' % lo] * 4
    chain += ['lowpass=f=%d' % hi] * 4
    chain.append('astats=measure_perchannel=none:measure_overall=RMS_level')
    text = ffmpeg(path, start, seconds, ','.join(chain))
    return float(re.search(r'RMS level dB:\s+(-?[\d.]+|-inf)', text).group(1))


def energy_db(path, start, seconds, filters=''):
    text = ffmpeg(path, start, seconds, (filters + ',' if filters else '') +
                  'astats=measure_perchannel=none:measure_overall=RMS_level')
    return float(re.search(r'RMS level dB:\s+(-?[\d.]+|-inf)', text).group(1))


def band_shares(path, start, seconds):
    total = energy_db(path, start, seconds)
    return [band_db(path, start, seconds, lo, hi) - total for lo, hi in BANDS]


def reference_shares(directories, tmp):
    """Median band shares of the modules in `directories` (their first minute)."""
    shares = []
    for d in directories:
        for name in sorted(os.listdir(d)):
            if not name.lower().endswith('.xm'):
                continue
            out = os.path.join(tmp, 'reference.wav')
            subprocess.run(['openmpt123', '--quiet', '--batch', '--samplerate', '44100', '--no-float', '--force',
                            '-o', out, os.path.join(d, name)], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            shares.append(band_shares(out, 0, 60))
    if not shares:
        return None, 0
    median = [sorted(column)[len(column) // 2] for column in zip(*shares)]
    return median, len(shares)


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    invite = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        xm, wav = os.path.join(tmp, 'song.xm'), os.path.join(tmp, 'song.wav')
        subprocess.run([invite, '--export-module', xm], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([invite, '--wav', wav], check=True, stdout=subprocess.DEVNULL)
        song = read_xm(xm)
        notes = voices(song)

        hung = hung_voices(song, notes)
        print('hung voices (order, channel left empty, a looping voice sounds on): %d' % len(hung))
        for o, c, name, note, start in hung[:20]:
            print('  order %2d channel %2d: %s %s from %d:%d' % (o, c, name, note_name(note), start // ROWS, start % ROWS))
        long = long_holds(song, notes)
        print('looping voices held on for more than a bar: %d' % len(long))
        for c, note, inst, start, end, _ in long[:20]:
            print('  channel %2d: %s %s from %d:%02d to %d:%02d' % (c, song['instruments'][inst - 1]['name'],
                                                              note_name(note), start // ROWS, start % ROWS,
                                                              end // ROWS, end % ROWS))
        found = clashes(song, notes)
        print('held notes a semitone or tritone from a sustained voice: %d' % len(found))
        for start, n, i, sn, si, sstart, kind in found[:20]:
            print('  %d:%02d %s %s against %s %s (from %d:%02d), %s' % (start // ROWS, start % ROWS, i, n, si, sn,
                                                                    sstart // ROWS, sstart % ROWS, kind))

        bars, eighths, sixteenths, distinct, risers, alike = drum_figures(song)
        print('bars with hats %d: %d in eighths or slower, %d with sixteenths, %d distinct; %d risers, at most %d alike'
              % (bars, eighths, sixteenths, distinct, risers, alike))
        print('harmonic balance of the stored bodies (dB against the fundamental; H2 H3 H4):')
        for name in ('choir', 'strings', 'pad'):
            inst = next(i for i in song['instruments'] if i['name'] == name)
            h = harmonics(inst)
            print('  %-8s %+6.1f %+6.1f %+6.1f' % (name, h[1], h[2], h[3]))

        print('drops against their lead-ins, dB per band (and overall):')
        print('  %-10s' % 'orders' + ''.join('%11s' % ('%d-%d Hz' % b) for b in BANDS) + '    overall')
        for first, last, lead in DROPS:
            a, n_a = first * ORDER_SECONDS, (last - first + 1) * ORDER_SECONDS
            b, n_b = lead * ORDER_SECONDS, (first - lead) * ORDER_SECONDS
            row = [band_db(wav, a, n_a, lo, hi) - band_db(wav, b, n_b, lo, hi) for lo, hi in BANDS]
            row.append(energy_db(wav, a, n_a) - energy_db(wav, b, n_b))
            print('  %-10s' % ('%d-%d' % (first, last)) + ''.join('%+11.1f' % v for v in row))
        print('band shares of the drops (dB against their overall level):')
        median, count = reference_shares(sys.argv[2:], tmp)
        for first, last, _ in DROPS:
            shares = band_shares(wav, first * ORDER_SECONDS, (last - first + 1) * ORDER_SECONDS)
            print('  %-10s' % ('%d-%d' % (first, last)) + ''.join('%+11.1f' % v for v in shares))
            if median:
                print('  %-10s' % '  - median' + ''.join('%+11.1f' % (v - m) for v, m in zip(shares, median)))
        if median:
            print('  %-10s' % 'median' + ''.join('%+11.1f' % v for v in median) + '  (%d reference modules)' % count)

        end8 = lufs(wav, 8 * ORDER_SECONDS + 3 * BAR_SECONDS, BAR_SECONDS)
        start9 = lufs(wav, 9 * ORDER_SECONDS, BAR_SECONDS)
        print('order 8, last bar   %6.1f LUFS' % end8)
        print('order 9, first bar  %6.1f LUFS' % start9)
        chorus = lufs(wav, 28 * ORDER_SECONDS, ORDER_SECONDS)
        print('last chorus (28)    %6.1f LUFS' % chorus)
        for first, last, lead in DROPS:
            drop = lufs(wav, first * ORDER_SECONDS, (last - first + 1) * ORDER_SECONDS)
            before = lufs(wav, lead * ORDER_SECONDS, (first - lead) * ORDER_SECONDS)
            print('drop %2d-%2d          %6.1f LUFS, %+.1f LU over its lead-in' % (first, last, drop, drop - before))
        whole = SHOW_ORDERS * ORDER_SECONDS
        print('whole show          %6.1f LUFS' % lufs(wav, 0, whole))
        high = energy_db(wav, 0, whole, ','.join(['highpass=f=12000'] * 4)) - energy_db(wav, 0, whole)
        print('energy above 12 kHz %6.2f %%' % (100 * 10 ** (high / 10)))
    return 0


sys.exit(main())
