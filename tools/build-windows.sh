#!/bin/sh
# Builds the show for 64-bit Windows on Debian 12 (as root, or with what it
# needs already installed):
#   build-windows/invite.exe                              one self-contained program
#   build-windows/invite-<version>-windows-x86_64.zip     it, a README and the licence
# It installs the cross compilers and wine when they are missing, fetches
# Debian's source packages of SDL2, libpng and libdeflate (with deb-src lines added to
# apt's sources for the fetch and taken out again) and cross-builds them into
# build-windows/deps, which later runs reuse. Extra arguments go to CMake's
# configure step. With --tests first, GoogleTest (from /usr/src/googletest)
# is cross-built too and so are the unit tests, which CTest then runs under
# wine (tools/run-windows-tests.sh does that).
set -eu
tests=OFF
if [ "${1:-}" = --tests ]; then
  tests=ON
  shift
fi
cd "$(dirname "$0")/.."
top=$PWD
out=$top/build-windows
deps=$out/deps
jobs=${INVITE_JOBS:-$(nproc 2>/dev/null || echo 2)}
triple=x86_64-w64-mingw32

say() { echo "build-windows: $*"; }

# --- the toolchain -------------------------------------------------------
packages=$(cat tools/debian-windows-packages.txt)
missing=
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  say "installing$missing"
  apt-get install -y --no-install-recommends $missing
fi

# --- SDL2, libpng and libdeflate from Debian's sources -------------------------------
fetch_sources() {
  src=$deps/src
  mkdir -p "$src"
  list=/etc/apt/sources.list.d/invite-build-windows-src.sources
  lists_saved=$deps/apt-lists-saved
  # Put apt back as it was whatever happens from here on.
  restore() {
    rm -f "$list"
    apt-get update -qq >/dev/null 2>&1 || true
  }
  trap 'restore' EXIT INT TERM
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ "$f" = "$list" ] && continue
      [ -f "$f" ] && sed -n '/^Types:/{s/.*/Types: deb-src/;p;d};p' "$f"
      echo
    done
  } >"$list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/invite-build-windows-src.list
  fi
  apt-get update -qq
  for package in libsdl2 libpng1.6 libdeflate; do
    [ -n "$(find "$src" -maxdepth 1 -name "${package%1.6}*.dsc" -print -quit)" ] && continue
    # The newest version listed may be missing from the archive (a security
    # upload whose sources are not served yet): try each listed version.
    fetched=
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
      if (cd "$src" && apt-get source -qq --download-only "$package=$version"); then
        fetched=$version
        break
      fi
    done
    [ -n "$fetched" ] || { say "cannot fetch the sources of $package"; exit 1; }
    say "fetched $package $fetched"
  done
  rm -f /etc/apt/sources.list.d/invite-build-windows-src.list
  restore
  trap - EXIT INT TERM
}

build_dep() {  # name, source package glob or source folder, extra CMake arguments...
  name=$1
  from=$2
  shift 2
  stamp=$deps/$name.done
  [ -f "$stamp" ] && return 0
  rm -rf "$deps/work/$name"
  mkdir -p "$deps/work"
  if [ -d "$from" ]; then
    cp -r "$from" "$deps/work/$name"
  else
    dpkg-source --no-check -x "$(ls "$deps"/src/$from.dsc | head -n 1)" "$deps/work/$name" >/dev/null
  fi
  cmake -S "$deps/work/$name" -B "$deps/work/$name-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/tools/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$deps" \
    -DCMAKE_CROSSCOMPILING_EMULATOR= "$@" >"$deps/$name.log"
  cmake --build "$deps/work/$name-build" -j"$jobs" >>"$deps/$name.log"
  cmake --install "$deps/work/$name-build" >>"$deps/$name.log"
  rm -rf "$deps/work/$name" "$deps/work/$name-build"
  touch "$stamp"
  say "built $name into $deps"
}

# libdeflate (1.14) builds with its own Makefile, which names the Windows
# archive libdeflatestatic.lib; it goes in as libdeflate.a with a pkg-config
# file of its own.
build_libdeflate() {
  [ -f "$deps/libdeflate.done" ] && return 0
  rm -rf "$deps/work/libdeflate"
  mkdir -p "$deps/work" "$deps/lib/pkgconfig" "$deps/include"
  dpkg-source --no-check -x "$(ls "$deps"/src/libdeflate_*.dsc | head -n 1)" "$deps/work/libdeflate" >/dev/null
  make -C "$deps/work/libdeflate" -j"$jobs" CC=$triple-gcc-posix AR=$triple-gcc-ar-posix libdeflatestatic.lib \
    >"$deps/libdeflate.log"
  cp "$deps/work/libdeflate/libdeflatestatic.lib" "$deps/lib/libdeflate.a"
  cp "$deps/work/libdeflate/libdeflate.h" "$deps/include/"
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[^"]*"\([^"]*\)"/\1/p' "$deps/include/libdeflate.h")
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: libdeflate\nDescription: DEFLATE compression\nVersion: %s\nLibs: -L${libdir} -ldeflate\nCflags: -I${includedir}\n' \
    "$deps" "$version" >"$deps/lib/pkgconfig/libdeflate.pc"
  rm -rf "$deps/work/libdeflate"
  touch "$deps/libdeflate.done"
  say "built libdeflate into $deps"
}

if [ ! -f "$deps/sdl2.done" ] || [ ! -f "$deps/libpng.done" ] || [ ! -f "$deps/libdeflate.done" ]; then
  for package in libsdl2 libpng libdeflate; do
    [ -n "$(ls "$deps"/src/$package*.dsc 2>/dev/null)" ] || { fetch_sources; break; }
  done
  build_dep sdl2 'libsdl2_*' -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
  build_dep libpng 'libpng1.6_*' -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY=/usr/$triple/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$triple/include
  build_libdeflate
fi
if [ $tests = ON ]; then
  build_dep googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
fi

# --- the show ------------------------------------------------------------
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/tools/mingw-w64-x86_64.cmake" \
  -DINVITE_WINDOWS_DEPS="$deps" -DINVITE_TESTS=$tests -DINVITE_BENCH=OFF "$@"
if [ $tests = ON ]; then
  cmake --build "$out" -j"$jobs"
else
  cmake --build "$out" -j"$jobs" --target invite invite_windows_zip
fi
say "done: $out/invite.exe and $(cd "$out" && ls invite-*-windows-x86_64.zip)"
