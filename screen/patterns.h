// Threshold pattern images: two smooth waves and eight fields of short strokes.
//
// The screen passes subtract one of these from every captured frame, so a
// pattern decides the look: the waves give a round halftone dot, the strokes
// an engraving. Everything here is plain integer and float work on memory
// the caller provides; the GL upload is elsewhere.
//
// Conventions: an image is 256 x 256 RGBA bytes, row by row from row 0,
// 1024 bytes a row, alpha always 255. A stroke layer is 256 x 256 bytes, one
// a pixel. Positions in a layer are taken modulo 65536 over the whole layer,
// so a stroke leaving a row at its right end goes on at the left end of the
// next row, and one leaving the last row goes on in the first.
#pragma once
#include <cstdint>

constexpr int kPatternSide = 256;
constexpr int kPatternBytes = kPatternSide * kPatternSide * 4;  // one RGBA image
constexpr int kLayerBytes = kPatternSide * kPatternSide;        // one stroke layer

// The ten pattern images in the order they are made.
enum PatternImage {
  kWaveGrey,
  kWaveColour,
  kLineGrey0,  // ... kLineGrey0 + 3
  kLineColour0 = kLineGrey0 + 4,  // ... kLineColour0 + 3
  kPatternImages = kLineColour0 + 4
};

// Grey wave g = trunc(127.5 (1 + sin a cos b)) as (g, g, g, 255), and the
// coloured wave (g, trunc(127.5 (1 + cos a sin b)),
// trunc(127.5 (1 + sin a cos(b + 3.141592))), 255), with a and b the row and
// column times 0.39269875 (about 16 pixels a period). Either may be null.
void wave_images(uint8_t* grey, uint8_t* colour);

// Writes `value` along the line between the two ends. Ends may be negative
// (they are moved by whole multiples of 256 until they are not); keep them
// within -32768..32767.
void draw_wrapped_line(uint8_t* layer, int x0, int y0, int x1, int y1, uint8_t value);

// Strokes drawn with value v: 65 up to v = 64, 129 - v up to 121, then 8.
int stroke_count(int value);

// Draws one stroke of `value` from six numbers of the shared random sequence:
// start 128 - (r & 255) on each axis, length (r & 31) + 8 on each, each axis
// reversed when its number is odd.
void draw_random_stroke(uint8_t* layer, uint8_t value);

// One grey stroke pattern into `image`: layers v = 0..255 drawn in turn, each
// with stroke_count(v) strokes of value v, so brighter strokes lie on top and
// are sparser. Draws from the shared random sequence; does not seed it.
void line_pattern_grey(uint8_t* image);

// As line_pattern_grey with three layers: for every stroke of a value one
// stroke into blue, then green, then red. Pixels are (red, green, blue, 255).
void line_pattern_colour(uint8_t* image);

// Receives each finished image of pattern_series.
using PatternSink = void (*)(void* context, PatternImage which, const uint8_t* rgba);

// Makes the ten images in order and hands each to `sink` as soon as it is
// complete; `first` and `second` are scratch images the sink may only read.
// Seeds the shared random sequence with 0xDEADBEEF before each stroke series
// and reseeds it from itself after every stroke pattern.
void pattern_series(uint8_t* first, uint8_t* second, PatternSink sink, void* context);
