#include "textures/texture_generators.h"

#include <gtest/gtest.h>

#include "runtime/random.h"
#include "slot_fixture.h"

namespace {

using Generators = SlotTest;

// ---- checker ----------------------------------------------------------------

TEST_F(Generators, CheckerCellsAndEdges) {
  struct Case {
    int p0, p1, x, y;
    uint8_t expected;
  };
  const Case cases[] = {
      // 0 columns and 0 rows mean one cell: all black
      {0, 0, 0, 0, 0}, {0, 0, 255, 255, 0}, {0, 0, 128, 77, 0},
      // two columns: left half black, right half white, every row alike
      {2, 0, 127, 0, 0}, {2, 0, 128, 0, 255}, {2, 0, 255, 255, 255}, {2, 0, 0, 255, 0},
      // 3 does not divide 256: cells 85 wide, the fourth cell is column 255 alone
      {3, 0, 84, 0, 0}, {3, 0, 85, 0, 255}, {3, 0, 169, 0, 255}, {3, 0, 170, 0, 0},
      {3, 0, 254, 0, 0}, {3, 0, 255, 0, 255},
      // 8 x 8: cell (0, 0) black, its neighbours white, the diagonal black
      {8, 8, 0, 0, 0}, {8, 8, 31, 31, 0}, {8, 8, 32, 0, 255}, {8, 8, 0, 32, 255}, {8, 8, 32, 32, 0},
      // one column, 8 rows: stripes across
      {0, 8, 200, 31, 0}, {0, 8, 200, 32, 255},
  };
  for (const Case& c : cases) {
    fill_solid(0, {9, 9, 9, 77});
    const TextureInstruction ins = instruction(4, 0, 0, 0, c.p0, c.p1);
    checker(&ins);
    const TexturePixel expected{c.expected, c.expected, c.expected, 0};
    EXPECT_EQ(pixel(0, c.x, c.y), expected) << "checker " << c.p0 << " x " << c.p1 << " at " << c.x << ", " << c.y;
  }
}

// ---- value_noise ------------------------------------------------------------

// The lattice is drawn row by row, three numbers per point (R, then G and B
// that only advance the sequence), each mod 255.
TEST_F(Generators, ValueNoiseLatticeTakesDrawsInRowOrder) {
  struct Case {
    int p0, seed_high, seed_low;
    int x, y, draw;  // lattice point and the index of its R draw
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},       {0, 0, 0, 128, 0, 3},     {0, 0, 0, 0, 128, 6},  {0, 0, 0, 128, 128, 9},
      {1, 3, 17, 64, 0, 3},     {1, 3, 17, 0, 64, 12},    {1, 3, 17, 192, 192, 45},
      {3, 255, 169, 16, 0, 3},  {3, 255, 169, 0, 16, 48}, {3, 255, 169, 240, 240, 765},
  };
  for (const Case& c : cases) {
    const TextureInstruction ins = instruction(2, 1, 0, 0, c.p0, c.seed_high, c.seed_low);
    value_noise(&ins);
    rand_seed(c.seed_high * 256 + c.seed_low);
    int value = 0;
    for (int k = 0; k <= c.draw; ++k) value = rand_next() % 255;
    const auto v = static_cast<uint8_t>(value);
    EXPECT_EQ(pixel(1, c.x, c.y), (TexturePixel{v, v, v, 0})) << "P0 " << c.p0 << " at " << c.x << ", " << c.y;
  }
}

TEST_F(Generators, ValueNoiseIgnoresHighBitsOfP0AndStaysBelow255) {
  const TextureInstruction two = instruction(2, 0, 0, 0, 2, 1, 2);
  const TextureInstruction six = instruction(2, 1, 0, 0, 6, 1, 2);
  const TextureInstruction high = instruction(2, 2, 0, 0, 0xFE, 1, 2);  // low bits 2 as well
  value_noise(&two);
  value_noise(&six);
  value_noise(&high);
  EXPECT_EQ(slot_bytes(0), slot_bytes(1));
  EXPECT_EQ(slot_bytes(0), slot_bytes(2));
  for (int i = 0; i < kTextureBytes; i += 4) {
    const unsigned char* p = texture_slot(0)->rgba + i;
    ASSERT_LE(p[0], 254) << "pixel " << i / 4;
    ASSERT_TRUE(p[1] == p[0] && p[2] == p[0] && p[3] == 0) << "pixel " << i / 4;
  }
}

TEST_F(Generators, ValueNoiseTilesAcrossTheWrap) {
  // The last cells interpolate towards the lattice values of row and column
  // 0, so the two edges of the slot meet: neighbouring pixels across the
  // wrap differ as little as neighbours inside.
  const TextureInstruction ins = instruction(2, 0, 0, 0, 1, 0, 99);
  value_noise(&ins);
  for (int y = 0; y < kTextureSide; ++y)
    EXPECT_LE(std::abs(pixel(0, 255, y).r - pixel(0, 0, y).r), 8) << "row " << y;
}

// ---- plasma_fractal ---------------------------------------------------------

TEST_F(Generators, PlasmaWithAmplitudeZeroOrOneIsFlat) {
  // rand() mod 1 is 0 and half the amplitude is 0, so every midpoint takes
  // its corners' average: the first draw after seeding with 0, 38.
  for (int amplitude : {0, 1}) {
    fill_solid(0, {0, 99, 99, 77});
    const TextureInstruction ins = instruction(16, 0, 0, 0, amplitude >> 8, amplitude & 255);
    plasma_fractal(&ins);
    EXPECT_EQ(pixel(0, 0, 0), (TexturePixel{38, 99, 99, 77})) << "only R of (0, 0) is set";
    for (int i = 1; i < kTextureSide * kTextureSide; ++i) {
      const TexturePixel p = pixel(0, i & 255, i >> 8);
      ASSERT_EQ(p, (TexturePixel{38, 38, 38, 77})) << "amplitude " << amplitude << " pixel " << i;
    }
  }
}

TEST_F(Generators, PlasmaFirstLevelFollowsTheDrawOrder) {
  // Amplitude 256, half 128, corners 38 (draw 0). Draws 1..5 go to the top,
  // bottom, left, right and centre points; bottom and right wrap onto top
  // and left, which keep their first values but still take a draw.
  //   top    (128, 0):   7719 mod 256 = 39,  39 + 38 - 128 -> clamped to 1
  //   left   (0, 128):   2437 mod 256 = 133, 133 + 38 - 128 = 43
  //   centre (128, 128): 11797 mod 256 = 21, 21 + 38 - 128 -> clamped to 1
  const TextureInstruction ins = instruction(16, 0, 0, 0, 1, 0);
  plasma_fractal(&ins);
  EXPECT_EQ(pixel(0, 128, 0).r, 1);
  EXPECT_EQ(pixel(0, 0, 128).r, 43);
  EXPECT_EQ(pixel(0, 128, 128).r, 1);
  for (int i = 1; i < kTextureSide * kTextureSide; ++i) {
    const TexturePixel p = pixel(0, i & 255, i >> 8);
    ASSERT_TRUE(p.r >= 1 && p.g == p.r && p.b == p.r) << "pixel " << i << " unset or not grey";
  }
}

// ---- cells ------------------------------------------------------------------

TEST_F(Generators, CellsWithoutPointsIsBlack) {
  fill_solid(0, {50, 60, 70, 77});
  const TextureInstruction ins = instruction(18, 0, 0, 0, 0, 128, 5);
  cells(&ins);
  for (int i = 0; i < kTextureSide * kTextureSide; ++i)
    ASSERT_EQ(pixel(0, i & 255, i >> 8), (TexturePixel{0, 0, 0, 77})) << "pixel " << i;
}

TEST_F(Generators, CellsOnePointDistancesWrapWithPeriod255) {
  // Seed 1 puts the only point at (41, 35). The largest distance from it is
  // 128 * sqrt(2) = 181.02 (dx and dy never exceed 128), so with gain 1 a raw
  // distance d becomes trunc(d * 255 / 181.02). Across the wrap a pixel 129
  // columns away counts as 255 - 129 = 126 away.
  struct Case {
    int x, y;
    uint8_t expected;
  };
  const Case cases[] = {
      {41, 35, 0},         // on the point: the darkest value
      {42, 35, 1},         // distance 1: 1.41
      {169, 35, 180},      // 128 columns away: 180.3
      {170, 35, 177},      // 129 columns away, wrapped: 126 -> 177.5
      {169, 163, 254},     // dx = dy = 128: the largest distance, 255 * trunc(181.02) / 181.02
  };
  const TextureInstruction ins = instruction(18, 2, 0, 0, 1, 0, 1);
  cells(&ins);
  for (const Case& c : cases)
    EXPECT_EQ(pixel(2, c.x, c.y), (TexturePixel{c.expected, c.expected, c.expected, 0}))
        << "at " << c.x << ", " << c.y;
}

TEST_F(Generators, CellsContrastSaturatesRidges) {
  // With contrast 255 the gain is almost 5: only pixels within a fifth of the
  // largest distance stay below 255.
  const TextureInstruction ins = instruction(18, 0, 0, 0, 1, 255, 1);
  cells(&ins);
  EXPECT_EQ(pixel(0, 41, 35).r, 0);
  EXPECT_EQ(pixel(0, 41 + 37, 35).r, 255);  // 37 * 4.98 * 255 / 181.02 = 259.6
  EXPECT_EQ(pixel(0, 41 + 36, 35).r, 252);  // 36 * 4.98 * 255 / 181.02 = 252.7
}

// ---- reseeding --------------------------------------------------------------

TEST_F(Generators, RandomGeneratorsDoNotDependOnEarlierDraws) {
  const TextureInstruction cases[] = {
      instruction(2, 0, 0, 0, 3, 1, 2),       // value_noise
      instruction(16, 0, 0, 0, 16, 255),      // plasma_fractal
      instruction(18, 0, 0, 0, 8, 100, 42),   // cells
  };
  for (const TextureInstruction& ins : cases) {
    texture_slots_clear();
    run_one(ins);
    const auto first = slot_bytes(0);
    texture_slots_clear();
    rand_seed(12345);
    for (int k = 0; k < 17; ++k) rand_next();
    run_one(ins);
    EXPECT_EQ(slot_bytes(0), first) << "opcode " << int(ins.opcode);
  }
}

// ---- the simple generators --------------------------------------------------

TEST_F(Generators, ClearZeroesEveryByte) {
  fill_slot(3, busy);
  const TextureInstruction ins = instruction(0, 3, 0, 0);
  clear(&ins);
  EXPECT_EQ(slot_bytes(3), std::vector<unsigned char>(kTextureBytes, 0));
}

TEST_F(Generators, SinePlasmaValues) {
  struct Case {
    int p0, p1, x, y;
    uint8_t expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 190},    // (cos 0 + sin 0) * 63.5 + 127 = 190.5
      {0, 0, 200, 100, 190},
      {64, 0, 1, 0, 127},   // cos(1.57075) is just above 0
      {64, 0, 2, 0, 63},    // cos(3.1415) is just above -1: 63.5
      {0, 64, 0, 1, 254},   // 1 + sin(1.57075): the top of the range
  };
  for (const Case& c : cases) {
    fill_solid(0, {1, 2, 3, 77});
    const TextureInstruction ins = instruction(1, 0, 0, 0, c.p0, c.p1);
    sine_plasma(&ins);
    EXPECT_EQ(pixel(0, c.x, c.y), (TexturePixel{c.expected, c.expected, c.expected, 77}))
        << c.p0 << ", " << c.p1 << " at " << c.x << ", " << c.y;
  }
}

TEST_F(Generators, RadialWaveGainsPerChannel) {
  struct Case {
    int p0, p1, p2, x, y;
    TexturePixel expected;  // A stays as filled (77)
  };
  const Case cases[] = {
      {128, 64, 0, 128, 128, {255, 127, 0, 77}},    // h = 1 at the centre
      {255, 200, 129, 128, 128, {255, 255, 255, 77}},  // gains above 128 saturate the centre
      {128, 128, 128, 0, 0, {3, 3, 3, 77}},         // corner: h = 1 - sin(1.414) = 0.0122
      {128, 128, 128, 0, 128, {40, 40, 40, 77}},    // edge: h = 1 - sin(1) = 0.158
  };
  for (const Case& c : cases) {
    fill_solid(1, {9, 9, 9, 77});
    const TextureInstruction ins = instruction(3, 1, 0, 0, c.p0, c.p1, c.p2);
    radial_wave(&ins);
    EXPECT_EQ(pixel(1, c.x, c.y), c.expected) << "gains " << c.p0 << " at " << c.x << ", " << c.y;
  }
}

TEST(CosineInterp, EndsAndMiddle) {
  const TexturePixel a{10, 1, 2, 3}, b{250, 4, 5, 6};
  EXPECT_EQ(cosine_interp(a, b, 0.0f), (TexturePixel{10, 10, 10, 0}));
  // k = (1 - cos(0.5 * 3.1415)) / 2 = 0.49998: 10 * 0.50002 + 250 * 0.49998
  EXPECT_EQ(cosine_interp(a, b, 0.5f).r, 129);
  EXPECT_EQ(cosine_interp(b, a, 0.5f).r, 130);
}

}  // namespace
