#!/bin/sh
# Builds the show and runs every test: a normal build with warnings as
# errors, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer. Tests that need OpenGL draw under Xvfb with
# Mesa's software renderer; sound goes to SDL's dummy driver.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

# The tests build in folders of their own: build/ is the user's (the README's
# first command makes a Release build there). Without the test packages the
# configure stops here, naming the missing one.
run_suite() {
  dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINVITE_WERROR=ON -DINVITE_REQUIRE_TESTS=ON "$@"
  cmake --build "$dir" -j"$jobs"
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$dir" --output-on-failure -j"$jobs" ${ctest_extra:-}
}

# The web build (build-tests-web/site), whose page the browser tests of the
# first suite open in Chromium: emscripten, node and Chromium come from the
# test package list, puppeteer-core (pinned in tests/web/package-lock.json)
# from the npm registry. Debian's own nodejs comes without npm.
command -v npm >/dev/null 2>&1 || apt-get install -y --no-install-recommends npm
npm ci --prefix tests/web --no-audit --no-fund
INVITE_WEB_OUT=build-tests-web tools/build-web.sh -DINVITE_WERROR=ON

run_suite build-tests -DINVITE_WEB_SITE="$PWD/build-tests-web/site"

# The fixed-function layer over OpenGL ES 3 (the browser's way of drawing),
# built natively: the whole show's pictures against the build above.
run_suite build-tests-gles -DINVITE_BENCH=OFF -DINVITE_GL_LAYER=ON -DINVITE_REFERENCE_BINARY="$PWD/build-tests/invite"

# The sanitizer build's tests keep the graphics libraries loaded to the end
# (tests/CMakeLists.txt, tools/keep_libraries_loaded.c) so that the leak
# checker can name them and tools/lsan.supp applies.
# A test that fails here runs once more, and fails the command only when it
# fails again (the leak checker's tracer used to die now and then at a GL
# test's exit: see intercept_tls_get_addr in tests/CMakeLists.txt).
ctest_extra="--repeat until-pass:2"
run_suite build-tests-asan -DINVITE_SANITIZE=ON -DINVITE_BENCH=OFF
ctest_extra=
# The whole show, captured with every check on, ends with status 0.
whole=$(mktemp -d)
LD_PRELOAD="$PWD/build-tests-asan/tests/libkeep_libraries_loaded.so" ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0:intercept_tls_get_addr=0 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" build-tests-asan/invite --capture "$whole/frames" --fps 1
rm -rf "$whole"

# The threads that share the music (the output thread and the main thread,
# the SDL audio callback) and the start-up worker under ThreadSanitizer.
cmake -S . -B build-tests-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINVITE_WERROR=ON -DINVITE_REQUIRE_TESTS=ON -DINVITE_TSAN=ON -DINVITE_BENCH=OFF
cmake --build build-tests-tsan -j"$jobs" --target test_player_thread test_sdl_audio test_music test_startup_work
TSAN_OPTIONS=halt_on_error=1 xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build-tests-tsan --output-on-failure \
  -R '^(test_player_thread|test_sdl_audio|test_music|test_startup_work)\.'

# The Windows build: cross-built, its unit tests under wine, invite.exe
# against the Linux build above (tools/windows-checks.sh; its last line
# counts the Windows checks, and a failed one fails the run). On by
# default; INVITE_WINDOWS_CHECKS=0 leaves it out.
if [ "${INVITE_WINDOWS_CHECKS:-1}" != 0 ]; then
  tools/windows-checks.sh build-tests
fi
