#include "screen/patterns.h"

#include "runtime/fmath.h"
#include "runtime/random.h"

#include <cstring>

namespace {

constexpr double kWaveStep = 0.39269875;  // just below pi / 8
constexpr double kHalfTurn = 3.141592;    // kept with these digits on purpose
constexpr uint32_t kStrokeSeed = 0xDEADBEEF;

// The stroke layers a pattern is drawn in: one for grey, three for colour.
struct PatternRecord {
  uint8_t layers[3][kLayerBytes];
};
PatternRecord pat;

// trunc(127.5 (1 + v)) for v in -1..1.
uint8_t wave_level(double v) { return static_cast<uint8_t>(127.5 * (1.0 + v)); }

// Smallest multiple of 256 that makes both a and b non-negative.
int wrap_shift(int a, int b) {
  int shift = 0;
  while (a + shift < 0 || b + shift < 0) shift += 256;
  return shift;
}

}  // namespace

void wave_images(uint8_t* grey, uint8_t* colour) {
  // One angle per row and per column; the products are formed per pixel.
  double sin_col[kPatternSide], cos_col[kPatternSide], cos_col_turned[kPatternSide];
  for (int j = 0; j < kPatternSide; ++j) {
    const double b = j * kWaveStep;
    sin_col[j] = fm_sin(b);
    cos_col[j] = fm_cos(b);
    cos_col_turned[j] = fm_cos(b + kHalfTurn);
  }
  for (int i = 0; i < kPatternSide; ++i) {
    const double a = i * kWaveStep;
    const double sin_a = fm_sin(a), cos_a = fm_cos(a);
    for (int j = 0; j < kPatternSide; ++j) {
      const int p = (i * kPatternSide + j) * 4;
      const uint8_t g = wave_level(sin_a * cos_col[j]);
      if (grey) {
        grey[p + 0] = grey[p + 1] = grey[p + 2] = g;
        grey[p + 3] = 255;
      }
      if (colour) {
        colour[p + 0] = g;
        colour[p + 1] = wave_level(cos_a * sin_col[j]);
        colour[p + 2] = wave_level(sin_a * cos_col_turned[j]);
        colour[p + 3] = 255;
      }
    }
  }
}

void draw_wrapped_line(uint8_t* layer, int x0, int y0, int x1, int y1, uint8_t value) {
  const int sx = wrap_shift(x0, x1), sy = wrap_shift(y0, y1);
  x0 += sx, x1 += sx, y0 += sy, y1 += sy;

  // Walk from the end with the smaller y, so y only ever grows.
  int p, dx, dy;
  if (y1 >= y0) {
    p = y0 * 256 + x0, dx = x1 - x0, dy = y1 - y0;
  } else {
    p = y1 * 256 + x1, dx = x0 - x1, dy = y0 - y1;
  }
  const int step = dx < 0 ? -1 : 1;
  const int ax = dx < 0 ? -dx : dx;

  if (dy > ax) {  // steep: one pixel per row
    int e = dy;
    for (int n = 0; n <= dy; ++n) {
      layer[p & 0xFFFF] = value;
      e -= ax;
      p += 256;
      if (e <= 0) e += dy, p += step;
    }
  } else {  // flat: one pixel per column
    int e = ax;
    for (int n = 0; n <= ax; ++n) {
      layer[p & 0xFFFF] = value;
      e -= dy;
      p += step;
      if (e <= 0) e += ax, p += 256;
    }
  }
}

int stroke_count(int value) {
  if (value <= 64) return 65;
  if (value <= 121) return 129 - value;
  return 8;
}

void draw_random_stroke(uint8_t* layer, uint8_t value) {
  // Six draws in this order; kept as separate statements because the order
  // of evaluation of function arguments is unspecified.
  const int r1 = rand_next();
  const int r2 = rand_next();
  const int r3 = rand_next();
  const int r4 = rand_next();
  const int r5 = rand_next();
  const int r6 = rand_next();
  const int x0 = 128 - (r1 & 255), y0 = 128 - (r2 & 255);
  int dx = (r3 & 31) + 8, dy = (r4 & 31) + 8;
  if (r5 & 1) dx = -dx;
  if (r6 & 1) dy = -dy;
  draw_wrapped_line(layer, x0, y0, x0 + dx, y0 + dy, value);
}

void line_pattern_grey(uint8_t* image) {
  uint8_t* layer = pat.layers[0];
  std::memset(layer, 0, kLayerBytes);
  for (int v = 0; v < 256; ++v)
    for (int n = stroke_count(v); n > 0; --n) draw_random_stroke(layer, static_cast<uint8_t>(v));
  for (int i = 0; i < kLayerBytes; ++i) {
    uint8_t* px = image + i * 4;
    px[0] = px[1] = px[2] = layer[i];
    px[3] = 255;
  }
}

void line_pattern_colour(uint8_t* image) {
  uint8_t* const red = pat.layers[0];
  uint8_t* const green = pat.layers[1];
  uint8_t* const blue = pat.layers[2];
  std::memset(pat.layers, 0, sizeof pat.layers);
  for (int v = 0; v < 256; ++v) {
    for (int n = stroke_count(v); n > 0; --n) {
      draw_random_stroke(blue, static_cast<uint8_t>(v));
      draw_random_stroke(green, static_cast<uint8_t>(v));
      draw_random_stroke(red, static_cast<uint8_t>(v));
    }
  }
  for (int i = 0; i < kLayerBytes; ++i) {
    uint8_t* px = image + i * 4;
    px[0] = red[i];
    px[1] = green[i];
    px[2] = blue[i];
    px[3] = 255;
  }
}

void pattern_series(uint8_t* first, uint8_t* second, PatternSink sink, void* context) {
  wave_images(first, second);
  sink(context, kWaveGrey, first);
  sink(context, kWaveColour, second);

  // Both stroke series start from the same seed: the first coloured stroke
  // (blue) repeats the first grey one.
  rand_seed(kStrokeSeed);
  for (int k = 0; k < 4; ++k) {
    line_pattern_grey(first);
    sink(context, static_cast<PatternImage>(kLineGrey0 + k), first);
    rand_seed(static_cast<uint32_t>(rand_next()));
  }
  rand_seed(kStrokeSeed);
  for (int k = 0; k < 4; ++k) {
    line_pattern_colour(first);
    sink(context, static_cast<PatternImage>(kLineColour0 + k), first);
    rand_seed(static_cast<uint32_t>(rand_next()));
  }
}
