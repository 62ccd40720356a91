// Prints the digest of fmath_sweep.h: a build made for another system (a
// cross build, a WebAssembly one) runs this to show that its sine, cosine,
// tangent and arctangent agree with every other build's bit for bit (the
// value test_fmath pins). From the source folder, for example (the source
// files S are tests/runtime/fmath_probe.cpp runtime/fmath.cpp):
//
//   x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -ffp-contract=off -static -I. S -o probe.exe
//   wine probe.exe
//   emcc -O2 -std=c++20 -ffp-contract=off -I. S -o probe.js
//   node --no-experimental-fetch probe.js
#include "tests/runtime/fmath_sweep.h"

#include <cinttypes>
#include <cstdio>

int main() {
  std::printf("%016" PRIx64 "\n", fmath_sweep_digest());
  return 0;
}
