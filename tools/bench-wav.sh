#!/bin/sh
# The soundtrack's render time against a yardstick player: `INVITE --wav`
# and `INVITE --module SONG.xm --wav` beside xmp (Debian's xmp package, the
# libxmp player) with linear interpolation on the exported module, each
# writing its WAV file into the same scratch directory (or all to /dev/null
# with --null). Not a test: the figures depend on the machine and on what
# else it runs.
#
#   tools/bench-wav.sh INVITE [RUNS] [--null]
#
# Prints the median and fastest wall time of RUNS runs (default 15) of each,
# and the ratio of the medians to xmp's.
set -eu
invite=$1
runs=${2:-15}
null=${3:-}
command -v xmp >/dev/null 2>&1 || { echo "needs xmp (apt-get install xmp)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$invite" --export-module "$scratch/song.xm"
out() { if [ "$null" = --null ]; then echo /dev/null; else echo "$scratch/$1.wav"; fi; }
# Median and fastest wall time in seconds of $runs runs of the command.
timed() {
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $((end - start))
  done | sort -n | awk '{ t[NR] = $1 } END { printf "%.4f %.4f\n", t[int((NR + 1) / 2)] / 1e9, t[1] / 1e9 }'
}
# One line: the command's name, median, fastest and the median's ratio to
# xmp's (the first line sets it).
report() {
  name=$1
  shift
  timed "$@" > "$scratch/times"
  read -r median fastest < "$scratch/times"
  : "${xmp_median:=$median}"
  awk -v n="$name" -v m="$median" -v f="$fastest" -v x="$xmp_median" \
    'BEGIN { printf "%-22s median %.3f s  fastest %.3f s  %.3f x xmp\n", n, m, f, m / x }'
}
echo "cores $(nproc), load $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each, output $([ "$null" = --null ] && echo "to /dev/null" || echo "to files")"
report "xmp -i linear" xmp -q -i linear -o "$(out xmp)" "$scratch/song.xm"
report "invite --wav" "$invite" --wav "$(out show)"
report "invite --module --wav" "$invite" --module "$scratch/song.xm" --wav "$(out module)"
