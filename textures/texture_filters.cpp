/*
 * Computes one texture slot from one or two others, pixel by pixel, with slot numbers and
 * parameters taken from the instruction. The colour operators mostly hand a small function to
 * map_rgb, which keeps D's alpha, or to map_pair, which stores whole pixels. The geometric ones
 * walk D and fetch from A at moved or averaged places. sine_warp and displace pass their
 * coordinates through wrap255 to sample_bilinear, and blur uses wrap255_index, so these repeat
 * after 255 pixels, while shift repeats after 256. Apart from the slots, only the table in blend
 * is static, and each call refills it before use.
 */
#include "textures/texture_filters.h"

#include "runtime/fmath.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the low 8 bits without clamping, so 256 would become 0. Callers clamp first unless the
// value already lies in 0..255.
inline uint8_t byte_of(int v) { return static_cast<uint8_t>(v); }

// One channel of mix_pixel: (1 - t) * a + t * b, with 1 - t a float.
inline uint8_t mix_channel(int a, int b, float t) {
  // With t = 0.25, a = 100 and b = 200 this gives 0.75 * 100 + 0.25 * 200 = 125.
  const float s = 1.0f - t;
  return byte_of(clamp_float_byte(s * a + t * b));
}

// Applies `rgb` to every pixel of slot A in row order, writing R, G, B of the
// same pixel of D and keeping D's A. The source pixel is read before its
// destination is written, so D may be A.
template <class Fn>
void map_rgb(const TextureInstruction* ins, Fn rgb) {
  const TextureSlot* src = texture_slot(ins->a);
  TextureSlot* dst = texture_slot(ins->d);
  for (int i = 0; i < kTextureBytes; i += 4) {
    const unsigned char* s = src->rgba + i;
    const TexturePixel in{s[0], s[1], s[2], s[3]};
    const TexturePixel out = rgb(in);
    unsigned char* d = dst->rgba + i;
    // out.a is not stored, so the 0 that the colour functions return as alpha has no effect here.
    d[0] = out.r;
    d[1] = out.g;
    d[2] = out.b;
  }
}

// Stores pixel(a, b) of slots A and B as the whole pixel of D, in row order.
template <class Fn>
void map_pair(const TextureInstruction* ins, Fn pixel) {
  const TextureSlot* sa = texture_slot(ins->a);
  const TextureSlot* sb = texture_slot(ins->b);
  TextureSlot* dst = texture_slot(ins->d);
  // Both source pixels are read before D's pixel at the same place is written, so D may be A or B.
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) put_pixel(dst, x, y, pixel(pixel_at(sa, x, y), pixel_at(sb, x, y)));
}

// One line of the box blur: `stride` bytes between neighbours. The running
// sum is written before it moves on, so position p averages p - half ..
// p + half - 1, wrapped with period 255.
void blur_line(const unsigned char* in, unsigned char* out, int stride, int half, float weight) {
  // Integer sums add and remove exactly the same bytes, so no rounding error builds up along the
  // line.
  int sum[3] = {0, 0, 0};
  // Fills the window for x = 0. With half = 2 it takes j = -2, -1, 0, 1, which are positions 253,
  // 254, 0 and 1. With half = 0 it takes nothing and the sum stays 0.
  for (int j = -half; j < half; ++j) {
    const unsigned char* p = in + wrap255_index(j) * stride;
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
  }
  for (int x = 0; x < kTextureSide; ++x) {
    unsigned char* q = out + x * stride;
    for (int c = 0; c < 3; ++c) q[c] = byte_of(clamp_float_byte(sum[c] * weight));
    // Slides the window from x to x + 1. The leaving index goes through the same wrap as when it
    // was added, so the subtraction matches. `in` and `out` must be different lines, or the
    // leaving bytes could already be blurred.
    const unsigned char* enter = in + wrap255_index(x + half) * stride;
    const unsigned char* leave = in + wrap255_index(x - half) * stride;
    for (int c = 0; c < 3; ++c) sum[c] += enter[c] - leave[c];
  }
}

}  // namespace

// ---- helpers --------------------------------------------------------------

float wrap255(float f) {
  while (f > 255.0f) f -= 255.0f;
  while (f < 0.0f) f += 255.0f;
  // Examples: 256 gives 1, -0.5 gives 254.5, and 510 stops at 255.
  return f;
}

// C++ remainders take the sign of the dividend, so negative j needs the added 255, and the second
// % turns exact multiples into 0: -255 gives 0 + 255, then 0. Above the range, 510 gives 255 and
// 511 gives 1.
int wrap255_index(int j) {
  if (j > 255) return (j - 1) % 255 + 1;
  if (j < 0) return (j % 255 + 255) % 255;
  return j;
}

TexturePixel sample_bilinear(const TextureSlot* slot, float u, float v) {
  // The masks change nothing for 0 <= u, v <= 255; they keep a stray
  // coordinate inside the slot.
  const int x0 = static_cast<int>(std::floor(u)), y0 = static_cast<int>(std::floor(v));
  // For u = 255, x0 is 255 and fx is 0, so the neighbour that wraps to column 0 carries no weight.
  // For u = 254.5, columns 254 and 255 count half each.
  const float fx = u - x0, fy = v - y0;
  const unsigned char* p00 = texel(slot, x0 & 255, y0 & 255);
  const unsigned char* p10 = texel(slot, (x0 + 1) & 255, y0 & 255);
  const unsigned char* p01 = texel(slot, x0 & 255, (y0 + 1) & 255);
  const unsigned char* p11 = texel(slot, (x0 + 1) & 255, (y0 + 1) & 255);
  uint8_t out[3];
  for (int c = 0; c < 3; ++c)
    out[c] = byte_of(clamp_float_byte((1.0f - fy) * ((1.0f - fx) * p00[c] + fx * p10[c]) +
                                      fy * ((1.0f - fx) * p01[c] + fx * p11[c])));
  return {out[0], out[1], out[2], 0};
}

TexturePixel mix_pixel(TexturePixel a, TexturePixel b, float t) {
  return {mix_channel(a.r, b.r, t), mix_channel(a.g, b.g, t), mix_channel(a.b, b.b, t), 0};
}

// Only modes 0 and 1 can leave 0..255 before the clamp. The shift by 8 divides by 256, so in mode
// 2 255 with 255 gives 254. In mode 3 with b = 128, a = 127 gives 127 and a = 128 gives 255 - 126
// = 129.
int blend_channel(int mode, int a, int b) {
  switch (mode) {
    case 0: return clamp_byte(a + b);
    case 1: return clamp_byte(a - b);
    case 2: return clamp_byte((a * b) >> 8);
    case 3: return a < 128 ? clamp_byte((a * b) >> 7) : clamp_byte(255 - (((255 - a) * (255 - b)) >> 7));
    default: return b < 128 ? clamp_byte((a * b) >> 7) : clamp_byte(255 - (((255 - a) * (255 - b)) >> 7));
  }
}

Hsv rgb_to_hsv(Rgb c) {
  const float max = std::max(c.r, std::max(c.g, c.b));
  const float min = std::min(c.r, std::min(c.g, c.b));
  const float delta = max - min;
  // Black has max = 0; the test avoids dividing by it.
  Hsv out{0.0f, max == 0.0f ? 0.0f : delta / max, max};
  if (delta == 0.0f) return out;  // grey: no hue, and none is needed since s = 0
  if (c.r == max)
    out.h = (c.g - c.b) * 60.0f / delta;
  else if (c.g == max)
    out.h = (c.b - c.r) * 60.0f / delta + 120.0f;
  else
    out.h = (c.r - c.g) * 60.0f / delta + 240.0f;
  // Only the red branch can go negative: (255, 0, 128) gives about -30, stored as about 330.
  if (out.h < 0.0f) out.h += 360.0f;
  return out;
}

Rgb hsv_to_rgb(Hsv c) {
  if (c.s == 0.0f) return {c.v, c.v, c.v};
  // 360 is the same hue as 0 and must start sector 0; divided by 60 it would fall into the default
  // case.
  const float h = c.h == 360.0f ? 0.0f : c.h * kTexOneOver60;
  const int sector = static_cast<int>(h);
  // f is the position inside the sector: q falls from v to p as f goes from 0 to 1, while t rises
  // from p to v.
  const float f = h - sector;
  const float p = c.v * (1.0f - c.s);
  const float q = c.v * (1.0f - c.s * f);
  const float t = c.v * (1.0f - c.s * (1.0f - f));
  switch (sector) {
    case 0: return {c.v, t, p};
    case 1: return {q, c.v, p};
    case 2: return {p, c.v, t};
    case 3: return {p, q, c.v};
    case 4: return {t, p, c.v};
    default: return {c.v, p, q};  // 5, and the unwrapped hues beyond 360
  }
}

// ---- geometric operators --------------------------------------------------

void sine_warp(const TextureInstruction* ins) {
  // Rows slide sideways by the sine of y, columns up or down by the sine of x. With P0 = 138, row
  // 64 reads about 10 pixels to the right and row 192 about 10 to the left.
  const TextureSlot* src = texture_slot(ins->a);
  TextureSlot* dst = texture_slot(ins->d);
  const float ax = static_cast<float>(ins->p0 - 128), ay = static_cast<float>(ins->p1 - 128);
  float wave[kTextureSide];  // one sine period over the slot, by row or column
  for (int i = 0; i < kTextureSide; ++i) wave[i] = fm_sin(i * kTexTwoPi * kTexOneOver256);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      const float u = x + wave[y] * ax;
      const float v = y + wave[x] * ay;
      put_pixel(dst, x, y, sample_bilinear(src, wrap255(u), wrap255(v)));
    }
}

void displace(const TextureInstruction* ins) {
  const TextureSlot* src = texture_slot(ins->a);
  const TextureSlot* map = texture_slot(ins->b);
  TextureSlot* dst = texture_slot(ins->d);
  const int sx = ins->p0 - 128, sy = ins->p1 - 128;
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      const unsigned char* mp = texel(map, x, y);
      // A black map pixel leaves the sample in place. With P0 = 192 (sx = 64), a map value of 255
      // moves it by 255 * 64 / 256 = 63.75 pixels.
      const int m = std::max<int>(mp[0], std::max(mp[1], mp[2]));
      const float u = x + (m * sx) * kTexOneOver256;
      const float v = y + (m * sy) * kTexOneOver256;
      put_pixel(dst, x, y, sample_bilinear(src, wrap255(u), wrap255(v)));
    }
}

void shift(const TextureInstruction* ins) {
  const TextureSlot* src = texture_slot(ins->a);
  TextureSlot* dst = texture_slot(ins->d);
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) {
      // P0 = 10 makes column 0 show A's column 10, so the picture moves towards lower x.
      const unsigned char* s = texel(src, (x + ins->p0) & 255, (y + ins->p1) & 255);
      unsigned char* d = texel(dst, x, y);
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
}

void blur(const TextureInstruction* ins) {
  const TextureSlot* src = texture_slot(ins->a);
  TextureSlot* scratch = texture_slot(kBlurScratchSlot);
  TextureSlot* dst = texture_slot(ins->d);
  // An odd size uses one sample fewer: P0 = 5 sums 4 samples and divides by 6, so an even 100
  // becomes 66 after one pass. P0 = 4 divides the same 4 by 5.
  const int half = ins->p0 / 2;
  const float weight = 1.0f / static_cast<float>(ins->p0 + 1);  // n + 1, kept on purpose: the blur darkens
  // All rows are finished in the scratch slot before the first column is read from it, so D is
  // written only after A has been read completely.
  for (int y = 0; y < kTextureSide; ++y) blur_line(texel(src, 0, y), texel(scratch, 0, y), 4, half, weight);
  for (int x = 0; x < kTextureSide; ++x)
    blur_line(texel(scratch, x, 0), texel(dst, x, 0), kTextureSide * 4, half, weight);
}

// ---- colour operators -----------------------------------------------------

void multiply(const TextureInstruction* ins) {
  const TextureSlot* other = texture_slot(ins->b);
  TextureSlot* dst = texture_slot(ins->d);
  const TextureSlot* src = texture_slot(ins->a);
  // A value of about 127 in one source keeps the other; 200 with 200 comes to about 315 and is
  // clamped to 255.
  for (int i = 0; i < kTextureBytes; i += 4)
    for (int c = 0; c < 3; ++c)
      dst->rgba[i + c] = byte_of(clamp_float_byte((src->rgba[i + c] * other->rgba[i + c]) * kTexOneOver127));
}

void invert(const TextureInstruction* ins) {
  map_rgb(ins, [](TexturePixel p) {
    return TexturePixel{byte_of(255 - p.r), byte_of(255 - p.g), byte_of(255 - p.b), 0};
  });
}

void yuv_adjust(const TextureInstruction* ins) {
  const float gy = ins->p0 * kTexOneOver128, gu = ins->p1 * kTexOneOver128, gv = ins->p2 * kTexOneOver128;
  map_rgb(ins, [=](TexturePixel p) {
    // u and v measure how far blue and red lie from the luma. With P1 = P2 = 0 the three outputs
    // all equal y, a grey picture: pure red 255 becomes 76.
    float y = 0.299f * p.r + 0.587f * p.g + 0.114f * p.b;
    float u = (p.b - y) * 0.492f;
    float v = (p.r - y) * 0.877f;
    y = y * gy;
    u = u * gu;
    v = v * gv;
    return TexturePixel{byte_of(clamp_float_byte(y + 1.14f * v)),
                        byte_of(clamp_float_byte(y - 0.394f * u - 0.581f * v)),
                        byte_of(clamp_float_byte(y + 2.032f * u)), 0};
  });
}

void mix(const TextureInstruction* ins) {
  const float t = ins->p0 * kTexOneOver255;
  map_pair(ins, [=](TexturePixel a, TexturePixel b) { return mix_pixel(a, b, t); });
}

void tone_curve(const TextureInstruction* ins) {
  uint8_t table[256];
  // Input 0 gives P0 and input 255 gives about P3. P1 weighs most near input 36, at about 0.17,
  // and P2 near 170, at about 0.44.
  for (int i = 0; i < 256; ++i) {
    const float t = i * kTexOneOver255;
    const float u = 1.0f - t;
    const float u3 = u * u * u, u6 = u3 * u3, t2 = t * t, t3 = t2 * t;
    const float y = ins->p0 * u3 + 3 * ins->p1 * t * u6 + 3 * ins->p2 * u * t2 + ins->p3 * t3;
    table[i] = byte_of(clamp_float_byte(y));
  }
  map_rgb(ins, [&](TexturePixel p) { return TexturePixel{table[p.r], table[p.g], table[p.b], 0}; });
}

void hsv_adjust(const TextureInstruction* ins) {
  const float gh = ins->p0 * kTexOneOver128, gs = ins->p1 * kTexOneOver128, gv = ins->p2 * kTexOneOver128;
  map_rgb(ins, [=](TexturePixel p) {
    Hsv c = rgb_to_hsv({static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b)});
    // Scaling leaves red (hue 0) where it is and moves the others: blue at 240 with P0 = 192 lands
    // on 360, which is red.
    c.h = c.h * gh;
    // Saturation may exceed 1 here, which makes some channels negative; the clamps below bring
    // them to 0.
    c.s = c.s * gs;
    c.v = c.v * gv;
    const Rgb out = hsv_to_rgb(c);
    return TexturePixel{byte_of(clamp_float_byte(out.r)), byte_of(clamp_float_byte(out.g)),
                        byte_of(clamp_float_byte(out.b)), 0};
  });
}

void blend(const TextureInstruction* ins) {
  // Each output channel depends only on the two input channels, so the
  // 65536 pairs are worked out once per call (the same arithmetic as per
  // pixel, a third of the evaluations) and the pixels look them up.
  static uint8_t table[256][256];  // [a][b]
  // The whole table depends on this call's mode and t, so it has to be refilled each time, and
  // calls must not overlap.
  const int mode = ins->p0;
  const float t = ins->p1 * kTexOneOver255;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) table[a][b] = mix_channel(a, blend_channel(mode, a, b), t);
  // The table is not symmetric: A's value must be the first index, as the fade starts from A.
  map_pair(ins, [](TexturePixel a, TexturePixel b) {
    return TexturePixel{table[a.r][b.r], table[a.g][b.g], table[a.b][b.b], 0};
  });
}

void scale_channels(const TextureInstruction* ins) {
  // The gains work per channel: 192 turns 200 into 300, clamped to 255, and 64 turns 101 into
  // 50.5, stored as 50.
  const int gain[3] = {ins->p0, ins->p1, ins->p2};
  map_rgb(ins, [&](TexturePixel p) {
    return TexturePixel{byte_of(clamp_float_byte((p.r * gain[0]) * kTexOneOver128)),
                        byte_of(clamp_float_byte((p.g * gain[1]) * kTexOneOver128)),
                        byte_of(clamp_float_byte((p.b * gain[2]) * kTexOneOver128)), 0};
  });
}
