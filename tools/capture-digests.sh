#!/bin/sh
# Captures the same stretch of the show with two builds and compares them:
# every frame by the digest of its decoded pixels (ffmpeg's framemd5 of the
# PNG file read as RGBA, so how the file is filtered or compressed plays no
# part) and the soundtrack byte for byte by its SHA-256.
#
#   tools/capture-digests.sh OLD_BINARY NEW_BINARY [capture options...]
#   e.g. tools/capture-digests.sh build-before/invite build/invite --fps 2
#
# Capture options default to "--fps 2" (the whole show, two frames a second).
# Prints the number of frames compared and every frame that differs; exits 0
# when everything is byte-identical, 1 when something differs, 2 on misuse.
# Runs under whatever display is set (xvfb-run for a hidden window), else
# with SDL's offscreen driver. Keeps the captures in $CAPTURE_KEEP if set.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_BINARY NEW_BINARY [capture options...]" >&2
  exit 2
fi
old=$1
new=$2
shift 2
[ $# -gt 0 ] || set -- --fps 2
work=${CAPTURE_KEEP:-$(mktemp -d)}
mkdir -p "$work"

digests() {  # binary dir options...
  binary=$1
  dir=$2
  shift 2
  rm -rf "$dir"
  "$binary" --capture "$dir" "$@" 2>"$dir.log" || { cat "$dir.log" >&2; exit 2; }
  (
    cd "$dir"
    ffmpeg -v error -nostdin -framerate 1 -i frame_%06d.png -pix_fmt rgba -f framemd5 - |
      awk -F', *' '!/^#/ { printf "frame_%06d.png %s\n", $2, $NF }'
    sha256sum -- *.wav | awk '{ print $2, $1 }'
  ) >"$dir.digests" || exit 2
}

digests "$old" "$work/old" "$@"
digests "$new" "$work/new" "$@"
frames=$(grep -c '\.png ' "$work/old.digests" || true)
if cmp -s "$work/old.digests" "$work/new.digests"; then
  echo "identical: $frames frames (their pixels) and the soundtrack (its bytes)"
  status=0
else
  echo "DIFFERENT:"
  diff "$work/old.digests" "$work/new.digests" | grep '^[<>]' | awk '{print $1, $2}' | sort -k2 -u | head -20
  status=1
fi
[ -n "${CAPTURE_KEEP:-}" ] || rm -rf "$work"
exit $status
