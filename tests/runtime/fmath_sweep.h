// One digest of the show's own sine, cosine, tangent and arctangent over a
// fixed sweep of arguments, the same in every build that computes them as
// they are meant to be computed. The unit tests pin it; fmath_probe prints
// it, for builds whose tests do not run here.
#pragma once
#include "runtime/fmath.h"

#include <cstdint>
#include <cstring>

// Over 2^20 floats and doubles 1/1024 apart round zero (every angle the
// pictures use lies there), every 4099th float bit pattern and 2^18
// doubles of random bit patterns (every size, the huge ones too), and
// atan2 over neighbouring pairs of them. NaNs count as one value, since
// their sign and payload are the machine's.
inline uint64_t fmath_sweep_digest() {
  auto bits = [](auto x) {  // memcpy: the browser build's C++ library has no std::bit_cast
    uint64_t b = 0;
    std::memcpy(&b, &x, sizeof x);
    return b;
  };
  auto of_bits = [](auto b, auto x) {
    std::memcpy(&x, &b, sizeof x);
    return x;
  };
  uint64_t h = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
  auto mix = [&h](uint64_t v) {
    for (int k = 0; k < 8; ++k) h = (h ^ ((v >> (8 * k)) & 0xff)) * 0x100000001b3u;
  };
  auto put_f = [&](float r) { mix(r != r ? 1 : bits(r)); };
  auto put_d = [&](double r) { mix(r != r ? 1 : bits(r)); };
  auto floats = [&](float x, float y) {
    put_f(fm_sin(x)), put_f(fm_cos(x)), put_f(fm_tan(x)), put_f(fm_atan2(y, x));
  };
  auto doubles = [&](double x, double y) {
    put_d(fm_sin(x)), put_d(fm_cos(x)), put_d(fm_tan(x)), put_d(fm_atan2(y, x));
  };
  float last_f = 1.0f;
  double last_d = 1.0;
  for (int i = -(1 << 19); i < (1 << 19); ++i) {
    const float xf = static_cast<float>(i) * 0.0009765625f;
    const double xd = static_cast<double>(i) * 0.0009765625 * 1.0000001;  // not a float
    floats(xf, last_f), doubles(xd, last_d);
    last_f = xf, last_d = xd;
  }
  for (uint64_t b = 0; b < 0x100000000u; b += 4099) {
    const float x = of_bits(static_cast<uint32_t>(b), 0.0f);
    floats(x, last_f);
    last_f = x;
  }
  uint64_t s = 1;
  for (int i = 0; i < (1 << 18); ++i) {
    s = s * 6364136223846793005u + 1442695040888963407u;
    const double x = of_bits(s, 0.0);
    doubles(x, last_d);
    last_d = x;
  }
  return h;
}
