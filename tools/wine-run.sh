#!/bin/sh
# Runs a Windows program under wine the way the tests need it: a wine prefix
# of the build's own (never one in the user's home), a home of its own whose
# .asoundrc gives ALSA a null device (wine has none, and the show's sound
# needs a device to open), and wine's own chatter off.
#   tools/wine-run.sh PROGRAM.exe [ARGUMENTS...]
# INVITE_WINE_DIR names the folder for the prefix and the home
# (default: build-windows/wine beside this script's folder).
set -eu
dir=${INVITE_WINE_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine}
mkdir -p "$dir/home"
[ -f "$dir/home/.asoundrc" ] || printf 'pcm.!default { type null }\n' >"$dir/home/.asoundrc"
export WINEPREFIX="$dir/prefix"
export HOME="$dir/home"
export WINEDEBUG=${WINEDEBUG:--all}
# No debugger on a crash (it would wait for a terminal forever): the
# program ends with its exception code instead.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
exec wine "$@"
