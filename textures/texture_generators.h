// Generator operators: fill slot D from the instruction's parameters alone.
//
// Each is a TextureOperator (opcode in brackets) and expects its slot number
// to be valid (0..4); the interpreter checks that before calling. All make
// grey images (R = G = B) except radial_wave. The three that draw random
// numbers (value_noise, plasma_fractal, cells) reseed the show's random
// sequence first, so they make the same image whatever ran before; the order
// in which they draw decides which number lands where and is kept exactly.
#pragma once
#include "textures/texture_slots.h"

// [0] All four bytes of every pixel become 0.
void clear(const TextureInstruction* ins);

// [1] Grey sine plasma: v = trunc((cos(x * kx) + sin(y * ky)) * 63.5 + 127),
// kx = P0 * 6.283 / 256, ky likewise with P1 (periods across the slot);
// values 0..254, A unchanged.
void sine_plasma(const TextureInstruction* ins);

// [2] Tiling value noise: a lattice of 2, 4, 8 or 16 cells per side
// (P0 & 3 = 0..3; the other bits of P0 are ignored) seeded with P1 * 256 + P2,
// lattice values 0..254, cosine-interpolated across each cell; A = 0.
void value_noise(const TextureInstruction* ins);

// [3] Radial wave around pixel (128, 128): h = 1 - sin(distance), with the
// slot spanning -1 .. 0.9921875 on both axes; R = trunc(h * P0/128 * 255)
// clamped, G with P1, B with P2; A unchanged.
void radial_wave(const TextureInstruction* ins);

// [4] Black and white checker of P0 columns and P1 rows (0 counts as 1);
// cells are 256 / count pixels wide (integer division, so a count that does
// not divide 256 leaves a narrower last cell); the cell at (0, 0) is black;
// A = 0.
void checker(const TextureInstruction* ins);

// [16] Midpoint-subdivision plasma seeded with 0, starting amplitude
// P0 * 256 + P1. Every pixel but (0, 0) ends with R = G = B in 1..255;
// pixel (0, 0) gets only its R. A unchanged.
void plasma_fractal(const TextureInstruction* ins);

// [18] Distance to the nearest of P0 random points (seed P2), distances
// wrapping with period 255, stretched by (P1 / 64 + 1) * 255 / the largest
// point distance met. No points gives a black slot. A unchanged.
void cells(const TextureInstruction* ins);

// Cosine interpolation between the R bytes of a and b for t in [0, 1):
// k = (1 - cos(t * 3.1415)) / 2, v = trunc((1 - k) * a.r + k * b.r);
// returns the grey pixel (v, v, v, 0). t = 0 gives a.r exactly.
TexturePixel cosine_interp(TexturePixel a, TexturePixel b, float t);
