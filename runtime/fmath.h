// Sine, cosine, tangent and arctangent of the show's own.
//
// C libraries round these differently from one another (Linux, Windows and
// the browser each bring their own), and a last bit that differs can move a
// texel or a vertex. Every picture-deciding call goes through these instead,
// so every build computes the same bits from the same argument: the code
// uses only +, -, *, / and comparisons, each rounded once (the build turns
// off fused multiply-add contraction and has no extended precision).
//
// Double results are within one ulp of the true value (the reduction by
// pi/2 is exact enough for every finite argument; the polynomials are the
// classic minimax kernels, evaluated in double). A float overload is the
// double result rounded once to float: the correctly rounded float but for
// arguments whose true value lies within about 2^-28 ulp of a rounding
// midpoint. Special values behave as the C library's: sin, tan and atan2
// keep the sign of a zero, an infinite or NaN argument gives NaN (atan2
// follows the C library's table of infinities and zeros).
#pragma once

double fm_sin(double x);
double fm_cos(double x);
double fm_tan(double x);
double fm_atan2(double y, double x);  // the angle of (x, y) in -pi..pi

inline float fm_sin(float x) { return static_cast<float>(fm_sin(static_cast<double>(x))); }
inline float fm_cos(float x) { return static_cast<float>(fm_cos(static_cast<double>(x))); }
inline float fm_tan(float x) { return static_cast<float>(fm_tan(static_cast<double>(x))); }
inline float fm_atan2(float y, float x) {
  return static_cast<float>(fm_atan2(static_cast<double>(y), static_cast<double>(x)));
}
