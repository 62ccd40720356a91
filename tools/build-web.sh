#!/bin/sh
# Builds the show for web browsers into build-web/site/: index.html, its
# scripts, invite.js and invite.wasm, a folder that any static web server
# serves as it is. Installs nothing: it says what is missing. Two stages:
# the song builder for this machine (build-web/host), then the show with
# emscripten (build-web). Extra arguments go to the show's CMake configure;
# INVITE_WEB_OUT names another folder than build-web (the test command's).
set -eu
cd "$(dirname "$0")/.."
jobs=${INVITE_JOBS:-$(nproc 2>/dev/null || echo 2)}
out=${INVITE_WEB_OUT:-build-web}
say() { echo "build-web: $*" >&2; }

missing=
command -v emcmake >/dev/null 2>&1 || missing="$missing emscripten"
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v make >/dev/null 2>&1 || missing="$missing make"
command -v c++ >/dev/null 2>&1 || missing="$missing g++"
if [ -n "$missing" ]; then
  say "missing:$missing (Debian: apt-get install --no-install-recommends$missing)"
  exit 1
fi
# Debian's emscripten runs its JavaScript tools with the system's node,
# which finds their modules only there.
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export NODE_PATH

case $out in /*) ;; *) out=$PWD/$out ;; esac
cmake -S tools/host -B "$out/host" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out/host" -j"$jobs"
emcmake cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DINVITE_SONG_BUILD="$out/host/song_build" "$@"
cmake --build "$out" -j"$jobs"
say "done: $out/site/ ($(cd "$out/site" && ls | tr '\n' ' '))"
