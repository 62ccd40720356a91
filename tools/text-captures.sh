#!/bin/sh
# Captures every stretch of the show where a text is on screen and puts a few
# frames of each side by side, to look at how the words read at their size
# and over their background.
#
#   tools/text-captures.sh OUT [INVITE]
#
# OUT gets one directory of PNG frames per stretch and one contact sheet per
# stretch (OUT/<name>.png). INVITE is the show's executable (build/invite by
# default). Needs xvfb-run and ImageMagick's montage.
set -eu
out=${1:?usage: tools/text-captures.sh OUT [INVITE]}
invite=${2:-$(dirname "$0")/../build/invite}
mkdir -p "$out"

# name fps from to frames-for-the-sheet
stretches='
title        20 0:48  1:0   0 2 4 6 8 10
credits      20 1:0   2:0   4 8 12 40 46 74 80
beat-words   20 2:0   7:0   73 79 210 216 347 359 484 626 632
slogan       20 10:48 11:0  2 10 18 26 33
greetings    10 13:0  13:16 0 1 2 4 6 8
slogan-town  20 18:48 19:0  2 6 10 14 20 33
compos       20 21:0  22:0  5 14 22 40 48 56 74 82 90
facts-panel  20 24:56 25:16 4 6 8 20 51
'
echo "$stretches" | while read -r name fps from to frames; do
  [ -n "$name" ] || continue
  rm -rf "${out:?}/$name"
  xvfb-run -a -s "-screen 0 1024x768x24" "$invite" --capture "$out/$name" --fps "$fps" --from "$from" --to "$to"
  sheet=''
  for k in $frames; do
    f=$(printf '%s/%s/frame_%06d.png' "$out" "$name" "$k")
    [ -f "$f" ] && sheet="$sheet $f"
  done
  # shellcheck disable=SC2086
  [ -n "$sheet" ] && montage $sheet -tile 3x -geometry 320x240+2+2 "$out/$name.png"
done
