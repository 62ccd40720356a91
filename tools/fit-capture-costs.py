#!/usr/bin/env python3
"""Refits the frame costs that balance a capture shared between processes.

  tools/fit-capture-costs.py SCENE_TIMES TIMINGS [SOURCE]

SCENE_TIMES: what `tools/scene_frame_times 60 --png` printed (its table
gives each Scene's frame count at 60 fps). TIMINGS: what `invite --capture
DIR --jobs N --timings` printed at 60 fps (each process's stretch and
processor time). SOURCE: show/parallel_capture.cpp (its kFrameCosts rows
are the starting point). Scales every Scene's cost by the ratio of measured
to estimated processor time of the processes whose stretches hold its frames,
until the estimates meet the measurements, and prints the new rows. Run it
again on a capture split by the new rows: each round fits other stretches.
"""
import re
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source = sys.argv[3] if len(sys.argv) == 4 else "show/parallel_capture.cpp"
    table = open(sys.argv[1]).read()
    frames = [int(m) for m in re.findall(r"^\| \d+ \| \d+:\d+ \| (\d+) \|", table, re.M)]
    frames[0] += 1  # the show's first frame is not timed
    starts = [sum(frames[:i]) for i in range(len(frames))]
    rows = [(int(o), int(r), float(ms)) for o, r, ms in
            re.findall(r"\{song_position_make\((\d+), (\d+)\), ([\d.]+)\}", open(source).read())]
    if len(rows) != len(frames):
        sys.exit("the Scenes of %s and the rows of %s differ" % (sys.argv[1], source))
    cost = [ms for _, _, ms in rows]
    children = []
    for line in open(sys.argv[2]):
        m = re.search(r"process \d+ frames (\d+) to (\d+).*processor ([\d.]+) s before the stretch, ([\d.]+) s in all",
                      line)
        if m:
            children.append((int(m[1]), int(m[2]) + 1, 1000 * (float(m[4]) - float(m[3]))))

    def overlap(a, b, s):
        return max(0, min(b, starts[s] + frames[s]) - max(a, starts[s]))

    def ratios():
        return [y / sum(overlap(a, b, s) * cost[s] for s in range(len(cost))) for a, b, y in children]

    print("measured / estimated before:", " ".join("%.2f" % r for r in ratios()))
    for _ in range(20):
        r = ratios()
        for s in range(len(cost)):
            w = [overlap(a, b, s) for a, b, _ in children]
            if sum(w):
                cost[s] *= sum(wi * ri for wi, ri in zip(w, r)) / sum(w)
    print("measured / estimated after: ", " ".join("%.2f" % r for r in ratios()))
    print(" ".join("{song_position_make(%d, %d), %.1f}," % (o, r, c) for (o, r, _), c in zip(rows, cost)))


main()
