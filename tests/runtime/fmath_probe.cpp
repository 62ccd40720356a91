// Prints the digest of fmath_sweep.h: a build made for another system (a
// cross build, a WebAssembly one) runs this to show that its sine, cosine,
// tangent and arctangent agree with every other build's bit for bit.
#include "tests/runtime/fmath_sweep.h"

#include <cinttypes>
#include <cstdio>

int main() {
  std::printf("%016" PRIx64 "\n", fmath_sweep_digest());
  return 0;
}
