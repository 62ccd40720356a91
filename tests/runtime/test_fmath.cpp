#include "runtime/fmath.h"

#include "tests/runtime/fmath_sweep.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793116;  // pi rounded to double

// The bits of a value as another type of the same size (std::bit_cast,
// which the browser build's C++ library lacks).
template <typename To, typename From>
To same_size_as(From x) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &x, sizeof to);
  return to;
}

// Distance in representable values (0 = the same value; zeros of either
// sign are one value).
int64_t ordinal(double x) {
  const int64_t b = same_size_as<int64_t>(x);
  return b < 0 ? std::numeric_limits<int64_t>::min() - b : b;
}
int64_t ordinal(float x) {
  const int32_t b = same_size_as<int32_t>(x);
  return b < 0 ? std::numeric_limits<int32_t>::min() - b : b;
}
template <typename T>
int64_t ulps(T a, T b) {
  const int64_t d = ordinal(a) - ordinal(b);
  return d < 0 ? -d : d;
}

bool same_bits(double a, double b) { return same_size_as<uint64_t>(a) == same_size_as<uint64_t>(b); }
bool same_bits(float a, float b) { return same_size_as<uint32_t>(a) == same_size_as<uint32_t>(b); }

// The value of the sweep in fmath_sweep.h: it must be the same in every
// build (Linux, Windows, the browser); a change of the functions that moves
// any result moves it, and then the pictures may move too.
TEST(Fmath, SweepDigestIsTheSameInEveryBuild) { EXPECT_EQ(fmath_sweep_digest(), 0x88e5d170f0569548u); }

TEST(Fmath, SpecialValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double got, want;  // NaN wants NaN; otherwise the same bits
  };
  const Case cases[] = {
      {"sin +0", fm_sin(0.0), 0.0},
      {"sin -0", fm_sin(-0.0), -0.0},
      {"tan -0", fm_tan(-0.0), -0.0},
      {"cos -0", fm_cos(-0.0), 1.0},
      {"sin of a subnormal", fm_sin(4.9e-324), 4.9e-324},
      {"tan 2^-30", fm_tan(0x1p-30), 0x1p-30},
      {"cos 2^-30", fm_cos(0x1p-30), 1.0},
      {"sin inf", fm_sin(kInf), nan},
      {"cos -inf", fm_cos(-kInf), nan},
      {"tan inf", fm_tan(kInf), nan},
      {"sin NaN", fm_sin(nan), nan},
      {"atan2 NaN", fm_atan2(nan, 1.0), nan},
      {"atan2 +0 +0", fm_atan2(0.0, 0.0), 0.0},
      {"atan2 -0 +0", fm_atan2(-0.0, 0.0), -0.0},
      {"atan2 +0 -0", fm_atan2(0.0, -0.0), kPi},
      {"atan2 -0 -1", fm_atan2(-0.0, -1.0), -kPi},
      {"atan2 1 0", fm_atan2(1.0, 0.0), kPi / 2},
      {"atan2 -1 -0", fm_atan2(-1.0, -0.0), -kPi / 2},
      {"atan2 1 inf", fm_atan2(1.0, kInf), 0.0},
      {"atan2 -1 inf", fm_atan2(-1.0, kInf), -0.0},
      {"atan2 1 -inf", fm_atan2(1.0, -kInf), kPi},
      {"atan2 inf inf", fm_atan2(kInf, kInf), kPi / 4},
      {"atan2 -inf -inf", fm_atan2(-kInf, -kInf), -3 * kPi / 4},
      {"atan2 inf 5", fm_atan2(kInf, 5.0), kPi / 2},
      {"atan2 1 1", fm_atan2(1.0, 1.0), kPi / 4},
      {"atan2 1 -1", fm_atan2(1.0, -1.0), 3 * kPi / 4},
      {"atan2 2^-70 -1", fm_atan2(0x1p-70, -1.0), kPi},
      {"atan2 1 2^-70", fm_atan2(1.0, 0x1p-70), kPi / 2},
      {"sin pi/2", fm_sin(kPi / 2), 1.0},
      {"cos pi", fm_cos(kPi), -1.0},
  };
  for (const Case& c : cases) {
    if (c.want != c.want) {
      EXPECT_TRUE(c.got != c.got) << c.what << " gave " << c.got;
    } else {
      EXPECT_TRUE(same_bits(c.got, c.want)) << c.what << " gave " << c.got << ", want " << c.want;
    }
  }
  // The float forms: the sign of zero and NaN carried through.
  EXPECT_TRUE(same_bits(fm_sin(-0.0f), -0.0f));
  EXPECT_TRUE(same_bits(fm_atan2(-0.0f, -0.0f), static_cast<float>(-kPi)));
  EXPECT_TRUE(fm_cos(std::numeric_limits<float>::infinity()) != fm_cos(std::numeric_limits<float>::infinity()));
}

// Near multiples of pi/2 the reduction cancels most bits; 1e22 and the
// double nearest a multiple of pi/2 (6381956970095103 x 2^797) need the
// long reduction. Values worked out with 700 decimal digits, rounded to
// double.
TEST(Fmath, HardArguments) {
  struct Case {
    const char* what;
    double got, want;
  };
  const Case cases[] = {
      {"sin 1e22", fm_sin(1e22), -0x1.b453ab76bf397p-1},
      {"cos 1e22", fm_cos(1e22), 0x1.0be2cef01c8f4p-1},
      {"cos of the double nearest n pi/2", fm_cos(0x1.6ac5b262ca1ffp+849), -0x1.14ae72e6ba22fp-61},
      {"tan of the double nearest n pi/2", fm_tan(0x1.6ac5b262ca1ffp+849), -0x1.d9ba9a7975636p+60},
      {"cos pi/2", fm_cos(kPi / 2), 0x1.1a62633145c07p-54},
      {"sin pi", fm_sin(kPi), 0x1.1a62633145c07p-53},
      {"tan pi/4", fm_tan(kPi / 4), 0x1.fffffffffffffp-1},
  };
  for (const Case& c : cases)
    EXPECT_LE(ulps(c.got, c.want), 1) << c.what << ": " << std::hexfloat << c.got << ", want " << c.want;
}

TEST(Fmath, OddAndEvenExactly) {
  // Over every 65537th finite positive float and doubles of every size.
  for (uint64_t b = 0; b < 0x7f800000u; b += 65537) {
    const float x = same_size_as<float>(static_cast<uint32_t>(b));
    EXPECT_TRUE(same_bits(fm_sin(-x), -fm_sin(x))) << x;
    EXPECT_TRUE(same_bits(fm_cos(-x), fm_cos(x))) << x;
    EXPECT_TRUE(same_bits(fm_tan(-x), -fm_tan(x))) << x;
    EXPECT_TRUE(same_bits(fm_atan2(-x, 3.0f), -fm_atan2(x, 3.0f))) << x;
    EXPECT_TRUE(same_bits(fm_atan2(x, -3.0f), -fm_atan2(-x, -3.0f))) << x;
  }
  for (int e = -1070; e <= 1023; e += 7) {
    const double x = std::ldexp(1.2345678901234567, e);
    EXPECT_TRUE(same_bits(fm_sin(-x), -fm_sin(x))) << x;
    EXPECT_TRUE(same_bits(fm_cos(-x), fm_cos(x))) << x;
    EXPECT_TRUE(same_bits(fm_tan(-x), -fm_tan(x))) << x;
    EXPECT_TRUE(same_bits(fm_atan2(-x, 0.7), -fm_atan2(x, 0.7))) << x;
  }
}

// ---- against the C library -------------------------------------------------
// glibc's sin, cos, tan and atan2 in double are within about half an ulp of
// the true value, and its long double ones (64 bits of mantissa on x86)
// serve as the true value for ours. Other C libraries are not the yardstick:
// the point of these functions is that they differ.

#if defined(__GLIBC__)
constexpr bool kGlibc = true;
#else
constexpr bool kGlibc = false;
#endif

struct Function {
  const char* name;
  double (*ours)(double);
  float (*ours_f)(float);
  double (*libm)(double);
  long double (*libm_l)(long double);
};
const Function kFunctions[] = {
    {"sin", fm_sin, fm_sin, ::sin, ::sinl},
    {"cos", fm_cos, fm_cos, ::cos, ::cosl},
    {"tan", fm_tan, fm_tan, ::tan, ::tanl},
};

// Within one ulp of the long double value, when long double is wider.
void expect_within_an_ulp_of_true(double got, long double truth, const char* name, double x) {
  if (LDBL_MANT_DIG < 64) return;
  const double nearest = static_cast<double>(truth);
  const long double ulp = static_cast<long double>(std::nextafter(std::fabs(nearest), kInf)) - std::fabs(nearest);
  EXPECT_LE(std::fabs(static_cast<long double>(got) - truth), ulp)
      << name << "(" << std::hexfloat << x << ") = " << got;
}

// Every 263rd float from 0 to 2048 (over four million: every angle the
// textures and the surface use and far beyond), each one its own float
// result within an ulp of glibc's double result rounded to float.
TEST(FmathAgainstTheCLibrary, FloatsWithinAnUlpOverADenseSweep) {
  if (!kGlibc) GTEST_SKIP() << "the C library is not glibc";
  for (const Function& f : kFunctions) {
    int64_t differing = 0, checked = 0;
    for (uint32_t b = 0; b < 0x45000000u; b += 263, ++checked) {
      const float x = same_size_as<float>(b);
      const float want = static_cast<float>(f.libm(x));
      const int64_t d = ulps(f.ours_f(x), want);
      if (d > 1) ADD_FAILURE() << f.name << "(" << std::hexfloat << x << ") = " << f.ours_f(x) << ", want " << want;
      differing += d != 0;
    }
    // Both are the float nearest the true value but for rare arguments
    // (ours about one in 20,000, where the float kernels' error of under
    // 0.001 ulp tips a rounding).
    EXPECT_LT(differing * 5000, checked) << f.name << ": " << differing << " of " << checked << " differ";
  }
}

TEST(FmathAgainstTheCLibrary, DoublesWithinAnUlpAtEveryMagnitude) {
  if (!kGlibc) GTEST_SKIP() << "the C library is not glibc";
  uint64_t s = 12345;
  auto next_unit = [&s] {  // 0..1 from a fixed sequence
    s = s * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(s >> 11) * 0x1p-53;
  };
  for (const Function& f : kFunctions) {
    for (double range : {1.0, 10.0, 1000.0, 1.6e6, 1e7, 1e15, 1e300}) {
      for (int i = 0; i < 20000; ++i) {
        const double x = (2 * next_unit() - 1) * range;
        const double got = f.ours(x);
        EXPECT_LE(ulps(got, f.libm(x)), 1) << f.name << "(" << std::hexfloat << x << ")";
        expect_within_an_ulp_of_true(got, f.libm_l(x), f.name, x);
      }
    }
    // The doubles nearest n pi/2, where the reduction cancels the most.
    for (int n = 1; n < 200000; n += 7) {
      const double x = n * (kPi / 2);
      expect_within_an_ulp_of_true(f.ours(x), f.libm_l(x), f.name, x);
    }
  }
}

TEST(FmathAgainstTheCLibrary, Atan2WithinAnUlpInEveryQuadrant) {
  if (!kGlibc) GTEST_SKIP() << "the C library is not glibc";
  uint64_t s = 777;
  auto next_unit = [&s] {
    s = s * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(s >> 11) * 0x1p-53;
  };
  for (double scale : {1e-5, 1.0, 1e5}) {
    for (int i = 0; i < 50000; ++i) {
      const double y = (2 * next_unit() - 1) * 10 * scale, x = (2 * next_unit() - 1) * 10;
      const double got = fm_atan2(y, x);
      EXPECT_LE(ulps(got, ::atan2(y, x)), 1) << std::hexfloat << "atan2(" << y << ", " << x << ")";
      expect_within_an_ulp_of_true(got, ::atan2l(y, x), "atan2", y / x);
      const float yf = static_cast<float>(y), xf = static_cast<float>(x);
      EXPECT_LE(ulps(fm_atan2(yf, xf), static_cast<float>(::atan2(double{yf}, double{xf}))), 1)
          << std::hexfloat << "atan2f(" << yf << ", " << xf << ")";
    }
  }
}

}  // namespace
