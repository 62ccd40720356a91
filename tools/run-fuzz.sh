#!/bin/sh
# Builds the loader's libFuzzer target with clang and runs it.
#   tools/run-fuzz.sh SECONDS [JOBS] [MODULE_DIR]
# The corpus (build-fuzz/corpus) is seeded with the generated modules of
# make_fuzz_seeds, the show's own module (--export-module) and the XM files
# in MODULE_DIR, if given. Crashes land in build-fuzz/crashes.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
jobs=${2:-4}
modules=${3:-}
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DINVITE_FUZZ=ON -DINVITE_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_song_load make_fuzz_seeds invite
mkdir -p build-fuzz/corpus build-fuzz/seeds build-fuzz/crashes
build-fuzz/tests/fuzz/make_fuzz_seeds build-fuzz/seeds
build-fuzz/invite --export-module build-fuzz/seeds/show.xm
if [ -n "$modules" ]; then cp "$modules"/*.xm build-fuzz/seeds/; fi
cd build-fuzz/crashes
exec ../tests/fuzz/fuzz_song_load -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -max_len=262144 \
  -rss_limit_mb=4096 -print_final_stats=1 ../corpus ../seeds
