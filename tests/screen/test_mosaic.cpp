// Mosaic phase and tile layout, without GL.
#include "screen/mosaic.h"

#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(TilesPhase, StepsAtEightRadiansASecondWithinOneTurn) {
  struct Case {
    double phase, dt, expected;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0},                             // dt 0 keeps the phase
      {3.0, 0.0, 3.0},
      {kTilesTurn, 0.0, kTilesTurn},               // exactly one turn is not above it
      {0.0, 0.125, 1.0},
      {6.0, 0.125, 7.0 - kTilesTurn},              // one subtraction
      {0.0, 1.0, 8.0 - kTilesTurn},
      {0.0, 2.0, 16.0 - 2 * kTilesTurn},           // two
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(tiles_phase_step(c.phase, c.dt), c.expected) << c.phase << " + " << c.dt;
}

TEST(TilesPhase, HugeAndBrokenStepsStayInRange) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double dt : {1e3, 1e9, 1e300, std::numeric_limits<double>::max(), inf, -inf, std::nan(""), -1.0, -1e9}) {
    const double p = tiles_phase_step(1.0, dt);
    EXPECT_GE(p, 0.0) << dt;
    EXPECT_LE(p, kTilesTurn) << dt;
  }
}

TEST(TilesSizes, BreatheWithThePhase) {
  struct Case {
    double phase;
    int w, h;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {0.0, 254, 127},
      {pi / 2, 127, 254},
      {pi, 0, 127},        // 0: clamped to 1 when the tiles are laid out
      {3 * pi / 2, 126, 0},  // cos is a hair below 0 there: truncated to 126
  };
  for (const Case& c : cases) {
    int w, h;
    tiles_max_sizes(c.phase, &w, &h);
    EXPECT_EQ(w, c.w) << c.phase;
    EXPECT_EQ(h, c.h) << c.phase;
  }
}

struct Tile {
  int x, y, x2, y2;
};

void collect(void* context, int x, int y, int x2, int y2) {
  static_cast<std::vector<Tile>*>(context)->push_back({x, y, x2, y2});
}

TEST(MosaicLayout, RowsOfTilesCoverTheRegionWithinTheClampedSizes) {
  struct Case {
    int max_w, max_h;  // as given
    int w, h;          // as clamped
  };
  const Case cases[] = {{16, 16, 16, 16}, {7, 3, 7, 3}, {0, 0, 1, 1}, {-5, 300, 1, 16}, {254, 127, 16, 16}, {1, 16, 1, 16}};
  for (const Case& c : cases) {
    bool wide = false, high = false;  // some tile of some frame reaches the limit
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      rand_seed(seed);
      std::vector<Tile> tiles;
      mosaic_layout(c.max_w, c.max_h, collect, &tiles);
      ASSERT_FALSE(tiles.empty());
      int row_y = 0, row_y2 = 0, x = 0;
      for (const Tile& t : tiles) {
        if (t.x == 0) {  // a new row starts where the last one ended
          ASSERT_EQ(t.y, row_y2) << c.max_w << "x" << c.max_h;
          row_y = t.y, row_y2 = t.y2, x = 0;
          ASSERT_GE(t.y2 - t.y, 1);
          ASSERT_LE(t.y2 - t.y, c.h);
          high |= t.y2 - t.y == c.h;
        }
        ASSERT_EQ(t.y, row_y);
        ASSERT_EQ(t.y2, row_y2);
        ASSERT_EQ(t.x, x);  // tiles follow each other without gaps
        ASSERT_GE(t.x2 - t.x, 1);
        ASSERT_LE(t.x2 - t.x, c.w);
        wide |= t.x2 - t.x == c.w;
        x = t.x2;
        ASSERT_LT(t.x, 256);  // only the last tile of a row reaches past 256
        ASSERT_LT(t.y, 256);
      }
      EXPECT_GE(row_y2, 256);  // the rows reach the bottom
      if (c.w == 1 && c.h == 1) {
        EXPECT_EQ(tiles.size(), 65536u);  // the worst case: every texel a tile
      }
    }
    EXPECT_TRUE(wide && high) << c.max_w << "x" << c.max_h;
  }
}

TEST(MosaicLayout, DrawsOneNumberPerRowThenOnePerTile) {
  // The first row's height, then its tiles' widths, from the sequence itself.
  rand_seed(2024);
  const int r0 = rand_next(), r1 = rand_next(), r2 = rand_next();
  rand_seed(2024);
  std::vector<Tile> tiles;
  mosaic_layout(5, 9, collect, &tiles);
  EXPECT_EQ(tiles[0].y2, r0 % 9 + 1);
  EXPECT_EQ(tiles[0].x2, r1 % 5 + 1);
  EXPECT_EQ(tiles[1].x2 - tiles[1].x, r2 % 5 + 1);
}

}  // namespace
