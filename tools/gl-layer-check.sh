#!/bin/sh
# One frame drawn by the fixed-function layer over OpenGL ES 3 against the
# same frame drawn by the driver's fixed-function OpenGL.
#
#   tools/gl-layer-check.sh REFERENCE LAYER AGREEMENT ORDER:ROW MIN_SHARE MAX_RMS
#
# REFERENCE and LAYER are builds of the show (the default one and one with
# -DINVITE_GL_LAYER=ON); AGREEMENT is tools/frame_agreement. Both capture the
# frame at song position ORDER:ROW; prints the share of pixels within +-8 per
# channel and the RMS difference, and fails below MIN_SHARE or above MAX_RMS.
set -eu
[ $# -eq 6 ] || { echo "usage: $0 REFERENCE LAYER AGREEMENT ORDER:ROW MIN_SHARE MAX_RMS" >&2; exit 2; }
reference=$1 layer=$2 agreement=$3 position=$4 min_share=$5 max_rms=$6
order=${position%:*}
row=${position#*:}
next=$(( order * 64 + row + 1 ))
to=$(( next / 64 )):$(( next % 64 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for build in reference layer; do
  eval binary=\$$build
  SDL_AUDIODRIVER=dummy "$binary" --capture "$work/$build" --fps 10 --from "$position" --to "$to" >/dev/null 2>&1 ||
    { echo "$build: capture at $position failed" >&2; exit 2; }
done
first=$(ls "$work/reference" | grep '^frame_' | head -n 1)
[ -n "$first" ] || { echo "no frame captured at $position" >&2; exit 2; }
printf '%s ' "$position"
"$agreement" "$work/reference/$first" "$work/layer/$first" "$min_share" "$max_rms"
