#include "textures/texture_generators.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/fmath.h"
#include "runtime/random.h"

namespace {

inline TexturePixel grey(int v) {
  auto b = static_cast<uint8_t>(v);
  return {b, b, b, 0};
}

// ---- plasma_fractal -------------------------------------------------------

// Pixel coordinates wrap at 256, so the far edge of a square addresses
// column or row 0 and the plasma tiles.
inline unsigned char* plasma_texel(TextureSlot* slot, int x, int y) { return texel(slot, x & 255, y & 255); }

// One midpoint: a random offset around the average of its two or four
// corners. The number is drawn whether or not the point is already set, and
// the first value written to a pixel stays (R = 0 marks "not yet set").
void plasma_point(TextureSlot* slot, int x, int y, int average, int amp, int half) {
  int v = rand_next() % amp + average - half;
  v = v < 1 ? 1 : v > 255 ? 255 : v;
  unsigned char* p = plasma_texel(slot, x, y);
  if (p[0] == 0) p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
}

void plasma_subdivide(TextureSlot* slot, int x0, int y0, int x1, int y1, int amp) {
  if (amp == 0) amp = 1;
  const int c00 = plasma_texel(slot, x0, y0)[0];
  const int c10 = plasma_texel(slot, x1, y0)[0];
  const int c01 = plasma_texel(slot, x0, y1)[0];
  const int c11 = plasma_texel(slot, x1, y1)[0];
  const int xm = x0 + (x1 - x0) / 2;
  const int ym = y0 + (y1 - y0) / 2;
  const int half = amp / 2;
  plasma_point(slot, xm, y0, (c00 + c10) / 2, amp, half);  // top edge
  plasma_point(slot, xm, y1, (c01 + c11) / 2, amp, half);  // bottom edge
  plasma_point(slot, x0, ym, (c00 + c01) / 2, amp, half);  // left edge
  plasma_point(slot, x1, ym, (c10 + c11) / 2, amp, half);  // right edge
  plasma_point(slot, xm, ym, (c00 + c10 + c01 + c11) / 4, amp, half);  // centre
  if (x1 - x0 <= 2) return;
  plasma_subdivide(slot, x0, y0, xm, ym, half);  // top left
  plasma_subdivide(slot, xm, y0, x1, ym, half);  // top right
  plasma_subdivide(slot, x0, ym, xm, y1, half);  // bottom left
  plasma_subdivide(slot, xm, ym, x1, y1, half);  // bottom right
}

// ---- cells ----------------------------------------------------------------

struct CellPoint {
  int32_t x, y;
};

// Distance along one axis on a torus of period 255 (not 256), as the
// pattern has always been drawn.
inline int cell_axis_distance(int a, int b) {
  int d = std::abs(a - b);
  return d > 128 ? 255 - d : d;
}

}  // namespace

TexturePixel cosine_interp(TexturePixel a, TexturePixel b, float t) {
  const float k = (1.0f - fm_cos(t * kTexPi)) * 0.5f;
  return grey(clamp_float_byte((1.0f - k) * a.r + k * b.r));
}

void clear(const TextureInstruction* ins) { std::memset(texture_slot(ins->d)->rgba, 0, kTextureBytes); }

void sine_plasma(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  const float kx = ins->p0 * kTexTwoPi * kTexOneOver256;
  const float ky = ins->p1 * kTexTwoPi * kTexOneOver256;
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      const int v = clamp_byte(static_cast<int>((fm_cos(x * kx) + fm_sin(y * ky)) * 63.5f + 127.0f));
      unsigned char* p = texel(slot, x, y);
      p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
    }
}

void value_noise(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  const int step = 128 >> (ins->p0 & 3);  // 2, 4, 8 or 16 cells per side
  rand_seed(ins->p1 * 256u + ins->p2);
  // The lattice values go into the slot itself, three draws per point (only
  // R is used; G and B still take their numbers).
  for (int ly = 0; ly < kTextureSide; ly += step)
    for (int lx = 0; lx < kTextureSide; lx += step) {
      unsigned char* p = texel(slot, lx, ly);
      p[0] = static_cast<unsigned char>(rand_next() % 255);
      p[1] = static_cast<unsigned char>(rand_next() % 255);
      p[2] = static_cast<unsigned char>(rand_next() % 255);
    }
  // Filling a cell overwrites its own lattice point with the same R, so the
  // corners read by later cells keep their values.
  for (int cy = 0; cy < kTextureSide; cy += step)
    for (int cx = 0; cx < kTextureSide; cx += step) {
      const int nx = (cx + step) & 255, ny = (cy + step) & 255;
      const TexturePixel c00 = pixel_at(slot, cx, cy), c10 = pixel_at(slot, nx, cy);
      const TexturePixel c01 = pixel_at(slot, cx, ny), c11 = pixel_at(slot, nx, ny);
      for (int i = 0; i < step; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(step);
        const TexturePixel left = cosine_interp(c00, c01, t);
        const TexturePixel right = cosine_interp(c10, c11, t);
        for (int j = 0; j < step; ++j)
          put_pixel(slot, cx + j, cy + i,
                    cosine_interp(left, right, static_cast<float>(j) / static_cast<float>(step)));
      }
    }
}

void radial_wave(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  const float gain_r = ins->p0 * kTexOneOver128, gain_g = ins->p1 * kTexOneOver128, gain_b = ins->p2 * kTexOneOver128;
  for (int y = 0; y < kTextureSide; ++y) {
    const float v = -1.0f + y * kTexOneOver128;
    for (int x = 0; x < kTextureSide; ++x) {
      const float u = -1.0f + x * kTexOneOver128;
      const float h = 1.0f - fm_sin(std::sqrt(u * u + v * v));
      unsigned char* p = texel(slot, x, y);
      p[0] = static_cast<unsigned char>(clamp_byte(static_cast<int>(h * gain_r * 255.0f)));
      p[1] = static_cast<unsigned char>(clamp_byte(static_cast<int>(h * gain_g * 255.0f)));
      p[2] = static_cast<unsigned char>(clamp_byte(static_cast<int>(h * gain_b * 255.0f)));
    }
  }
}

void checker(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  const int w = ins->p0 ? kTextureSide / ins->p0 : kTextureSide;
  const int h = ins->p1 ? kTextureSide / ins->p1 : kTextureSide;
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) put_pixel(slot, x, y, grey((((x / w) ^ (y / h)) & 1) ? 255 : 0));
}

void plasma_fractal(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  rand_seed(0);
  for (int i = 0; i < kTextureBytes; i += 4) slot->rgba[i] = 0;
  slot->rgba[0] = static_cast<unsigned char>(rand_next() % 256);
  plasma_subdivide(slot, 0, 0, kTextureSide, kTextureSide, ins->p0 * 256 + ins->p1);
}

void cells(const TextureInstruction* ins) {
  TextureSlot* slot = texture_slot(ins->d);
  const int count = ins->p0;
  const float gain = ins->p1 * kTexOneOver64 + 1.0f;
  rand_seed(ins->p2);
  CellPoint points[255];  // P0 is a byte, so a fixed table holds every point
  for (int k = 0; k < count; ++k) {
    points[k].x = rand_next() % 256;
    points[k].y = rand_next() % 256;
  }
  // gmax is the largest distance between any pixel and any point, not the
  // largest of the per-pixel minima; the gain makes up for the range left.
  // The square root is monotonic, so the nearest and farthest points are
  // found on the squared distances (exact integers) and only the two winners
  // are rooted: the same floats as rooting every distance.
  int far_squared = -1;
  float gmin = 255.0f;
  for (int y = 0; y < kTextureSide; ++y) {
    int dy_squared[255];
    for (int k = 0; k < count; ++k) {
      const int dy = cell_axis_distance(points[k].y, y);
      dy_squared[k] = dy * dy;
    }
    for (int x = 0; x < kTextureSide; ++x) {
      int near_squared = -1;
      for (int k = 0; k < count; ++k) {
        const int dx = cell_axis_distance(points[k].x, x);
        const int squared = dx * dx + dy_squared[k];
        if (near_squared < 0 || squared < near_squared) near_squared = squared;
        if (squared > far_squared) far_squared = squared;
      }
      const float d = near_squared < 0 ? 255.0f : std::sqrt(static_cast<float>(near_squared));
      if (d < gmin) gmin = d;
      texel(slot, x, y)[0] = static_cast<unsigned char>(clamp_float_byte(d));
    }
  }
  const float gmax = far_squared < 0 ? 0.0f : std::sqrt(static_cast<float>(far_squared));
  // Without points gmax stays 0 and the quotient is NaN, which gives 0.
  for (int i = 0; i < kTextureBytes; i += 4) {
    unsigned char* p = slot->rgba + i;
    const int v = clamp_float_byte((p[0] - gmin) * gain * 255.0f / gmax);
    p[0] = p[1] = p[2] = static_cast<unsigned char>(v);
  }
}
