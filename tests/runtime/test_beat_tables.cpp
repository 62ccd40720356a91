#include "runtime/beat_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(BeatRow, OrdersAndRowsAgainstTheLists) {
  struct Case {
    int order, row, hit;
  };
  const Case cases[] = {
      {0, 12, 0},    // order 0 has no list
      {1, 12, 1},    // list 1
      {2, 12, 0},    // list 2 has no row 12
      {3, 63, 1},    // list 3 ends with 58..63
      {2, 63, 0},    // list 2 does not: the two differ only after row 46
      {2, 52, 1},    // ... where list 2 has 52
      {3, 52, 0},    // and list 3 has not
      {4, 46, 1},    // order 4 uses list 2
      {5, 58, 1},    // order 5 uses list 3
      {6, 44, 1},    // order 6 uses list 1
      {7, 12, 0},    // orders 7..20 have none
      {20, 4, 0},
      {21, 62, 1},   // 21, 22, 23 repeat the lists of 2, 3 and 1
      {22, 61, 1},
      {23, 27, 1},
      {24, 12, 0},   // none from order 24 on
      {1000, 4, 0},
      {-1, 12, 0},   // negative order
      {1, -1, 0},    // the list terminator is not a row
      {2, -1, 0},
      {3, 64, 0},    // rows past the pattern
  };
  for (const Case& c : cases) EXPECT_EQ(beat_row(c.order, c.row), c.hit) << c.order << ":" << c.row;
}

TEST(RhythmAndQuarterRows, AgainstTheirRowSets) {
  const int rhythm[] = {0, 6, 10, 16, 22, 26, 32, 38, 42, 48};
  int expected_rhythm[64] = {}, expected_quarter[64] = {};
  for (int r : rhythm) expected_rhythm[r] = 1;
  for (int r = 0; r <= 60; r += 4) expected_quarter[r] = 1;
  for (int row = 0; row < 64; ++row) {
    EXPECT_EQ(rhythm_row(row), expected_rhythm[row]) << row;
    EXPECT_EQ(quarter_row(row), expected_quarter[row]) << row;
  }
  for (int row : {-1, -4, -48, 64, 96}) {
    EXPECT_EQ(rhythm_row(row), 0) << row;
    EXPECT_EQ(quarter_row(row), 0) << row;
  }
  EXPECT_EQ(rhythm_row(54), 0);  // none after row 48
}

TEST(RowWatch, FirstCallIsNewThenOnlyChangesAre) {
  RowWatch w;
  const struct {
    int row;
    bool is_new;
  } frames[] = {
      {0, true},    // last_row starts at -1
      {0, false},   // same row, next frame
      {0, false},
      {1, true},
      {0, true},    // any change counts, also backwards (a new order)
      {-1, true},
  };
  for (const auto& f : frames) EXPECT_EQ(row_is_new(&w, f.row), f.is_new) << f.row;
}

TEST(BeatToggle, FlipsOncePerListedRow) {
  BeatToggle t;
  // Order 1 (beat list 1: 12, 27, 30, 44), several frames per row.
  const struct {
    int row, toggle;
  } frames[] = {
      {11, 0}, {12, 1}, {12, 1}, {12, 1},  // one flip however many frames fall on row 12
      {13, 1}, {27, 0}, {28, 0}, {30, 1},
      {30, 1}, {44, 0},
  };
  for (const auto& f : frames) EXPECT_EQ(beat_toggle_step(&t, 1, f.row), f.toggle) << f.row;
}

TEST(BeatToggle, SceneStartingOnAListedRowFlipsOnItsFirstFrame) {
  BeatToggle t;
  EXPECT_EQ(beat_toggle_step(&t, 4, 4), 1);
  // A row skipped while the Scene was not current is never seen.
  BeatToggle u;
  EXPECT_EQ(beat_toggle_step(&u, 4, 10), 0);
  EXPECT_EQ(beat_toggle_step(&u, 4, 12), 0);  // row 11 passed unseen
}

}  // namespace
