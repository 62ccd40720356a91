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
// classic minimax kernels, evaluated in double). A float overload works in
// double too and rounds once to float: within 0.501 ulp, the float nearest
// the true value for all but about one argument in 20,000 (sin and cos
// below 2^20 pi/2 take a one-step reduction and shorter float kernels;
// tan and atan2 are the double result rounded).
// Special values behave as the C library's: sin, tan and atan2
// keep the sign of a zero, an infinite or NaN argument gives NaN (atan2
// follows the C library's table of infinities and zeros).
#pragma once

// Each result depends on the arguments alone (gnu::const), so the compiler
// may compute a repeated call once, as it does for the C library's.
[[gnu::const]] double fm_sin(double x);
[[gnu::const]] double fm_cos(double x);
[[gnu::const]] double fm_tan(double x);
[[gnu::const]] double fm_atan2(double y, double x);  // the angle of (x, y) in -pi..pi

[[gnu::const]] float fm_sin(float x);
[[gnu::const]] float fm_cos(float x);
[[gnu::const]] float fm_tan(float x);
[[gnu::const]] float fm_atan2(float y, float x);
