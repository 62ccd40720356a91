#!/bin/sh
# Renders modules with two builds of the show and compares the WAV digests:
# a change to the loader that is meant to keep well-formed modules as they
# were must give the same digest for each.
#   tools/compare-module-renders.sh OLD_INVITE NEW_INVITE MODULE.xm...
set -eu
old=$1 new=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for m in "$@"; do
  "$old" --module "$m" --wav "$tmp/old.wav" >/dev/null 2>&1 || echo "old build fails on $m"
  "$new" --module "$m" --wav "$tmp/new.wav" >/dev/null 2>&1 || echo "new build fails on $m"
  a=$(sha256sum <"$tmp/old.wav" | cut -c1-16) b=$(sha256sum <"$tmp/new.wav" | cut -c1-16)
  if [ "$a" = "$b" ]; then echo "same    $a $(basename "$m")"; else echo "differs $a $b $(basename "$m")"; status=1; fi
done
exit $status
