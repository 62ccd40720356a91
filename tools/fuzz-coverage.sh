#!/bin/sh
# Line and branch coverage of the music code reached by the fuzz corpus
# (build-fuzz/corpus and build-fuzz/seeds, as tools/run-fuzz.sh leaves them,
# unless other directories are given).
#   tools/fuzz-coverage.sh [DIR...]
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DINVITE_FUZZ=ON -DINVITE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j4 --target fuzz_song_load_coverage >/dev/null
out=build-fuzz/coverage
rm -rf "$out" && mkdir -p "$out"
if [ $# -eq 0 ]; then set -- build-fuzz/corpus build-fuzz/seeds; fi
LLVM_PROFILE_FILE="$out/run.profraw" build-fuzz/tests/fuzz/fuzz_song_load_coverage -runs=0 "$@" >"$out/run.log" 2>&1
llvm-profdata merge -o "$out/run.profdata" "$out/run.profraw"
llvm-cov report build-fuzz/tests/fuzz/fuzz_song_load_coverage -instr-profile="$out/run.profdata" \
  music/song.cpp music/xm_loader.cpp music/stream.cpp music/periods.cpp music/replay_common.cpp \
  music/embedded_effects.cpp music/xm_channel.cpp music/xm_effects.cpp music/replayer.cpp music/channel.cpp \
  music/mixer.cpp music/player.cpp
