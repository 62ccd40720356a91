#!/bin/sh
# Captures the same stretch with two builds of the show and compares every
# file byte for byte: for changes that must leave the show as it was.
#   tools/compare-captures.sh OLD_INVITE NEW_INVITE [capture options...]
# e.g. tools/compare-captures.sh /tmp/invite-before build/invite --fps 2
set -eu
old=$1 new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$old" --capture "$work/old" "$@"
"$new" --capture "$work/new" "$@"
(cd "$work/old" && sha256sum -- *) > "$work/old.sums"
(cd "$work/new" && sha256sum -- *) > "$work/new.sums"
if cmp -s "$work/old.sums" "$work/new.sums"; then
  echo "identical: $(wc -l < "$work/new.sums") files"
else
  diff "$work/old.sums" "$work/new.sums" | head -20
  exit 1
fi
