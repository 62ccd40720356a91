#!/bin/sh
# The fixed-function layer over OpenGL ES 3 against the driver's fixed-function
# OpenGL: the whole show captured once by each build, then every frame
# compared.
#
#   tools/gl-layer-check.sh REFERENCE LAYER AGREEMENT ALL_SHARE ALL_RMS [FRAME MIN_SHARE MAX_RMS]...
#
# REFERENCE and LAYER are builds of the show (the default one and one with
# -DINVITE_GL_LAYER=ON); AGREEMENT is tools/frame_agreement. Both capture the
# whole show at 10 frames a second. Each FRAME (its number in that capture)
# must keep at least MIN_SHARE of its pixels within +-8 per channel and an
# RMS difference of at most MAX_RMS; every other frame at least ALL_SHARE and
# at most ALL_RMS. Prints one line per listed frame and the worst of the
# rest; exits 1 when a frame falls short, 2 when a capture fails.
set -eu
[ $# -ge 5 ] || { echo "usage: $0 REFERENCE LAYER AGREEMENT ALL_SHARE ALL_RMS [FRAME MIN_SHARE MAX_RMS]..." >&2; exit 2; }
reference=$1 layer=$2 agreement=$3 all_share=$4 all_rms=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SDL_AUDIODRIVER=dummy "$reference" --capture "$work/reference" --fps 10 >/dev/null 2>"$work/reference.log" &
reference_job=$!
SDL_AUDIODRIVER=dummy "$layer" --capture "$work/layer" --fps 10 >/dev/null 2>"$work/layer.log" ||
  { cat "$work/layer.log" >&2; echo "layer: the capture failed" >&2; exit 2; }
wait "$reference_job" || { cat "$work/reference.log" >&2; echo "reference: the capture failed" >&2; exit 2; }

status=0
listed=" "
while [ $# -ge 3 ]; do
  frame=$(printf 'frame_%06d.png' "$1")
  printf 'frame %s: ' "$1"
  "$agreement" "$work/reference/$frame" "$work/layer/$frame" "$2" "$3" || status=1
  listed="$listed$frame "
  shift 3
done
worst=""
for path in "$work/reference"/frame_*.png; do
  frame=${path##*/}
  case "$listed" in *" $frame "*) continue ;; esac
  "$agreement" "$path" "$work/layer/$frame" "$all_share" "$all_rms" >"$work/one" ||
    { status=1; echo "$frame: $(cat "$work/one") (at least $all_share, at most $all_rms)"; }
  worst="$worst$frame $(cat "$work/one")
"
done
printf '%s' "$worst" | sort -k2,2n | head -n 1 | sed 's/^/least share among the rest: /'
printf '%s' "$worst" | sort -k3,3nr | head -n 1 | sed 's/^/largest RMS among the rest: /'
exit $status
