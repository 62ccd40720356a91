#!/bin/sh
# Compares the frames two builds of the show render, frame by frame.
#
#   tools/compare-captures.sh [-f FPS] [-r FROM:TO] [-o DIR] A B
#
# A and B are each either a build of the show (an executable, captured here)
# or a digest file written by an earlier run of this script (DIR/*.digests),
# so a baseline needs capturing only once. Each build is captured to a
# lossless .mkv (FFV1 picture, FLAC sound) over the stretch FROM:TO of song
# positions (default 5:48 to 30:0: every town Scene, the aeroplane and the
# rest of the show after the town first appears); the picture of every frame
# and every block of the soundtrack is then digested (ffmpeg's framemd5, on
# the decoded pixels and samples, so the container's own bytes play no part).
#
# Prints the frames compared and the frames equal, and the same for the
# soundtrack; the first differing frames are listed with their numbers.
# Exit status 0 when everything is equal and the counts match, 1 otherwise,
# 2 on a usage or capture failure.
set -eu

fps=60
stretch=5:48-30:0
out=
usage() {
  echo "usage: $0 [-f FPS] [-r FROM:TO-ORDER:ROW] [-o DIR] A B" >&2
  echo "  A, B: a build of the show or a .digests file of an earlier run" >&2
  exit 2
}
while getopts f:r:o: opt; do
  case $opt in
    f) fps=$OPTARG ;;
    r) stretch=$OPTARG ;;
    o) out=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
from=${stretch%-*}
to=${stretch#*-}
[ -n "$from" ] && [ -n "$to" ] && [ "$from" != "$stretch" ] || usage
if [ -z "$out" ]; then out=$(mktemp -d); fi
mkdir -p "$out"

# digests SOURCE NAME: prints the path of NAME's digest file.
digests() {
  case $1 in
    *.digests) echo "$1"; return ;;
  esac
  video="$out/$2.mkv"
  file="$out/$2.digests"
  if ! "$1" --capture "$video" --fps "$fps" --from "$from" --to "$to" >"$out/$2.log" 2>&1; then
    echo "$0: capturing with $1 failed; see $out/$2.log" >&2
    return 2
  fi
  ffmpeg -hide_banner -loglevel error -nostdin -i "$video" -map 0 -f framemd5 - | grep -v '^#' >"$file"
  rm -f "$video"
  echo "$file"
}

# Both captures run at once: each is deterministic whatever the machine does.
a_name=a b_name=b
digests "$1" $a_name >"$out/a.path" &
pa=$!
digests "$2" $b_name >"$out/b.path" &
pb=$!
wait $pa || exit 2
wait $pb || exit 2
fa=$(cat "$out/a.path")
fb=$(cat "$out/b.path")

# framemd5 lines: stream, dts, pts, duration, size, md5. Stream 0 is the
# picture, stream 1 the sound.
compare_stream() {
  stream=$1 label=$2
  awk -F', *' -v s="$stream" '$1 == s { print $6 }' "$fa" >"$out/a.$stream"
  awk -F', *' -v s="$stream" '$1 == s { print $6 }' "$fb" >"$out/b.$stream"
  na=$(wc -l <"$out/a.$stream")
  nb=$(wc -l <"$out/b.$stream")
  equal=$(paste -d' ' "$out/a.$stream" "$out/b.$stream" | awk '$1 == $2 && $1 != "" { n++ } END { print n + 0 }')
  compared=$((na < nb ? na : nb))
  echo "$label: A $na, B $nb, compared $compared, equal $equal"
  if [ "$equal" -ne "$compared" ]; then
    paste -d' ' "$out/a.$stream" "$out/b.$stream" | awk -v l="$label" '$1 != $2 { print "  " l " " NR - 1 " differs"; if (++k == 10) exit }'
  fi
  [ "$na" -eq "$nb" ] && [ "$equal" -eq "$compared" ]
}

echo "stretch $from to $to at $fps fps; digests in $out"
status=0
compare_stream 0 frames || status=1
compare_stream 1 "sound blocks" || status=1
[ $status -eq 0 ] && echo "byte-identical" || echo "DIFFERENT"
exit $status
