#!/bin/sh
# The Windows stage of tools/run-tests.sh: cross-builds the show and its unit
# tests for Windows (tools/build-windows.sh --tests), then under wine on a
# display of its own (xvfb-run) runs the unit tests and checks invite.exe
# against the Linux build NATIVE (a build folder holding invite):
#   tools/windows-checks.sh NATIVE
# Its last line says how many Windows checks passed; its status is 0 only
# when all did.
set -eu
cd "$(dirname "$0")/.."
top=$PWD
native=$(cd "$1" && pwd)/invite
[ -x "$native" ] || { echo "windows-checks: no $native" >&2; exit 2; }
jobs=$(nproc 2>/dev/null || echo 2)

if [ -z "${INVITE_WINDOWS_CHECKS_DISPLAY:-}" ]; then
  tools/build-windows.sh --tests
  # Everything below on a private X server (the live show needs one, the
  # captures and the GL tests draw on it).
  exec env INVITE_WINDOWS_CHECKS_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

exe=$top/build-windows/invite.exe
wine_run=$top/tools/wine-run.sh
work=$(mktemp -d)
# One wine server and one set of wine's own background programs for every
# program below, started here with their output away: those that the first
# program of a run starts hold its output pipe open while they linger
# (three seconds after the last program ends), and CTest, listing each test
# program's cases and then running each case, would wait for the pipe every
# time (3.5 minutes in all).
export WINEPREFIX="${INVITE_WINE_DIR:-$top/build-windows/wine}/prefix"  # as tools/wine-run.sh names it
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT
"$wine_run" wineboot >/dev/null 2>&1 </dev/null
passed=0
failed=0
check() {  # name, then the outcome of the test just run (0 passed)
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "windows check: $1: passed"
  else
    failed=$((failed + 1))
    echo "windows check: $1: FAILED" >&2
  fi
}
same_files() {  # two directories hold the same files, byte for byte
  (cd "$1" && find . -type f | sort) >"$work/list-a"
  (cd "$2" && find . -type f | sort) >"$work/list-b"
  cmp -s "$work/list-a" "$work/list-b" || { echo "  the file lists differ" >&2; return 1; }
  differing=0
  while read -r f; do
    cmp -s "$1/$f" "$2/$f" || { differing=$((differing + 1)); [ $differing -le 5 ] && echo "  differs: $f" >&2; }
  done <"$work/list-a"
  [ $differing -eq 0 ] || { echo "  $differing of $(wc -l <"$work/list-a") files differ" >&2; return 1; }
}

# The unit tests, cross-built, under wine. A test that fails runs once more
# before it counts: on a loaded 2-core machine a wine program has been seen
# to end within 10 ms having printed nothing, before its main() ran.
set +e
ctest --test-dir build-windows --output-on-failure -j"$jobs" --repeat until-pass:2 >"$work/ctest.log" 2>&1
unit=$?
grep -E 'tests passed|\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$work/ctest.log"
# A failed case's output follows its line (--output-on-failure).
[ $unit -eq 0 ] || grep -A40 -E '\*\*\*(Failed|Timeout|Exception)' "$work/ctest.log" | head -n 120 >&2
check "unit tests under wine ($(grep -o '[0-9]*% tests passed.*' "$work/ctest.log"))" $unit

cd "$work"
# The command line: messages, --version and the exit statuses are the
# Linux build's (in Windows line endings).
"$wine_run" "$exe" --version >version.txt 2>&1
[ $? -eq 0 ] && [ "$(tr -d '\r' <version.txt)" = "$("$native" --version)" ]
check "--version" $?
"$wine_run" "$exe" --help >help.txt 2>&1 && "$native" --help >help-native.txt && tr -d '\r' <help.txt | cmp -s - help-native.txt
check "--help" $?
"$wine_run" "$exe" --fps 0 >/dev/null 2>&1
windows_status=$?
"$native" --fps 0 >/dev/null 2>&1
[ $windows_status -eq $? ] && [ $windows_status -ne 0 ]
check "a wrong option's exit status ($windows_status)" $?

# The song and the pictures, byte for byte.
"$wine_run" "$exe" --wav windows.wav && "$native" --wav native.wav && cmp windows.wav native.wav
check "--wav" $?
"$wine_run" "$exe" --export-module windows.xm && "$native" --export-module native.xm && cmp windows.xm native.xm
check "--export-module" $?
"$wine_run" "$exe" --export-textures windows-textures && "$native" --export-textures native-textures &&
  same_files windows-textures native-textures
check "--export-textures" $?
"$native" --capture native-show --fps 10 >/dev/null 2>native-show.txt &
native_capture=$!
"$wine_run" "$exe" --capture windows-show --fps 10 >/dev/null 2>windows-show.txt
windows_capture=$?
wait $native_capture && [ $windows_capture -eq 0 ] && same_files windows-show native-show
check "the whole show captured at 10 frames/s, frame for frame" $?
rm -rf windows-show native-show

# Video capture through the two pipes: the stand-in encoder (ffmpeg.exe on
# the PATH), reading both as ffmpeg does, receives exactly the frames of the
# PNG capture and the samples of its soundtrack, which are the first of the
# song's (--wav above; both WAV files have a 44-byte header).
WINEPATH="$(winepath -w "$top/build-windows/tests/windows/stand-in" 2>/dev/null)" \
  "$wine_run" "$exe" --capture video.mkv --fps 10 --to 1:0 >/dev/null &&
  "$native" --capture frames --fps 10 --to 1:0 >/dev/null &&
  ffmpeg -v error -i frames/frame_%06d.png -vf vflip -f rawvideo -pix_fmt rgba - | cmp -s - video.mkv &&
  tail -c +45 frames/soundtrack.wav | cmp -s - video.mkv.sound &&
  [ -s video.mkv.sound ] && tail -c +45 native.wav | head -c "$(wc -c <video.mkv.sound)" | cmp -s - video.mkv.sound
check "video capture through ffmpeg.exe's two pipes (pictures and sound)" $?
"$wine_run" "$exe" --capture missing.mkv --fps 10 --to 0:8 >/dev/null 2>missing.txt
[ $? -ne 0 ] && grep -q 'ffmpeg.exe is not installed' missing.txt && [ "$(wc -l <missing.txt)" -eq 1 ]
check "video capture without ffmpeg.exe says so in one line" $?

# The live show: opens its window, plays (sound into ALSA's null device),
# ends on Escape with status 0.
"$wine_run" "$exe" --windowed >live.txt 2>&1 &
show=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '.' 2>/dev/null | head -n 1)
sleep 5
kill -0 $show 2>/dev/null && [ -n "$window" ]
running=$?
xdotool key Escape
wait $show
live_status=$?
[ $running -eq 0 ] && [ $live_status -eq 0 ]
check "the live show opens, plays and ends on Escape (status $live_status)" $?
[ $live_status -eq 0 ] || cat live.txt >&2

cases=$(grep -o 'tests failed out of [0-9]*' "$work/ctest.log" | grep -o '[0-9]*$' || echo 0)
echo "Windows stage: $passed of $((passed + failed)) Windows checks passed (the first of them: $cases unit test cases under wine)"
[ $failed -eq 0 ]
