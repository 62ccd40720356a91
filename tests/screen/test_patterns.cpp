// Pattern images computed in memory, without GL.
#include "screen/patterns.h"

#include "runtime/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;  // (row, column) in a layer

std::vector<Pixel> lit_pixels(const std::vector<uint8_t>& layer) {
  std::vector<Pixel> lit;
  for (int i = 0; i < kLayerBytes; ++i)
    if (layer[i]) lit.push_back({i / 256, i % 256});
  return lit;
}

std::vector<Pixel> line_pixels(int x0, int y0, int x1, int y1) {
  std::vector<uint8_t> layer(kLayerBytes, 0);
  draw_wrapped_line(layer.data(), x0, y0, x1, y1, 9);
  return lit_pixels(layer);
}

TEST(WrappedLine, PixelsOfKnownStrokes) {
  struct Case {
    const char* what;
    int x0, y0, x1, y1;
    std::vector<Pixel> expected;  // (row, column), in layer order
  };
  const Case cases[] = {
      {"equal ends write one pixel", 7, 9, 7, 9, {{9, 7}}},
      {"equal negative ends", -1, -1, -1, -1, {{255, 255}}},
      {"steep", 0, 0, 1, 2, {{0, 0}, {1, 0}, {2, 1}}},
      {"flat", 0, 0, 4, 1, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 4}}},
      {"flat leftwards", 4, 0, 0, 1, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 0}}},
      {"diagonal", 3, 3, 5, 5, {{3, 3}, {4, 4}, {5, 5}}},
      // Past column 255 the stroke goes on at the start of the next rows.
      {"past column 255",
       250, 10, 262, 14,
       {{10, 250}, {10, 251}, {10, 252}, {11, 253}, {11, 254}, {11, 255}, {13, 0},
        {13, 1}, {13, 2}, {14, 3}, {14, 4}, {14, 5}, {15, 6}}},
      // Negative columns are moved one row length right: the right end of the row.
      {"negative columns", -3, 5, 2, 5, {{5, 253}, {5, 254}, {5, 255}, {6, 0}, {6, 1}, {6, 2}}},
      // Over the last row the stroke goes on in the first.
      {"over the last row",
       100, 250, 100, 260,
       {{0, 100}, {1, 100}, {2, 100}, {3, 100}, {4, 100}, {250, 100}, {251, 100},
        {252, 100}, {253, 100}, {254, 100}, {255, 100}}},
      {"negative rows", 10, -2, 10, 1, {{0, 10}, {1, 10}, {254, 10}, {255, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(line_pixels(c.x0, c.y0, c.x1, c.y1), c.expected) << c.what;
}

TEST(WrappedLine, DirectionDoesNotMatter) {
  // The walk always starts at the end with the smaller y.
  const int ends[][4] = {{0, 0, 1, 2}, {20, 30, 10, 20}, {-5, 7, 30, -20}, {250, 10, 262, 14}, {3, 3, 40, 9}};
  for (const auto& e : ends)
    EXPECT_EQ(line_pixels(e[0], e[1], e[2], e[3]), line_pixels(e[2], e[3], e[0], e[1])) << e[0] << "," << e[1];
}

TEST(WrappedLine, StrokesReachBothEndsWithOnePixelPerStep) {
  // Over strokes of every size the patterns use: max(|dx|, |dy|) + 1 pixels,
  // both ends among them.
  std::vector<uint8_t> layer(kLayerBytes);
  uint32_t s = 12345;
  auto next = [&s] { return static_cast<int>((s = s * 1103515245u + 12345u) >> 16); };
  for (int k = 0; k < 2000; ++k) {
    const int x0 = 128 - (next() & 255), y0 = 128 - (next() & 255);
    const int dx = ((next() & 31) + 8) * (next() & 1 ? -1 : 1);
    const int dy = ((next() & 31) + 8) * (next() & 1 ? -1 : 1);
    std::fill(layer.begin(), layer.end(), 0);
    draw_wrapped_line(layer.data(), x0, y0, x0 + dx, y0 + dy, 1);
    const auto lit = lit_pixels(layer);
    ASSERT_EQ(static_cast<int>(lit.size()), std::max(std::abs(dx), std::abs(dy)) + 1) << k;
    // The layer position of an end: the shifts that make both ends
    // non-negative move a column by whole rows.
    auto shift = [](int a, int b) { return (std::max(0, -std::min(a, b)) + 255) / 256 * 256; };
    const int sx = shift(x0, x0 + dx), sy = shift(y0, y0 + dy);
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x0 + dx, y0 + dy}}) {
      const int p = ((y + sy) * 256 + x + sx) & 0xFFFF;
      EXPECT_TRUE(layer[p]) << k;
    }
  }
}

TEST(RandomStroke, TakesSixNumbersInOrder) {
  // The first six numbers after seed 0xDEADBEEF, from the sequence's formula.
  uint64_t s = 0xDEADBEEF;
  int r[6];
  for (int& v : r) {
    s = (s * 214013u + 2531011u) % 4294967296u;
    v = static_cast<int>((s >> 16) & 32767u);
  }
  const int x0 = 128 - (r[0] & 255), y0 = 128 - (r[1] & 255);
  const int dx = ((r[2] & 31) + 8) * (r[4] & 1 ? -1 : 1);
  const int dy = ((r[3] & 31) + 8) * (r[5] & 1 ? -1 : 1);

  std::vector<uint8_t> layer(kLayerBytes, 0);
  rand_seed(0xDEADBEEF);
  draw_random_stroke(layer.data(), 5);
  EXPECT_EQ(lit_pixels(layer), line_pixels(x0, y0, x0 + dx, y0 + dy));
  EXPECT_EQ(*std::max_element(layer.begin(), layer.end()), 5);

  // Value 0 leaves no trace.
  std::fill(layer.begin(), layer.end(), 0);
  draw_random_stroke(layer.data(), 0);
  EXPECT_TRUE(lit_pixels(layer).empty());
}

TEST(StrokeCount, ThreeRanges) {
  const int cases[][2] = {{0, 65}, {64, 65}, {65, 64}, {100, 29}, {121, 8}, {122, 8}, {255, 8}};
  for (const auto& c : cases) EXPECT_EQ(stroke_count(c[0]), c[1]) << c[0];
  int total = 0;
  for (int v = 0; v < 256; ++v) total += stroke_count(v);
  EXPECT_EQ(total, 7349);  // strokes per layer set
}

TEST(LinePatterns, GreyIsOpaqueGreyWithVisibleStrokesFromValueOne) {
  std::vector<uint8_t> image(kPatternBytes);
  rand_seed(0xDEADBEEF);
  line_pattern_grey(image.data());
  int histogram[256] = {};
  for (int i = 0; i < kLayerBytes; ++i) {
    const uint8_t* px = &image[i * 4];
    ASSERT_EQ(px[0], px[1]);
    ASSERT_EQ(px[0], px[2]);
    ASSERT_EQ(px[3], 255);
    ++histogram[px[0]];
  }
  EXPECT_GT(histogram[0], 0);    // background
  EXPECT_GT(histogram[1], 0);    // the darkest visible strokes
  EXPECT_GT(histogram[255], 0);  // the brightest, drawn last, on top
}

TEST(LinePatterns, ColourDrawsBlueThenGreenThenRed) {
  // Replays the draw order with the single-stroke routine.
  std::vector<uint8_t> blue(kLayerBytes, 0), green(kLayerBytes, 0), red(kLayerBytes, 0);
  rand_seed(4321);
  for (int v = 0; v < 256; ++v)
    for (int n = 0; n < stroke_count(v); ++n) {
      draw_random_stroke(blue.data(), static_cast<uint8_t>(v));
      draw_random_stroke(green.data(), static_cast<uint8_t>(v));
      draw_random_stroke(red.data(), static_cast<uint8_t>(v));
    }
  std::vector<uint8_t> image(kPatternBytes);
  rand_seed(4321);
  line_pattern_colour(image.data());
  for (int i = 0; i < kLayerBytes; ++i) {
    ASSERT_EQ(image[i * 4 + 0], red[i]) << i;
    ASSERT_EQ(image[i * 4 + 1], green[i]) << i;
    ASSERT_EQ(image[i * 4 + 2], blue[i]) << i;
    ASSERT_EQ(image[i * 4 + 3], 255) << i;
  }
}

TEST(Waves, ValuesWhereTheProductIsZeroMinusOneAndNearlyOne) {
  std::vector<uint8_t> grey(kPatternBytes), colour(kPatternBytes);
  wave_images(grey.data(), colour.data());
  auto at = [](const std::vector<uint8_t>& img, int row, int col, int c) { return img[(row * 256 + col) * 4 + c]; };
  struct Case {
    const char* what;
    int row, col;
    int r, g, b;  // of the coloured wave (-1: not checked); the grey wave is (r, r, r)
  };
  const Case cases[] = {
      // Row 0: sin a = 0, so grey and blue are 127 (127.5 truncated);
      // column 0: sin b = 0, so green is 127.
      {"origin", 0, 0, 127, 127, 127},
      {"row 0", 0, 77, 127, -1, 127},
      // Row 4: a = 1.570795, just below pi/2: the product is just below 1,
      // so 254 and never 255; cos(0 + 3.141592) is just above -1: blue 0.
      {"nearly one", 4, 0, 254, 127, 0},
      // Row 12: a = 4.712385, just below 3 pi/2: the product is just above -1.
      {"nearly minus one", 12, 0, 0, 127, 254},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(grey, c.row, c.col, 0), c.r) << c.what;
    EXPECT_EQ(at(colour, c.row, c.col, 0), c.r) << c.what;
    if (c.g >= 0) {
      EXPECT_EQ(at(colour, c.row, c.col, 1), c.g) << c.what;
    }
    EXPECT_EQ(at(colour, c.row, c.col, 2), c.b) << c.what;
  }
  int brightest = 0;
  for (int i = 0; i < kLayerBytes; ++i) {
    ASSERT_EQ(grey[i * 4 + 0], colour[i * 4 + 0]);  // the coloured wave's red is the grey wave
    ASSERT_EQ(grey[i * 4 + 1], grey[i * 4 + 0]);
    ASSERT_EQ(grey[i * 4 + 3], 255);
    ASSERT_EQ(colour[i * 4 + 3], 255);
    brightest = std::max<int>(brightest, grey[i * 4]);
  }
  EXPECT_EQ(brightest, 254);  // 255 needs a product of exactly 1, which no pixel has
}

// Copies of the images pattern_series hands over, in order.
struct Collected {
  std::vector<int> order;
  std::vector<std::vector<uint8_t>> images = std::vector<std::vector<uint8_t>>(kPatternImages);
};

void collect(void* context, PatternImage which, const uint8_t* rgba) {
  auto* c = static_cast<Collected*>(context);
  c->order.push_back(which);
  c->images[which].assign(rgba, rgba + kPatternBytes);
}

TEST(PatternSeries, SeedsBothStrokeSeriesAlikeAndReseedsFromTheSequence) {
  std::vector<uint8_t> first(kPatternBytes), second(kPatternBytes);
  Collected got;
  pattern_series(first.data(), second.data(), collect, &got);
  const std::vector<int> expected_order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(got.order, expected_order);

  std::vector<uint8_t> grey(kPatternBytes), colour(kPatternBytes);
  wave_images(grey.data(), colour.data());
  EXPECT_EQ(got.images[kWaveGrey], grey);
  EXPECT_EQ(got.images[kWaveColour], colour);

  // Each stroke series starts at 0xDEADBEEF and every next pattern at the
  // number drawn right after the one before.
  std::vector<uint8_t> image(kPatternBytes);
  for (int series = 0; series < 2; ++series) {
    uint32_t seed = 0xDEADBEEF;
    for (int k = 0; k < 4; ++k) {
      rand_seed(seed);
      if (series == 0)
        line_pattern_grey(image.data());
      else
        line_pattern_colour(image.data());
      seed = static_cast<uint32_t>(rand_next());
      EXPECT_EQ(got.images[(series == 0 ? kLineGrey0 : kLineColour0) + k], image) << series << " " << k;
    }
  }
  EXPECT_NE(got.images[kLineGrey0], got.images[kLineGrey0 + 1]);
}

}  // namespace
