// The show's own sine, cosine, tangent and arctangent against the C
// library's, per call, on the arguments the pictures use (angles up to a
// few turns) and on large ones (the long reduction). The C library's float
// sine and cosine work in float-sized steps; ours carry double kernels to
// give the nearest float, and cost more.
#include <benchmark/benchmark.h>

#include <cmath>

#include "runtime/fmath.h"

namespace {

constexpr int kArguments = 4096;

template <typename T>
struct Arguments {
  T x[kArguments], y[kArguments];
  explicit Arguments(double range) {
    unsigned s = 1;
    auto next = [&s, range] {  // -range .. range from a fixed sequence
      s = s * 214013u + 2531011u;
      return static_cast<T>((static_cast<double>(s >> 8) / 8388608.0 - 1.0) * range);
    };
    for (int i = 0; i < kArguments; ++i) x[i] = next(), y[i] = next();
  }
};

template <typename T, T (*F)(T)>
void one_argument(benchmark::State& state) {
  static const Arguments<T> small(20.0), large(1e9);
  const Arguments<T>& a = state.range(0) ? large : small;
  for (auto _ : state)
    for (int i = 0; i < kArguments; ++i) benchmark::DoNotOptimize(F(a.x[i]));
  state.SetItemsProcessed(state.iterations() * kArguments);
}

template <typename T, T (*F)(T, T)>
void two_arguments(benchmark::State& state) {
  static const Arguments<T> a(20.0);
  for (auto _ : state)
    for (int i = 0; i < kArguments; ++i) benchmark::DoNotOptimize(F(a.y[i], a.x[i]));
  state.SetItemsProcessed(state.iterations() * kArguments);
}

float libm_sinf(float x) { return std::sin(x); }
float libm_cosf(float x) { return std::cos(x); }
float libm_tanf(float x) { return std::tan(x); }
float libm_atan2f(float y, float x) { return std::atan2(y, x); }
double libm_sin(double x) { return std::sin(x); }
double libm_cos(double x) { return std::cos(x); }
double libm_tan(double x) { return std::tan(x); }
double libm_atan2(double y, double x) { return std::atan2(y, x); }
float own_sinf(float x) { return fm_sin(x); }
float own_cosf(float x) { return fm_cos(x); }
float own_tanf(float x) { return fm_tan(x); }
float own_atan2f(float y, float x) { return fm_atan2(y, x); }
double own_sin(double x) { return fm_sin(x); }
double own_cos(double x) { return fm_cos(x); }
double own_tan(double x) { return fm_tan(x); }
double own_atan2(double y, double x) { return fm_atan2(y, x); }

// Argument 0: |x| < 20; 1: |x| < 1e9.
BENCHMARK(one_argument<float, own_sinf>)->Name("sin_float/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<float, libm_sinf>)->Name("sin_float/libm")->Arg(0)->Arg(1);
BENCHMARK(one_argument<float, own_cosf>)->Name("cos_float/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<float, libm_cosf>)->Name("cos_float/libm")->Arg(0)->Arg(1);
BENCHMARK(one_argument<float, own_tanf>)->Name("tan_float/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<float, libm_tanf>)->Name("tan_float/libm")->Arg(0)->Arg(1);
BENCHMARK(two_arguments<float, own_atan2f>)->Name("atan2_float/own");
BENCHMARK(two_arguments<float, libm_atan2f>)->Name("atan2_float/libm");
BENCHMARK(one_argument<double, own_sin>)->Name("sin_double/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<double, libm_sin>)->Name("sin_double/libm")->Arg(0)->Arg(1);
BENCHMARK(one_argument<double, own_cos>)->Name("cos_double/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<double, libm_cos>)->Name("cos_double/libm")->Arg(0)->Arg(1);
BENCHMARK(one_argument<double, own_tan>)->Name("tan_double/own")->Arg(0)->Arg(1);
BENCHMARK(one_argument<double, libm_tan>)->Name("tan_double/libm")->Arg(0)->Arg(1);
BENCHMARK(two_arguments<double, own_atan2>)->Name("atan2_double/own");
BENCHMARK(two_arguments<double, libm_atan2>)->Name("atan2_double/libm");

}  // namespace
