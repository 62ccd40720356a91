#!/usr/bin/env python3
# Figures of a rendered soundtrack (the output of `invite --wav FILE`):
#
#   tools/song_figures.py FILE.wav
#
# Prints clipped values, the peak, integrated loudness and loudness range
# (ffmpeg's ebur128 filter), the sudden sample-to-sample jumps, the share of
# the energy above 12 kHz (sox's sinc high-pass) and the loudness of every
# section of the show's form (one 64-row pattern is 6 x 64 x 787 frames).
import array
import re
import subprocess
import sys
import wave

ORDER_FRAMES = 6 * 64 * 787
RATE = 44100
# A step of more than this many values from one frame to the next, on either
# side, counts as a jump (0.15 of full scale).
JUMP = 4915
# The sections of the form: first order, last order, name.
SECTIONS = [
    (0, 0, "intro"), (1, 3, "theme"), (4, 5, "sponge room"), (6, 6, "grey town"),
    (7, 7, "door"), (8, 8, "build"), (9, 10, "colour town"), (11, 12, "drop"),
    (13, 14, "calm"), (15, 16, "pulse"), (17, 20, "town"), (21, 22, "competitions"),
    (23, 24, "reprise, facts"), (25, 26, "second drop"), (27, 28, "after the drop"),
    (29, 29, "finale"),
]


def run(cmd):
    return subprocess.run(cmd, capture_output=True, text=True).stderr


def loudness(path, start=None, seconds=None):
    cmd = ["ffmpeg", "-nostats", "-hide_banner"]
    if start is not None:
        cmd += ["-ss", "%.4f" % start, "-t", "%.4f" % seconds]
    cmd += ["-i", path, "-af", "ebur128", "-f", "null", "-"]
    text = run(cmd).split("Summary:")[-1]
    integrated = float(re.search(r"I:\s+(-?[\d.]+|-inf) LUFS", text).group(1))
    lra = float(re.search(r"LRA:\s+([\d.]+) LU", text).group(1))
    return integrated, lra


def sox_rms(path, effect):
    text = run(["sox", path, "-n"] + effect + ["stats"])
    return 10 ** (float(re.search(r"RMS lev dB\s+(-?[\d.]+|-inf)", text).group(1)) / 20)


def main():
    path = sys.argv[1]
    with wave.open(path) as w:
        values = array.array("h", w.readframes(w.getnframes()))
    frames = len(values) // 2
    clipped = sum(1 for v in values if v >= 32767 or v <= -32768)
    peak = max(max(values), -min(values))
    jumps = 0
    for side in (0, 1):
        s = values[side::2]
        jumps += sum(1 for a, b in zip(s, s[1:]) if abs(a - b) > JUMP)
    integrated, lra = loudness(path)
    high = sox_rms(path, ["sinc", "12000"]) ** 2 / sox_rms(path, []) ** 2
    print("seconds            %.2f" % (frames / RATE))
    print("clipped values     %d" % clipped)
    print("peak               %.2f dBFS (%d)" % (20 * __import__("math").log10(max(peak, 1) / 32768), peak))
    print("integrated         %.1f LUFS" % integrated)
    print("loudness range     %.1f LU" % lra)
    print("jumps > %d       %d" % (JUMP, jumps))
    print("energy above 12k   %.2f %%" % (100 * high))
    for first, last, name in SECTIONS:
        start = first * ORDER_FRAMES / RATE
        length = (last - first + 1) * ORDER_FRAMES / RATE
        print("  %2d-%2d %-16s %6.1f LUFS" % (first, last, name, loudness(path, start, length)[0]))


main()
