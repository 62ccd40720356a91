#include "textures/texture_filters.h"

#include <gtest/gtest.h>

#include "slot_fixture.h"

namespace {

using Filters = SlotTest;

// ---- coordinate wrapping and sampling ---------------------------------------

TEST(Wrap255, FloatCoordinatesHavePeriod255) {
  struct Case {
    float in, out;
  };
  const Case cases[] = {
      {0.0f, 0.0f},     {255.0f, 255.0f}, {255.5f, 0.5f},   {256.0f, 1.0f}, {383.0f, 128.0f},
      {510.0f, 255.0f}, {510.5f, 0.5f},   {-0.5f, 254.5f},  {-1.0f, 254.0f}, {-255.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap255(c.in), c.out) << c.in;
}

TEST(Wrap255, IndicesHavePeriod255) {
  struct Case {
    int in, out;
  };
  const Case cases[] = {
      {0, 0}, {1, 1}, {255, 255}, {256, 1}, {257, 2}, {510, 255}, {511, 1},
      {-1, 254}, {-4, 251}, {-255, 0}, {-256, 254},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap255_index(c.in), c.out) << c.in;
}

TEST_F(Filters, SampleBilinearBlendsNeighboursAndWrapsAt256) {
  fill_solid(0, {0, 0, 0, 77});
  put_pixel(texture_slot(0), 0, 0, {100, 10, 0, 77});
  put_pixel(texture_slot(0), 1, 0, {201, 0, 0, 77});
  put_pixel(texture_slot(0), 255, 0, {50, 0, 0, 77});
  put_pixel(texture_slot(0), 0, 1, {0, 210, 0, 77});
  put_pixel(texture_slot(0), 255, 255, {0, 0, 99, 77});
  struct Case {
    float u, v;
    TexturePixel expected;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {100, 10, 0, 0}},      // a whole position is the pixel itself, A = 0
      {0.5f, 0.0f, {150, 5, 0, 0}},       // (100 + 201) / 2 = 150.5
      {254.5f, 0.0f, {25, 0, 0, 0}},      // half of column 255
      {255.0f, 0.0f, {50, 0, 0, 0}},      // column 255; its right neighbour is column 0, weight 0
      {wrap255(255.5f), 0.0f, {150, 5, 0, 0}},
      {0.0f, 0.25f, {75, 60, 0, 0}},      // 10 * 0.75 + 210 * 0.25 in G
      {255.0f, 255.0f, {0, 0, 99, 0}},    // the last pixel, no read past the slot
  };
  for (const Case& c : cases) EXPECT_EQ(sample_bilinear(texture_slot(0), c.u, c.v), c.expected) << c.u << ", " << c.v;
}

// ---- geometric operators ----------------------------------------------------

TEST_F(Filters, WarpAndDisplaceAt128CopyTheSource) {
  const TextureInstruction cases[] = {
      instruction(5, 1, 0, 2, 128, 128),  // sine_warp
      instruction(6, 1, 0, 2, 128, 128),  // displace, with a bright map
  };
  for (const TextureInstruction& ins : cases) {
    fill_slot(0, busy);
    fill_solid(1, {1, 1, 1, 99});
    fill_solid(2, {255, 255, 255, 255});
    ASSERT_EQ(run_one(ins), 1);
    for (int i = 0; i < kTextureSide * kTextureSide; ++i) {
      TexturePixel expected = busy(i & 255, i >> 8);
      expected.a = 0;
      ASSERT_EQ(pixel(1, i & 255, i >> 8), expected) << "opcode " << int(ins.opcode) << " pixel " << i;
    }
  }
}

TEST_F(Filters, SineWarpShiftsRowsAndWrapsWithPeriod255) {
  // Source R = column. P0 = 192 moves row y by 64 * sin(y * 6.283 / 256):
  // row 0 not at all, row 64 by 64 (sin(1.57075) is 1 as a float).
  fill_slot(0, [](int x, int y) { return TexturePixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 0}; });
  const TextureInstruction ins = instruction(5, 1, 0, 0, 192, 128);
  sine_warp(&ins);
  struct Case {
    int x, y;
    uint8_t r;
  };
  const Case cases[] = {
      {10, 0, 10}, {200, 0, 200},
      {10, 64, 74},
      {200, 64, 9},  // 264 wraps to 9, not 8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel(1, c.x, c.y).r, c.r) << c.x << ", " << c.y;
    EXPECT_EQ(pixel(1, c.x, c.y).g, c.y) << "P1 = 128 keeps the rows";
  }
}

TEST_F(Filters, DisplaceMovesByTheBrightestMapChannel) {
  // Map (0, 255, 0): m = 255. P0 = 192 moves by 255 * 64 / 256 = 63.75
  // columns, P1 = 64 by -63.75 rows; source R = column, G = row.
  fill_slot(0, [](int x, int y) { return TexturePixel{static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0, 0}; });
  fill_solid(2, {0, 255, 0, 0});
  const TextureInstruction ins = instruction(6, 1, 0, 2, 192, 64);
  displace(&ins);
  // x = 10: 73.75 -> 73 * 0.25 + 74 * 0.75; y = 10: -53.75 wraps to 201.25.
  EXPECT_EQ(pixel(1, 10, 10), (TexturePixel{73, 201, 0, 0}));
  // x = 200: 263.75 wraps to 8.75.
  EXPECT_EQ(pixel(1, 200, 10).r, 8);
}

TEST_F(Filters, ShiftScrollsWithWrapAndKeepsDestinationAlpha) {
  fill_slot(0, busy);
  struct Case {
    int p0, p1, x, y, from_x, from_y;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0}, {0, 0, 255, 17, 255, 17},
      {49, 16, 0, 0, 49, 16}, {49, 16, 250, 250, 43, 10},
      {255, 255, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    fill_solid(1, {0, 0, 0, 99});
    const TextureInstruction ins = instruction(15, 1, 0, 0, c.p0, c.p1);
    shift(&ins);
    TexturePixel expected = busy(c.from_x, c.from_y);
    expected.a = 99;
    EXPECT_EQ(pixel(1, c.x, c.y), expected) << "shift " << c.p0 << ", " << c.p1 << " at " << c.x << ", " << c.y;
  }
}

// ---- blur -------------------------------------------------------------------

TEST_F(Filters, BlurOfASolidSlotDividesByNPlusOne) {
  struct Case {
    int size;
    uint8_t source, scratch, result;  // scratch: slot 4 after the horizontal pass
  };
  const Case cases[] = {
      {0, 200, 0, 0},      // empty window
      {1, 200, 0, 0},      // still empty: 1 / 2 = 0
      {2, 90, 60, 40},     // 180 / 3, then 120 / 3
      {3, 200, 100, 50},   // odd: two samples, divided by 4
      {8, 255, 226, 200},  // 2040 / 9 = 226.7, 1808 / 9 = 200.9
      {52, 255, 250, 245}, // 13260 / 53 = 250.2, 13000 / 53 = 245.3
  };
  for (const Case& c : cases) {
    fill_solid(0, {c.source, c.source, c.source, 11});
    fill_solid(1, {7, 7, 7, 99});
    fill_solid(kBlurScratchSlot, {7, 7, 7, 55});
    const TextureInstruction ins = instruction(14, 1, 0, 0, c.size);
    blur(&ins);
    for (int i = 0; i < kTextureSide * kTextureSide; ++i) {
      ASSERT_EQ(pixel(1, i & 255, i >> 8), (TexturePixel{c.result, c.result, c.result, 99}))
          << "size " << c.size << " pixel " << i;
      ASSERT_EQ(pixel(kBlurScratchSlot, i & 255, i >> 8), (TexturePixel{c.scratch, c.scratch, c.scratch, 55}))
          << "size " << c.size << " pixel " << i;
    }
  }
}

TEST_F(Filters, BlurWindowWrapsWithPeriod255) {
  // One bright column; size 8 covers x - 4 .. x + 3, so at x = 0 it holds
  // columns 251..254 and 0..3, and at x = 255 columns 251..255 and 1..3:
  // column 0 never reaches x = 255, column 255 never reaches x = 0.
  // A hit gives 255 / 9 = 28 across, then 8 * 28 / 9 = 24 down.
  struct Case {
    int bright_column, x;
    uint8_t expected;
  };
  const Case cases[] = {
      {255, 0, 0}, {251, 0, 24}, {3, 0, 24}, {4, 0, 0},
      {255, 255, 24}, {0, 255, 0}, {1, 255, 24},
      {100, 96, 0}, {100, 97, 24}, {100, 104, 24}, {100, 105, 0},
  };
  for (const Case& c : cases) {
    fill_slot(0, [&](int x, int) {
      const uint8_t v = x == c.bright_column ? 255 : 0;
      return TexturePixel{v, v, v, 0};
    });
    const TextureInstruction ins = instruction(14, 1, 0, 0, 8);
    blur(&ins);
    EXPECT_EQ(pixel(1, c.x, 128).r, c.expected) << "bright column " << c.bright_column << " at x " << c.x;
  }
}

TEST_F(Filters, BlurRunsDownColumnsLikeRows) {
  fill_slot(0, [](int, int y) {
    const uint8_t v = y == 255 ? 255 : 0;
    return TexturePixel{v, v, v, 0};
  });
  const TextureInstruction ins = instruction(14, 1, 0, 0, 8);
  blur(&ins);
  EXPECT_EQ(pixel(1, 17, 0).r, 0);     // rows 251..254, 0..3
  EXPECT_EQ(pixel(1, 17, 255).r, 25);  // 8 * 255 / 9 = 226 across, 226 / 9 down
}

// ---- combiners --------------------------------------------------------------

TEST(BlendChannel, Modes) {
  struct Case {
    int mode, a, b, expected;
  };
  const Case cases[] = {
      {0, 200, 100, 255}, {0, 10, 20, 30},                      // add, clamped
      {1, 100, 200, 0}, {1, 200, 100, 100},                     // subtract, clamped
      {2, 255, 255, 254}, {2, 128, 128, 64}, {2, 0, 255, 0},    // multiply, >> 8
      {3, 100, 200, 156}, {3, 200, 100, 189},                   // overlay tests a
      {3, 127, 255, 253}, {3, 128, 0, 2},
      {4, 100, 200, 189}, {4, 200, 100, 156},                   // hard light tests b
      {5, 100, 200, 189}, {5, 200, 100, 156},                   // 5 and above as 4
      {255, 100, 200, 189}, {255, 200, 100, 156},
  };
  for (const Case& c : cases) EXPECT_EQ(blend_channel(c.mode, c.a, c.b), c.expected) << c.mode << ": " << c.a << ", " << c.b;
}

TEST_F(Filters, BlendAmountFadesFromFirstSourceToResult) {
  fill_slot(0, busy);
  fill_slot(2, [](int x, int y) { return busy(y, x); });
  struct Case {
    int amount;
    bool is_result;  // true: the blend itself; false: slot A's colour
  };
  for (const Case& c : {Case{255, true}, Case{0, false}}) {
    const TextureInstruction ins = instruction(17, 1, 0, 2, 1, c.amount);  // subtract: order matters
    blend(&ins);
    for (int i = 0; i < kTextureSide * kTextureSide; ++i) {
      const int x = i & 255, y = i >> 8;
      const TexturePixel a = busy(x, y), b = busy(y, x);
      const TexturePixel expected =
          c.is_result ? TexturePixel{uint8_t(std::max(0, a.r - b.r)), uint8_t(std::max(0, a.g - b.g)),
                                     uint8_t(std::max(0, a.b - b.b)), 0}
                      : TexturePixel{a.r, a.g, a.b, 0};
      ASSERT_EQ(pixel(1, x, y), expected) << "amount " << c.amount << " pixel " << i;
    }
  }
  // Amount 128: t = 0.50196, so black + white adds to 128.
  fill_solid(0, {0, 0, 0, 5});
  fill_solid(2, {255, 255, 255, 5});
  const TextureInstruction half = instruction(17, 1, 0, 2, 0, 128);
  blend(&half);
  EXPECT_EQ(pixel(1, 3, 3), (TexturePixel{128, 128, 128, 0}));
}

TEST_F(Filters, MixAmountEnds) {
  fill_slot(0, busy);
  fill_slot(2, [](int x, int y) { return busy(255 - x, y); });
  for (int amount : {0, 255}) {
    const TextureInstruction ins = instruction(10, 1, 0, 2, amount);
    mix(&ins);
    for (int i = 0; i < kTextureSide * kTextureSide; i += 97) {
      const int x = i & 255, y = i >> 8;
      TexturePixel expected = amount ? busy(255 - x, y) : busy(x, y);
      expected.a = 0;
      ASSERT_EQ(pixel(1, x, y), expected) << "amount " << amount << " pixel " << i;
    }
  }
}

TEST_F(Filters, MultiplyScalesBy127) {
  struct Case {
    uint8_t a, b, expected;
  };
  const Case cases[] = {{255, 255, 255}, {128, 128, 129}, {0, 200, 0}, {200, 0, 0}, {127, 127, 127}, {64, 2, 1}};
  for (const Case& c : cases) {
    fill_solid(0, {c.a, c.b, c.a, 1});
    fill_solid(2, {c.b, c.a, 255, 2});
    fill_solid(1, {9, 9, 9, 99});
    const TextureInstruction ins = instruction(7, 1, 0, 2);
    multiply(&ins);
    const uint8_t a_times_255 = static_cast<uint8_t>(std::min(255, int(c.a * 255 * 0.007874016f)));
    EXPECT_EQ(pixel(1, 5, 5), (TexturePixel{c.expected, c.expected, a_times_255, 99})) << int(c.a) << " x " << int(c.b);
  }
}

// ---- colour operators -------------------------------------------------------

struct ColourCase {
  TextureInstruction ins;
  TexturePixel in, out;  // out.a is the destination's A before (kept)
};

void expect_colour_cases(const ColourCase* cases, int count) {
  for (int k = 0; k < count; ++k) {
    const ColourCase& c = cases[k];
    fill_solid(0, c.in);
    fill_solid(1, {9, 9, 9, c.out.a});
    ASSERT_EQ(run_one(c.ins), 1);
    EXPECT_EQ(pixel(1, 200, 100), c.out) << "case " << k << " opcode " << int(c.ins.opcode) << " on " << c.in;
  }
}

TEST_F(Filters, ToneCurveEndsAndShape) {
  const ColourCase cases[] = {
      // (0, 0, 0, 255): 0 -> 0, rises as t^3 (128 -> 32.25), 255 -> 255
      {instruction(11, 1, 0, 0, 0, 0, 0, 255), {0, 128, 255, 3}, {0, 32, 255, 99}},
      // (255, 0, 0, 255): both ends 255, dips to 63.75 in the middle
      {instruction(11, 1, 0, 0, 255, 0, 0, 255), {0, 128, 255, 3}, {255, 63, 255, 99}},
      // P1 works through t u^6: 51 -> 3 * 255 * 0.2 * 0.8^6 = 40.1
      {instruction(11, 1, 0, 0, 0, 255, 0, 0), {0, 51, 255, 3}, {0, 40, 0, 99}},
      {instruction(11, 1, 0, 0, 172, 255, 255, 255), {0, 0, 255, 3}, {172, 172, 255, 99}},
  };
  expect_colour_cases(cases, std::size(cases));
}

TEST_F(Filters, HsvAdjust) {
  const ColourCase cases[] = {
      // greys stay grey whatever the hue gain; the value gain scales them
      {instruction(12, 1, 0, 0, 0, 128, 128), {100, 100, 100, 3}, {100, 100, 100, 99}},
      {instruction(12, 1, 0, 0, 255, 128, 128), {100, 100, 100, 3}, {100, 100, 100, 99}},
      {instruction(12, 1, 0, 0, 77, 255, 128), {0, 0, 0, 3}, {0, 0, 0, 99}},
      {instruction(12, 1, 0, 0, 255, 128, 255), {100, 100, 100, 3}, {199, 199, 199, 99}},
      // gains of 128 keep a colour
      {instruction(12, 1, 0, 0, 128, 128, 128), {200, 100, 50, 3}, {200, 100, 50, 99}},
      // hue is scaled: green (120) at 64/128 becomes yellow (60)
      {instruction(12, 1, 0, 0, 64, 128, 128), {0, 255, 0, 3}, {255, 255, 0, 99}},
      // green at 255/128: 239 degrees, sector 3 with f = 0.984
      {instruction(12, 1, 0, 0, 255, 128, 128), {0, 255, 0, 3}, {0, 3, 255, 99}},
      // blue at 192/128 is exactly 360, which counts as 0: red
      {instruction(12, 1, 0, 0, 192, 128, 128), {0, 0, 255, 3}, {255, 0, 0, 99}},
      // blue at 255/128: 478 degrees is not wrapped, the last sector takes it
      {instruction(12, 1, 0, 0, 255, 128, 128), {0, 0, 255, 3}, {255, 0, 7, 99}},
      // saturation above 1 drives p and t negative: clamped to 0
      {instruction(12, 1, 0, 0, 128, 255, 128), {255, 100, 100, 3}, {255, 0, 0, 99}},
  };
  expect_colour_cases(cases, std::size(cases));
}

TEST_F(Filters, YuvAdjust) {
  const ColourCase cases[] = {
      {instruction(9, 1, 0, 0, 128, 128, 128), {100, 100, 100, 3}, {100, 100, 100, 99}},
      {instruction(9, 1, 0, 0, 128, 128, 128), {255, 255, 255, 3}, {255, 255, 255, 99}},
      {instruction(9, 1, 0, 0, 128, 128, 128), {200, 100, 50, 3}, {199, 99, 50, 99}},  // up to rounding
      {instruction(9, 1, 0, 0, 0, 128, 128), {100, 100, 100, 3}, {0, 0, 0, 99}},
      {instruction(9, 1, 0, 0, 64, 128, 128), {100, 100, 100, 3}, {50, 50, 50, 99}},
      // luma halved, colour difference kept: red loses little of R
      {instruction(9, 1, 0, 0, 64, 128, 128), {255, 0, 0, 3}, {216, 0, 0, 99}},
      // no colour difference: the luma alone, as grey
      {instruction(9, 1, 0, 0, 128, 0, 0), {255, 255, 255, 3}, {255, 255, 255, 99}},
  };
  expect_colour_cases(cases, std::size(cases));
}

TEST_F(Filters, InvertAndScaleChannels) {
  const ColourCase cases[] = {
      {instruction(8, 1, 0, 0), {0, 255, 100, 3}, {255, 0, 155, 99}},
      {instruction(19, 1, 0, 0, 214, 183, 128), {100, 100, 100, 3}, {167, 142, 100, 99}},
      {instruction(19, 1, 0, 0, 214, 0, 255), {200, 200, 200, 3}, {255, 0, 255, 99}},
  };
  expect_colour_cases(cases, std::size(cases));
}

// Operators that read only the pixel they write give the same slot when the
// destination is also a source.
TEST_F(Filters, PerPixelOperatorsWorkInPlace) {
  const TextureInstruction cases[] = {
      instruction(7, 0, 0, 2), instruction(7, 2, 0, 2),
      instruction(8, 0, 0, 0), instruction(9, 0, 0, 0, 31, 200, 90),
      instruction(10, 0, 0, 2, 77), instruction(10, 2, 0, 2, 77),
      instruction(11, 0, 0, 0, 255, 103, 193, 165), instruction(12, 0, 0, 0, 100, 150, 207),
      instruction(17, 0, 0, 2, 3, 192), instruction(17, 2, 0, 2, 4, 128),
      instruction(19, 0, 0, 0, 214, 183, 128),
  };
  for (TextureInstruction ins : cases) {
    const int in_place = ins.d;
    fill_slot(0, busy);
    fill_slot(2, [](int x, int y) { return busy(y * 3, x + 5); });
    fill_slot(1, [](int x, int y) { return TexturePixel{0, 0, 0, static_cast<uint8_t>(x ^ y)}; });
    ins.d = 1;
    ASSERT_EQ(run_one(ins), 1);
    auto separate = slot_bytes(1);
    ins.d = static_cast<uint8_t>(in_place);
    ASSERT_EQ(run_one(ins), 1);
    auto together = slot_bytes(in_place);
    for (int i = 0; i < kTextureBytes; i += 4)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(together[i + c], separate[i + c]) << "opcode " << int(ins.opcode) << " byte " << i + c;
  }
}

}  // namespace
