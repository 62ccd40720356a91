// Filter and combine operators: compute slot D from source slots A and B.
//
// Each is a TextureOperator (opcode in brackets) and expects its slot numbers
// to be valid (0..4); the interpreter checks that before calling. They treat
// R, G and B alike; those that store whole pixels (sine_warp, displace, mix,
// blend) set A to 0, the others leave the destination's A as it was. Gains
// written "/128" are the parameter byte times 0.0078125, so 128 keeps the
// value. Operators that read only the pixel they write work with D equal to a
// source; the resampling ones (sine_warp, displace, shift, blur) then read
// pixels they have already rewritten, as their loop order dictates.
#pragma once
#include "textures/texture_slots.h"

// [5] Sine warp: D(x, y) = A sampled at (x + sin(y * 6.283 / 256) * (P0 - 128),
// y + sin(x * 6.283 / 256) * (P1 - 128)), wrapped with period 255. 128 = none.
void sine_warp(const TextureInstruction* ins);

// [6] Displacement: D(x, y) = A sampled at (x, y) moved by m * (P0 - 128) / 256
// and m * (P1 - 128) / 256, m the brightest of R, G, B of slot B at (x, y).
void displace(const TextureInstruction* ins);

// [7] Product scaled by 1/127 (not 1/255): trunc(a * b * 0.007874016), so
// 128 x 128 gives 129 and bright products saturate.
void multiply(const TextureInstruction* ins);

// [8] Negative: 255 - a.
void invert(const TextureInstruction* ins);

// [9] YUV (BT.601 luma weights) with Y, U, V scaled by P0, P1, P2 /128.
void yuv_adjust(const TextureInstruction* ins);

// [10] Cross-fade: mix_pixel(A, B, P0 * 0.003921569).
void mix(const TextureInstruction* ins);

// [11] Cubic tone curve through a 256-entry table: with t = input / 255 and
// u = 1 - t, y = P0 u^3 + 3 P1 t u^6 + 3 P2 u t^2 + P3 t^3 (the u^6 is the
// curve's own shape: P1 acts only on dark inputs).
void tone_curve(const TextureInstruction* ins);

// [12] HSV with hue, saturation and value each scaled (not rotated) by
// P0, P1, P2 /128.
void hsv_adjust(const TextureInstruction* ins);

// [14] Separable box blur of size P0, horizontal into slot 4 (its R, G, B
// are overwritten) then vertical into D. The window at p covers
// p - n/2 .. p + n/2 - 1 with period-255 wrapping, and the divisor is n + 1:
// each pass darkens by n / (n + 1). Sizes 0 and 1 give black.
void blur(const TextureInstruction* ins);

// [15] Scroll: D(x, y) = A((x + P0) mod 256, (y + P1) mod 256).
void shift(const TextureInstruction* ins);

// [17] Blend of A and B by mode P0 (see blend_channel), faded in over A by
// P1 * 0.003921569 (255 gives the blend itself, 0 gives A).
void blend(const TextureInstruction* ins);

// [19] R, G, B scaled by P0, P1, P2 /128.
void scale_channels(const TextureInstruction* ins);

// ---- helpers shared by the operators above ----

// Float coordinate into 0..255 with period 255 (not 256): subtract 255 while
// above 255, then add 255 while below 0. 255 itself stays 255.
float wrap255(float f);

// Integer index into 0..255 with period 255: j for 0..255, ((j - 1) mod 255) + 1
// above (256 gives 1), j mod 255 (non-negative) below 0 (-1 gives 254).
int wrap255_index(int j);

// Bilinear sample of R, G, B at (u, v), 0 <= u, v <= 255; the right and
// lower neighbours wrap at 256. The result has A = 0.
TexturePixel sample_bilinear(const TextureSlot* slot, float u, float v);

// (1 - t) * a + t * b per channel, truncated; 1 - t is a float. A = 0.
TexturePixel mix_pixel(TexturePixel a, TexturePixel b, float t);

// The blend modes of two channel values 0..255:
//   0 add         a + b
//   1 subtract    a - b
//   2 multiply    (a * b) >> 8
//   3 overlay     a < 128 ? (a * b) >> 7 : 255 - (((255 - a) * (255 - b)) >> 7)
//   4+ hard light as overlay, but the test is on b (b < 128)
// each clamped to 0..255.
int blend_channel(int mode, int a, int b);

struct Hsv {
  float h, s, v;  // h in degrees 0..360 (0 for greys), s 0..1, v as the channels
};
struct Rgb {
  float r, g, b;
};

// Hue, saturation, value of float channels 0..255.
Hsv rgb_to_hsv(Rgb c);

// Back to channels (unclamped). Hues above 360 are not wrapped: they use the
// last sector with the fractional part of h / 60.
Rgb hsv_to_rgb(Hsv c);
