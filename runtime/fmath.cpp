// The kernels, the medium reduction and the arctangent follow fdlibm (by
// way of FreeBSD's and musl's C libraries), whose notice is kept here:
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   (The tangent kernel: Copyright 2004 Sun Microsystems, Inc.)
//   Developed at SunSoft, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this
//   software is freely granted, provided that this notice
//   is preserved.
//
// The long reduction is this program's own.
#include "runtime/fmath.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

// The same bits everywhere needs IEEE doubles with every operation rounded
// to double: SSE2 on x86-64 and WebAssembly do that; the x87 unit does not.
static_assert(std::numeric_limits<double>::is_iec559, "IEEE 754 doubles");
static_assert(FLT_EVAL_METHOD == 0, "each operation rounds to its own type, with no extended precision");

namespace {

// ---- bits ------------------------------------------------------------------

// (memcpy, not std::bit_cast: the browser build's C++ library lacks it.)
uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
double from_bits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}
uint32_t float_bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}
// The upper word of |x|: its exponent and the top 20 bits of its mantissa.
uint32_t high_word(double x) { return static_cast<uint32_t>(bits_of(x) >> 32) & 0x7fffffffu; }
bool sign_bit(double x) { return (bits_of(x) >> 63) != 0; }
double magnitude(double x) { return from_bits(bits_of(x) & ~(uint64_t{1} << 63)); }
double low_word_cleared(double x) { return from_bits(bits_of(x) & 0xffffffff00000000u); }
double power_of_two(int k) { return from_bits(static_cast<uint64_t>(1023 + k) << 52); }  // -1022 <= k <= 1023

// a * b = p + e exactly (Dekker's product: each factor split into halves of
// 26 bits, whose products are exact).
void split(double a, double* hi, double* lo) {
  const double c = 0x1.0000002p27 * a;  // 2^27 + 1
  *hi = c - (c - a);
  *lo = a - *hi;
}
void exact_product(double a, double b, double* p, double* e) {
  double ah, al, bh, bl;
  split(a, &ah, &al);
  split(b, &bh, &bl);
  *p = a * b;
  *e = ((ah * bh - *p) + ah * bl + al * bh) + al * bl;
}

// a + b = s + e exactly.
void exact_sum(double a, double b, double* s, double* e) {
  *s = a + b;
  const double bb = *s - a;
  *e = (a - (*s - bb)) + (b - bb);
}

// ---- kernels on [-pi/4, pi/4] ----------------------------------------------
// The argument is x + y with y the tail of x. The coefficients are fdlibm's
// minimax polynomials; each is within 2^-58 of its function on the
// interval.

// sin(x + y); without a tail (y = 0) the shorter x + x^3 (S1 + x^2 r).
double sin_kernel(double x, double y, bool tail) {
  constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                   S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;
  const double z = x * x, w = z * z;
  const double r = S2 + z * (S3 + z * S4) + z * w * (S5 + z * S6);
  const double v = z * x;
  if (!tail) return x + v * (S1 + z * r);
  return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) = w + ((1 - w) - z/2) + (z r - x y) with w = 1 - z/2, so that
// the rounding of w is carried.
double cos_kernel(double x, double y) {
  constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb1590p-16,
                   C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;
  const double z = x * x, w = z * z;
  const double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
  const double hz = 0.5 * z;
  const double one_minus = 1.0 - hz;
  return one_minus + (((1.0 - one_minus) - hz) + (z * r - x * y));
}

// tan(x + y) when `inverse` is false, -1 / tan(x + y) when it is true. Above
// 0.6744 the polynomial is taken at pi/4 - x: tan(pi/4 - t) = (1 - tan t) /
// (1 + tan t).
double tan_kernel(double x, double y, bool inverse) {
  constexpr double T[] = {
      0x1.5555555555563p-2,  0x1.111111110fe7ap-3,  0x1.ba1ba1bb341fep-5, 0x1.664f48406d637p-6,
      0x1.226e3e96e8493p-7,  0x1.d6d22c9560328p-9,  0x1.7dbc8fee08315p-10, 0x1.344d8f2f26501p-11,
      0x1.026f71a8d1068p-12, 0x1.47e88a03792a6p-14, 0x1.2b80f32f0a7e9p-14, -0x1.375cbdb605373p-16,
      0x1.b2a7074bf7ad4p-16,
  };
  constexpr double kPio4 = 0x1.921fb54442d18p-1, kPio4Lo = 0x1.1a62633145c07p-55;
  const bool big = high_word(x) >= 0x3fe59428;  // |x| >= 0.6744
  const bool negative = sign_bit(x);
  if (big) {
    if (negative) x = -x, y = -y;
    x = (kPio4 - x) + (kPio4Lo - y);
    y = 0.0;
  }
  const double z = x * x, w = z * z;
  // x^5 (T1 + x^2 T2 + ...) split into the odd and the even powers of x^2.
  double r = T[1] + w * (T[3] + w * (T[5] + w * (T[7] + w * (T[9] + w * T[11]))));
  const double v = z * (T[2] + w * (T[4] + w * (T[6] + w * (T[8] + w * (T[10] + w * T[12])))));
  const double s = z * x;
  r = y + z * (s * (r + v) + y);
  r += T[0] * s;
  const double t = x + r;
  if (big) {
    const double k = inverse ? -1.0 : 1.0;
    const double result = k - 2.0 * (x - (t * t / (t + k) - r));
    return negative ? -result : result;
  }
  if (!inverse) return t;
  // -1 / (x + r) to within an ulp: the quotient refined by one step on the
  // halves of t and of its reciprocal whose product is exact.
  const double th = low_word_cleared(t);
  const double tail = r - (th - x);  // th + tail = x + r
  const double a = -1.0 / t;
  const double ah = low_word_cleared(a);
  const double e = 1.0 + ah * th;
  return ah + a * (e + ah * tail);
}

// The float kernels: shorter polynomials, enough for a float result (sin
// within 2^-37.5 relative, cos within 2^-34.1 absolute on [-pi/4, pi/4]).
double sin_kernel_float(double x) {
  constexpr double S1 = -0x15555554cbac77.0p-55, S2 = 0x111110896efbb2.0p-59, S3 = -0x1a00f9e2cae774.0p-65,
                   S4 = 0x16cd878c3b46a7.0p-71;
  const double z = x * x, w = z * z;
  const double r = S3 + z * S4, s = z * x;
  return (x + s * (S1 + z * S2)) + s * w * r;
}
double cos_kernel_float(double x) {
  constexpr double C0 = -0x1ffffffd0c5e81.0p-54, C1 = 0x155553e1053a42.0p-57, C2 = -0x16c087e80f1e27.0p-62,
                   C3 = 0x199342e0ee5069.0p-68;
  const double z = x * x, w = z * z;
  const double r = C2 + z * C3;
  return ((1.0 + z * C0) + w * C1) + (w * z) * r;
}

// ---- reduction by pi/2 -----------------------------------------------------

// 2/pi in binary: bit k after the point (k = 1, 2, ...) is bit k + 63 of this
// table counted from the top of its first word, which is zero so that a run
// of bits may start before the point. 1280 bits reach beyond what the
// largest double needs. Worked out with integer arithmetic from Machin's
// formula (pi = 16 atan 1/5 - 4 atan 1/239) with 1500 bits.
constexpr uint64_t kTwoOverPi[] = {
    0x0000000000000000, 0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041, 0xFE5163ABDEBBC561,
    0xB7246E3A424DD2E0, 0x06492EEA09D1921C, 0xFE1DEB1CB129A73E, 0xE88235F52EBB4484, 0xE99C7026B45F7E41,
    0x3991D639835339F4, 0x9C845F8BBDF9283B, 0x1FF897FFDE05980F, 0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7,
    0x4F463F669E5FEA2D, 0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08, 0x56033046FC7B6BAB,
    0xF0CFBC209AF4361D,
};

// The 64 bits of kTwoOverPi from bit position p (0 = the top of word 0).
uint64_t two_over_pi_bits(int p) {
  const int w = p >> 6, b = p & 63;
  return b == 0 ? kTwoOverPi[w] : (kTwoOverPi[w] << b) | (kTwoOverPi[w + 1] >> (64 - b));
}

// a * b = hi * 2^64 + lo.
void wide_product(uint64_t a, uint64_t b, uint64_t* hi, uint64_t* lo) {
  const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const uint64_t mid = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  *lo = (mid << 32) | (p00 & 0xffffffffu);
  *hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

// Reduction of a finite x >= 2^20 pi/2 with 192 bits of 2/pi: x = m 2^e with
// m an integer of 53 bits, and the bits of 2/pi worth 4 or more after the
// product are left out, so x 2/pi mod 4 is the product's low 192 bits over
// 2^190 (error below 2^-137, while no double lies nearer than 2^-62 to a
// multiple of pi/2).
int reduce_large(double x, double* y0, double* y1) {
  const uint64_t b = bits_of(x);
  const int e = static_cast<int>(b >> 52) - 1075;
  const uint64_t m = (b & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int p = (e - 1) + 63;  // where bit e - 1 of 2/pi lies in the table
  const uint64_t w0 = two_over_pi_bits(p), w1 = two_over_pi_bits(p + 64), w2 = two_over_pi_bits(p + 128);
  uint64_t h2, l2, h1, l1;
  wide_product(m, w2, &h2, &l2);
  wide_product(m, w1, &h1, &l1);
  const uint64_t r0 = l2, r1 = h2 + l1;
  const uint64_t r2 = h1 + m * w0 + (r1 < l1 ? 1 : 0);

  // The top two bits count quarter turns; the other 190 are the fraction,
  // taken as f - 1 (and one more quarter turn) when f >= 1/2.
  int n = static_cast<int>(r2 >> 62);
  uint64_t f2 = (r2 << 2) | (r1 >> 62), f1 = (r1 << 2) | (r0 >> 62), f0 = r0 << 2;
  const bool negative = (f2 >> 63) != 0;
  if (negative) {  // the magnitude 1 - f: the 192-bit two's complement
    ++n;
    const bool c0 = f0 == 0, c1 = c0 && f1 == 0;
    f0 = ~f0 + 1;
    f1 = ~f1 + (c0 ? 1 : 0);
    f2 = ~f2 + (c1 ? 1 : 0);
  }
  int shift = 0;
  for (int k = 0; k < 2 && f2 == 0; ++k) f2 = f1, f1 = f0, f0 = 0, shift += 64;
  if (f2 == 0) {  // cannot happen for a double (no double is that near a multiple of pi/2)
    *y0 = *y1 = 0.0;
    return n;
  }
  int z = 0;
  while (!(f2 << z >> 63)) ++z;
  if (z > 0) {
    f2 = (f2 << z) | (f1 >> (64 - z));
    f1 = (f1 << z) | (f0 >> (64 - z));
    shift += z;
  }
  // The fraction is (f2 + f1 / 2^64) 2^(-64 - shift); f2's top 53 bits are
  // exact in a double, the next 64 bits round into the tail.
  const double scale = power_of_two(-64 - shift);
  const double th = static_cast<double>(f2 & ~uint64_t{0x7ff}) * scale;
  const double tl = static_cast<double>(((f2 & 0x7ff) << 53) | (f1 >> 11)) * 0x1p-53 * scale;
  constexpr double kPio2Hi = 0x1.921fb54442d18p0, kPio2Lo = 0x1.1a62633145c07p-54;
  double ph, pl;
  exact_product(th, kPio2Hi, &ph, &pl);
  pl += th * kPio2Lo + tl * kPio2Hi;
  const double s = ph + pl;
  *y0 = negative ? -s : s;
  *y1 = negative ? -(pl - (s - ph)) : pl - (s - ph);
  return n;
}

// x = n pi/2 + y0 + y1 for a finite x > pi/4, |y0 + y1| <= pi/4 or barely
// more; only n mod 4 is used. Below 2^20 pi/2, n x pi/2 is taken off in up
// to three pieces of pi/2 (33 bits each, so n times a piece is exact) until
// the remainder has enough bits left: the classic medium reduction.
int reduce(double x, double* y0, double* y1) {
  if (high_word(x) >= 0x413921fb) return reduce_large(x, y0, y1);
  constexpr double kInvPio2 = 0x1.45f306dc9c883p-1, kToInt = 0x1.8p52;
  constexpr double kPio2_1 = 0x1.921fb54400000p+0, kPio2_1t = 0x1.0b4611a626331p-34;
  constexpr double kPio2_2 = 0x1.0b4611a600000p-34, kPio2_2t = 0x1.3198a2e037073p-69;
  constexpr double kPio2_3 = 0x1.3198a2e000000p-69, kPio2_3t = 0x1.b839a252049c1p-104;
  const double fn = (x * kInvPio2 + kToInt) - kToInt;  // x 2/pi rounded to an integer
  const int n = static_cast<int>(fn);
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_1t;  // good to 85 bits
  double y = r - w;
  const int ex = static_cast<int>(high_word(x) >> 20);
  if (ex - static_cast<int>(high_word(y) >> 20) > 16) {  // cancellation: good to 118 bits
    double t = r;
    w = fn * kPio2_2;
    r = t - w;
    w = fn * kPio2_2t - ((t - r) - w);
    y = r - w;
    if (ex - static_cast<int>(high_word(y) >> 20) > 49) {  // more: good to 151 bits, every case
      t = r;
      w = fn * kPio2_3;
      r = t - w;
      w = fn * kPio2_3t - ((t - r) - w);
      y = r - w;
    }
  }
  *y0 = y;
  *y1 = (r - y) - w;
  return n;
}

// A float below 2^20 pi/2 (not NaN) in one step: x = n pi/2 + y with n pi/2
// taken off as n times the first 25 bits of pi/2 (exact) and n times the
// next 53. y is then good to about 2^-58, and no such float lies nearer
// than 2^-27.8 to a multiple of pi/2 (0x1.f9cbe2p+7 does, found by trying
// them all), so the error stays far below the float's last bit.
int reduce_float(double x, double* y) {
  constexpr double kInvPio2 = 0x1.45f306dc9c883p-1, kToInt = 0x1.8p52;
  constexpr double kPio2_1 = 0x1.921fb5p0, kPio2_1t = 0x1.110b4611a6263p-26;
  const double fn = (x * kInvPio2 + kToInt) - kToInt;
  *y = (x - fn * kPio2_1) - fn * kPio2_1t;
  return static_cast<int>(fn);
}

// ---- arctangent ------------------------------------------------------------

// atan(x) + c = *hi + *lo for x >= 0 (not NaN) and a tiny correction c: x
// is taken to one of five intervals around atan(0), atan(1/2), atan(1),
// atan(3/2) and atan(inf), whose values are kept in two parts, and an odd
// polynomial of degree 23 does the rest. The sum is left unrounded so that
// pi - atan can be formed with one rounding.
void atan_positive(double x, double c, double* hi, double* lo) {
  constexpr double kAtanHi[] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                                0x1.921fb54442d18p+0};
  constexpr double kAtanLo[] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                                0x1.1a62633145c07p-54};
  constexpr double A[] = {
      0x1.555555555550dp-2,  -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3, -0x1.c71c6fe231671p-4,
      0x1.745cdc54c206ep-4,  -0x1.3b0f2af749a6dp-4, 0x1.10d66a0d03d51p-4, -0x1.dde2d52defd9ap-5,
      0x1.97b4b24760debp-5,  -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6,
  };
  const uint32_t ix = high_word(x);
  int id = -1;
  if (ix >= 0x44100000) {                // x >= 2^66
    *hi = kAtanHi[3], *lo = kAtanLo[3];
    return;
  }
  if (ix < 0x3fdc0000) {                 // x < 7/16
    if (ix < 0x3e400000) {               // x < 2^-27
      *hi = x, *lo = c;
      return;
    }
  } else if (ix < 0x3fe60000) {          // x < 11/16
    id = 0, x = (2.0 * x - 1.0) / (2.0 + x);
  } else if (ix < 0x3ff30000) {          // x < 19/16
    id = 1, x = (x - 1.0) / (x + 1.0);
  } else if (ix < 0x40038000) {          // x < 39/16
    id = 2, x = (x - 1.5) / (1.0 + 1.5 * x);
  } else {
    id = 3, x = -1.0 / x;
  }
  const double z = x * x, w = z * z;
  const double s1 = z * (A[0] + w * (A[2] + w * (A[4] + w * (A[6] + w * (A[8] + w * A[10])))));
  const double s2 = w * (A[1] + w * (A[3] + w * (A[5] + w * (A[7] + w * A[9]))));
  if (id < 0) {
    *hi = x, *lo = -(x * (s1 + s2) - c);
    return;
  }
  *hi = kAtanHi[id], *lo = -(((x * (s1 + s2) - kAtanLo[id]) - x) - c);
}

}  // namespace

double fm_sin(double x) {
  const uint32_t ix = high_word(x);
  if (ix < 0x3e500000) return x;  // |x| < 2^-26: sin x rounds to x (zeros keep their sign)
  if (ix >= 0x7ff00000) return x - x;  // infinite or NaN
  const double a = magnitude(x);
  double r;
  if (ix <= 0x3fe921fb) {
    r = sin_kernel(a, 0.0, false);
  } else {
    double y0, y1;
    switch (reduce(a, &y0, &y1) & 3) {
      case 0: r = sin_kernel(y0, y1, true); break;
      case 1: r = cos_kernel(y0, y1); break;
      case 2: r = -sin_kernel(y0, y1, true); break;
      default: r = -cos_kernel(y0, y1); break;
    }
  }
  return sign_bit(x) ? -r : r;
}

double fm_cos(double x) {
  const uint32_t ix = high_word(x);
  if (ix < 0x3e46a09e) return 1.0;  // |x| < 2^-27 sqrt 2: cos x rounds to 1
  if (ix >= 0x7ff00000) return x - x;
  const double a = magnitude(x);
  if (ix <= 0x3fe921fb) return cos_kernel(a, 0.0);
  double y0, y1;
  switch (reduce(a, &y0, &y1) & 3) {
    case 0: return cos_kernel(y0, y1);
    case 1: return -sin_kernel(y0, y1, true);
    case 2: return -cos_kernel(y0, y1);
    default: return sin_kernel(y0, y1, true);
  }
}

double fm_tan(double x) {
  const uint32_t ix = high_word(x);
  if (ix < 0x3e400000) return x;  // |x| < 2^-27
  if (ix >= 0x7ff00000) return x - x;
  const double a = magnitude(x);
  double r;
  if (ix <= 0x3fe921fb) {
    r = tan_kernel(a, 0.0, false);
  } else {
    double y0, y1;
    const int n = reduce(a, &y0, &y1);
    r = tan_kernel(y0, y1, (n & 1) != 0);
  }
  return sign_bit(x) ? -r : r;
}

double fm_atan2(double y, double x) {
  constexpr double kPi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
  constexpr double kPio2 = 0x1.921fb54442d18p+0, kPio4 = 0x1.921fb54442d18p-1;
  if (x != x || y != y) return x + y;  // NaN
  const bool y_negative = sign_bit(y), x_negative = sign_bit(x);
  const double ax = magnitude(x), ay = magnitude(y);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double z;
  if (ay == 0.0) {
    z = x_negative ? kPi : 0.0;  // atan2(+-0, +x) = +-0, atan2(+-0, -x) = +-pi
    if (!x_negative) return y;
  } else if (ax == 0.0) {
    z = kPio2;
  } else if (ax == kInf) {
    if (ay == kInf) z = x_negative ? 3.0 * kPio4 : kPio4;
    else z = x_negative ? kPi : 0.0;
  } else if (ay == kInf) {
    z = kPio2;
  } else {
    const int k = (static_cast<int>(high_word(y)) - static_cast<int>(high_word(x))) >> 20;
    if (k > 60) {  // |y / x| > 2^60
      z = kPio2 + 0.5 * kPiLo;
    } else if (x_negative && k < -60) {  // |y / x| < 2^-60 on the left: pi
      z = kPi;
    } else {
      // The quotient's rounding error q - y/x would reach the result whole;
      // it is found exactly (q x = p + e) and carried as atan's derivative
      // times it. Beyond 2^+-900 the split could overflow or lose bits.
      const double q = ay / ax;
      double c = 0.0;
      if (high_word(ax) - 0x07b00000u < 0x70800000u && high_word(ay) - 0x07b00000u < 0x70800000u) {
        double p, e;
        exact_product(q, ax, &p, &e);
        c = ((ay - p) - e) / ax / (1.0 + q * q);
      }
      double hi, lo;
      atan_positive(q, c, &hi, &lo);
      if (x_negative) {  // pi - atan, the parts joined once
        double d, e;
        exact_sum(kPi, -hi, &d, &e);
        z = d + ((e + kPiLo) - lo);
      } else {
        z = hi + lo;
      }
    }
  }
  return y_negative ? -z : z;
}

// The float forms of sin and cos: below 2^20 pi/2 the short reduction and
// the float kernels; beyond, the double path.
float fm_sin(float x) {
  const uint32_t ix = float_bits(x) & 0x7fffffffu;
  if (ix >= 0x49c90fdb) return static_cast<float>(fm_sin(static_cast<double>(x)));  // also inf, NaN
  if (ix < 0x39800000) return x;  // |x| < 2^-12: sin x rounds to x
  double y;
  const int n = reduce_float(magnitude(x), &y);
  double r;
  switch (n & 3) {
    case 0: r = sin_kernel_float(y); break;
    case 1: r = cos_kernel_float(y); break;
    case 2: r = -sin_kernel_float(y); break;
    default: r = -cos_kernel_float(y); break;
  }
  return static_cast<float>(x < 0 ? -r : r);
}

float fm_cos(float x) {
  const uint32_t ix = float_bits(x) & 0x7fffffffu;
  if (ix >= 0x49c90fdb) return static_cast<float>(fm_cos(static_cast<double>(x)));
  if (ix < 0x39800000) return 1.0f;  // |x| < 2^-12: cos x rounds to 1
  double y;
  double r;
  switch (reduce_float(magnitude(x), &y) & 3) {
    case 0: r = cos_kernel_float(y); break;
    case 1: r = -sin_kernel_float(y); break;
    case 2: r = -cos_kernel_float(y); break;
    default: r = sin_kernel_float(y); break;
  }
  return static_cast<float>(r);
}

float fm_tan(float x) { return static_cast<float>(fm_tan(static_cast<double>(x))); }
float fm_atan2(float y, float x) { return static_cast<float>(fm_atan2(static_cast<double>(y), static_cast<double>(x))); }
