// The blob grid's logic without GL: masks, blob field, dance clock, stamping,
// and the init routine's arena use.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "data/figure_poses.h"
#include "runtime/arena.h"
#include "scenes/figure_grid.h"

namespace {

using Grid = std::array<uint8_t, kGridCells>;
using Mask = std::array<uint8_t, kMaskCells>;

uint8_t cell(const Grid& g, int x, int y) { return g[y * kGridColumns + x]; }

struct Masks {
  std::array<Mask, kMaskCount> storage{};
  uint8_t* table[kMaskCount];
  Masks() {
    for (int i = 0; i < kMaskCount; ++i) table[i] = storage[i].data();
    figure_masks_build(table);
  }
  uint8_t at(int mask, int c, int r) const { return storage[mask][r * kMaskColumns + c]; }
};

TEST(FigureMasks, PosesAsDrawnThenMirrored) {
  Masks m;
  for (int i = 0; i < kPoseCount; ++i)
    for (int r = 0; r < kMaskRows; ++r)
      for (int c = 0; c < kMaskColumns; ++c) {
        ASSERT_EQ(m.at(i, c, r), kFigurePoses[i][r][c] == '#' ? 255 : 0) << i << " " << c << "," << r;
        ASSERT_EQ(m.at(i + 3, c, r), m.at(i, 13 - c, r)) << i << " " << c << "," << r;
      }
  // Pose 0 reaches out at the bottom left of row 6; its mirror at the right.
  EXPECT_EQ(m.at(0, 0, 6), 255);
  EXPECT_EQ(m.at(3, 13, 6), 255);
  EXPECT_EQ(m.at(3, 0, 6), 0);
}

TEST(BlobField, CellsUnderABlobCentreAre127) {
  struct Case {
    double a1, a2;
    int x, y;  // a cell within 1 of a blob centre
  };
  const Case cases[] = {
      {0, 0, 35, 15},         // blob 1 at (35, 15)
      {3.141592, 0, 5, 15},   // blob 1 at (5, ~15)
      {3.141592, 0, 20, 0},   // blob 2 at (20, ~0): its height follows a1
      {0, 3.141592 / 2, 35, 15},  // blob 2 at (35, 30) is off the grid; blob 1 still at (35, 15)
  };
  for (const auto& c : cases) {
    Grid g{};
    blob_field_fill(g.data(), BlobAngles{c.a1, c.a2});
    EXPECT_EQ(cell(g, c.x, c.y), 127) << c.a1 << " " << c.a2;
  }
}

TEST(BlobField, FarCellWorkedByHand) {
  // Blob 1 at (35, 15), blob 2 at (20, 30). At (0, 0): d1^2 = 1450, d2^2 =
  // 1300, v = (23040 / 1300 + 28800 / 1450) / 2 = 18.79, so 255 - 18.
  Grid g{};
  blob_field_fill(g.data(), BlobAngles{0, 0});
  EXPECT_EQ(cell(g, 0, 0), 237);
  // Every cell lies between the darkest and the untouched field.
  for (uint8_t v : g) {
    ASSERT_GE(v, 127);
    ASSERT_LE(v, 255);
  }
}

TEST(BlobAngles, AdvanceAndStayWithinOneTurn) {
  struct Case {
    BlobAngles from;
    double dt;
    double a1, a2;
  };
  const double turn = 6.283184f;
  const Case cases[] = {
      {{0, 0}, 0, 0, 0},                                      // dt 0 keeps both
      {{0, 0}, 1, 1, 1.333f},                                 // the second turns 1.333 times as fast
      {{6.0, 0}, 0.5, 6.5 - turn, 0.5 * 1.333f},              // past one turn: reduced
      {{0, 0}, 20, 20 - 3 * turn, 20.0 * 1.333f - 4 * turn},    // a long frame: reduced until within
      {{turn, 0}, 0, turn, 0},                                // exactly one turn is kept
  };
  for (const auto& c : cases) {
    BlobAngles a = c.from;
    blob_angles_advance(&a, c.dt);
    EXPECT_NEAR(a.a1, c.a1, 1e-9) << c.dt;
    EXPECT_NEAR(a.a2, c.a2, 1e-9) << c.dt;
  }
  EXPECT_NEAR(BlobAngles{}.a2, 3.141592, 1e-6);
}

TEST(DanceClock, StepsEightASecondAndMayRestAtOne) {
  struct Case {
    DanceClock from;
    double dt;
    int step;
    double clock;
  };
  const Case cases[] = {
      {{0, 0.0}, 0.0, 0, 0.0},     // dt 0 keeps the step
      {{0, 0.0}, 0.5, 3, 1.0},     // clock 4: three steps given up, rests at 1
      {{0, 0.0}, 0.125, 0, 1.0},   // exactly 1 is not above 1
      {{0, 1.0}, 0.0625, 1, 0.5},  // 1.5: one step
      {{13, 0.5}, 0.125, 0, 0.5},  // wraps from 13 to 0
      {{5, 0.0}, 1.75, 4, 1.0},    // clock 14: 13 steps, from 5 round to 4
  };
  for (const auto& c : cases) {
    DanceClock d = c.from;
    dance_clock_advance(&d, c.dt);
    EXPECT_EQ(d.step, c.step) << c.from.step << " " << c.dt;
    EXPECT_DOUBLE_EQ(d.clock, c.clock) << c.from.step << " " << c.dt;
  }
}

TEST(DanceClock, MirroredMasksOnlyAtStepsSixToTwelve) {
  for (int step = 0; step < kDanceStepCount; ++step) {
    const int mask = dance_mask(step);
    ASSERT_GE(mask, 0);
    ASSERT_LT(mask, kMaskCount);
    EXPECT_EQ(mask >= 3, step >= 6 && step <= 12) << step;
    EXPECT_EQ(mask == 2, step == 5 || step == 13) << step;
  }
}

// Cells of the figure's box where `mask` is on, and all others.
void expect_stamped(const Grid& g, const Grid& before, const uint8_t* mask, bool white, int order) {
  for (int y = 0; y < kGridRows; ++y)
    for (int x = 0; x < kGridColumns; ++x) {
      const int c = x - kFigureLeft, r = y - kFigureTop;
      const bool in_box = c >= 0 && c < kMaskColumns && r >= 0 && r < kMaskRows;
      const bool on = in_box && mask[r * kMaskColumns + c];
      const int expected = on ? (white ? 255 : 0) : (white ? 0 : cell(before, x, y));
      ASSERT_EQ(cell(g, x, y), expected) << "order " << order << " cell " << x << "," << y;
    }
}

TEST(FigureStamp, WhiteOnBlackInOrdersZeroAndTwentyThreeElseCutBlack) {
  Masks m;
  struct Case {
    int order;
    bool white;
  };
  const Case cases[] = {{0, true}, {23, true}, {1, false}, {22, false}, {24, false}, {3, false}};
  for (const auto& c : cases)
    for (int mask = 0; mask < kMaskCount; ++mask) {
      Grid g{};
      blob_field_fill(g.data(), BlobAngles{1.0, 2.0});  // the blobs ran first
      const Grid before = g;
      figure_stamp(g.data(), m.table[mask], c.order);
      expect_stamped(g, before, m.table[mask], c.white, c.order);
    }
}

TEST(FigureStamp, WithoutBlobsTheCutFigureAccumulates) {
  Masks m;
  Grid g;
  g.fill(200);
  figure_stamp(g.data(), m.table[0], 22);
  figure_stamp(g.data(), m.table[2], 22);
  for (int r = 0; r < kMaskRows; ++r)
    for (int c = 0; c < kMaskColumns; ++c) {
      const bool on = m.at(0, c, r) || m.at(2, c, r);
      ASSERT_EQ(cell(g, kFigureLeft + c, kFigureTop + r), on ? 0 : 200) << c << "," << r;
    }
}

// ---- the init routine and the handlers over the arena ------------------------

// Grid, pointer table and six masks, each rounded up to 4 bytes.
constexpr int kInitBytes = kGridCells + kMaskCount * static_cast<int>(sizeof(uint8_t*)) + kMaskCount * 184;

TEST(FigureGridInit, TakesItsPiecesFromTheArenaOrFails) {
  struct Case {
    int arena_bytes;
    int result;
  };
  const Case cases[] = {
      {kInitBytes, 1},
      {kInitBytes - 4, 0},           // the last mask does not fit
      {kGridCells + 4, 0},           // no room for the pointer table
      {kGridCells - 4, 0},           // not even the grid
  };
  for (const auto& c : cases) {
    ASSERT_EQ(arena_init(c.arena_bytes), 1);
    EXPECT_EQ(figure_grid_init(), c.result) << c.arena_bytes;
    EXPECT_EQ(figure_grid_cells() != nullptr, c.result == 1) << c.arena_bytes;
    if (c.result) {
      EXPECT_EQ(arena_remaining(), 0);
    }
  }
  arena_release();
}

TEST(FigureGridInit, PointerTableStaysAlignedAfterAnOddStep) {
  ASSERT_EQ(arena_init(kInitBytes + 8), 1);
  // An earlier user leaves the cursor 4 past a multiple of 8; the init skips
  // 4 more bytes so that the pointer table is aligned (UBSan checks the stores).
  ASSERT_NE(arena_alloc(4), nullptr);
  EXPECT_EQ(figure_grid_init(), 1);
  EXPECT_EQ(arena_remaining(), 0);
  arena_release();
}

TEST(FigureGridHandlers, StampAfterBlobsInEachOrder) {
  ASSERT_EQ(arena_init(kInitBytes), 1);
  ASSERT_EQ(figure_grid_init(), 1);
  const uint8_t* cells = figure_grid_cells();
  // Order 0 after the blobs: black everywhere but the figure.
  figure_grid_blobs(0, 0, 0, 0.3);
  figure_grid_stamp(0, 0, 0, 0.3);
  int white = 0;
  for (int i = 0; i < kGridCells; ++i) {
    const int x = i % kGridColumns, y = i / kGridColumns;
    const bool in_box = x >= kFigureLeft && x < kFigureLeft + kMaskColumns && y >= kFigureTop &&
                        y < kFigureTop + kMaskRows;
    ASSERT_TRUE(cells[i] == 0 || (in_box && cells[i] == 255)) << x << "," << y;
    white += cells[i] == 255;
  }
  EXPECT_GT(white, 20);
  // Order 22: the field is back, with a black figure in it.
  figure_grid_blobs(22, 0, 0, 0.0);
  figure_grid_stamp(22, 0, 0, 0.0);
  int black = 0;
  for (int i = 0; i < kGridCells; ++i) {
    ASSERT_TRUE(cells[i] == 0 || cells[i] >= 127) << i;
    black += cells[i] == 0;
  }
  EXPECT_EQ(black, white);  // dt 0: the same mask, now cut out
  arena_release();
}

}  // namespace
