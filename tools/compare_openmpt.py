#!/usr/bin/env python3
"""Compares our render of XM modules with libopenmpt's (a test oracle only).

usage: compare_openmpt.py [--check] INVITE_BINARY MODULE_OR_DIRECTORY...
Needs python3 and Debian's openmpt123 (an oracle only: the show never uses it).
A directory stands for the .xm files in it. With --check the exit status is 1
when a correlation is below 0.95 or the durations differ by more than 0.25 s.
A module given as show:FILE (FILE from `invite --export-module FILE`) is
compared with our render of the show's own song (`invite --wav`) instead.
For each module renders `invite --module M --wav` and `openmpt123` at 44100 Hz
with linear interpolation,
takes the 50 ms RMS loudness envelope of both (left and right averaged) and
prints one table row (the first subsong: the song from order 0): module, channels, effects used, the correlation of the
two envelopes over the shorter render, our duration and libopenmpt's."""
import array
import math
import os
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
WINDOW = 2205  # 50 ms at 44100 Hz


def envelope(path):
    with wave.open(path, 'rb') as w:
        assert w.getframerate() == 44100 and w.getsampwidth() == 2, path
        n, ch = w.getnframes(), w.getnchannels()
        data = array.array('h', w.readframes(n))
    if sys.byteorder == 'big':
        data.byteswap()
    out = []
    step = WINDOW * ch
    for start in range(0, len(data) - step + 1, step):
        chunk = data[start:start + step]
        out.append(math.sqrt(sum(x * x for x in chunk) / step))
    return out, n / 44100.0


def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float('nan')
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / math.sqrt(va * vb) if va > 0 and vb > 0 else float('nan')


def effects(path):
    out = subprocess.run([sys.executable, os.path.join(HERE, 'xm_effects.py'), path], capture_output=True,
                         text=True).stdout.splitlines()
    channels = out[0].split()[0] if out else '?'
    return channels, (out[1] if len(out) > 1 and out[1] else '(none)')


def main():
    args = sys.argv[1:]
    check = '--check' in args
    args = [a for a in args if a != '--check']
    invite, modules = args[0], []
    for a in args[1:]:
        if os.path.isdir(a):
            modules += sorted(os.path.join(a, f) for f in os.listdir(a) if f.endswith('.xm'))
        else:
            modules.append(a)
    failed = False
    print('| module | channels | effects used | correlation | our duration | its duration |')
    print('|---|---|---|---|---|---|')
    with tempfile.TemporaryDirectory() as tmp:
        for m in modules:
            ours, theirs = os.path.join(tmp, 'ours.wav'), os.path.join(tmp, 'theirs.wav')
            show = m.startswith('show:')
            if show:
                m = m[5:]
            ours_command = [invite, '--wav', ours] if show else [invite, '--module', m, '--wav', ours]
            subprocess.run(ours_command, check=True, stdout=subprocess.DEVNULL)
            # Linear interpolation (filter taps 2) as our mixer does, so that what differs is the playback.
            subprocess.run(['openmpt123', '--quiet', '--batch', '--subsong', '0', '--samplerate', '44100', '--no-float',
                            '--filter', '2', '--force',
                            '-o', theirs, m], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            a, da = envelope(ours)
            b, db = envelope(theirs)
            channels, used = effects(m)
            name = os.path.basename(m) + (' (the show\'s own render)' if show else '')
            r = correlation(a, b)
            print('| %s | %s | %s | %.3f | %.1f s | %.1f s |' % (name, channels, used, r, da, db))
            sys.stdout.flush()
            failed |= not (r >= 0.95) or abs(da - db) > 0.25
    return 1 if check and failed else 0


sys.exit(main())
