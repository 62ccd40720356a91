#!/bin/sh
# The loader's acceptance of damaged modules against libopenmpt's, on the XM
# files of the game data packages in tools/debian-test-packages.txt (those
# that are installed) and a generated module: fails when the two disagree
# anywhere but on purpose (see tools/xm_acceptance.cpp).
#   tools/xm-acceptance-check.sh XM_ACCEPTANCE
set -eu
tool=$1
modules=$(for p in njam-data bomberclone-data; do dpkg -L "$p" 2>/dev/null | grep '\.xm$' || true; done)
# shellcheck disable=SC2086
exec "$tool" --check $modules
