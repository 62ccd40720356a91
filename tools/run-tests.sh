#!/bin/sh
# Builds the show and runs every test: a normal build with warnings as
# errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests that need OpenGL draw under Xvfb with
# Mesa's software renderer; sound goes to SDL's dummy driver.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

run_suite() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINVITE_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite build

# The fixed-function layer over OpenGL ES 3 (the browser's way of drawing),
# built natively: one frame of every Scene against the build above.
cmake -S . -B build-gles -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINVITE_WERROR=ON -DINVITE_BENCH=OFF -DINVITE_GL_LAYER=ON \
  -DINVITE_REFERENCE_BINARY="$PWD/build/invite"
cmake --build build-gles -j"$jobs"
xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-gles --output-on-failure -j"$jobs"

# The sanitizer build's tests keep the graphics libraries loaded to the end
# (tests/CMakeLists.txt, tools/keep_libraries_loaded.c) so that the leak
# checker can name them and tools/lsan.supp applies.
run_suite build-asan -DINVITE_SANITIZE=ON -DINVITE_BENCH=OFF
# The whole show, captured with every check on, ends with status 0.
whole=$(mktemp -d)
LD_PRELOAD="$PWD/build-asan/tests/libkeep_libraries_loaded.so" ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" build-asan/invite --capture "$whole/frames" --fps 1
rm -rf "$whole"

# The threads that share the music (the output thread and the main thread,
# the SDL audio callback) under ThreadSanitizer.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINVITE_WERROR=ON -DINVITE_TSAN=ON -DINVITE_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target test_player_thread test_sdl_audio test_music
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -R '^(test_player_thread|test_sdl_audio|test_music)\.'

# The Windows build: cross-built, its unit tests under wine, invite.exe
# against the Linux build above (tools/windows-checks.sh; its last line
# counts the Windows checks).
tools/windows-checks.sh build
