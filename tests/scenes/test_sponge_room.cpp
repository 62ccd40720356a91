// The sponge room without GL: sponge cells, the tunnel's sponge places, the
// cube table, the four-way mirror and the room's turning.
#include "scenes/sponge_room.h"

#include "data/sponge_room.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace {

TEST(SpongePitch, ThreeToTheLevelsLeft) {
  const struct {
    int depth, max_depth, pitch;
  } cases[] = {{0, 2, 27}, {1, 2, 9}, {2, 2, 3}, {0, 0, 3}, {1, 3, 27}};
  for (const auto& c : cases) EXPECT_EQ(sponge_pitch(c.depth, c.max_depth), c.pitch) << c.depth << " of " << c.max_depth;
}

TEST(SpongeOffsets, TwentySubCubesWithAtMostOneZeroInDrawingOrder) {
  std::set<std::tuple<int, int, int>> seen;
  for (const auto& o : kSpongeOffsets) {
    const int zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
    EXPECT_LE(zeros, 1);
    for (int v : o) EXPECT_TRUE(v >= -1 && v <= 1);
    seen.insert({o[1], o[2], o[0]});  // drawing order: y, then z, then x
  }
  EXPECT_EQ(seen.size(), 20u);
  // A set iterates in ascending order: the table must list them the same way.
  int i = 0;
  for (const auto& [y, z, x] : seen) {
    EXPECT_EQ(kSpongeOffsets[i][0], x) << i;
    EXPECT_EQ(kSpongeOffsets[i][1], y) << i;
    EXPECT_EQ(kSpongeOffsets[i][2], z) << i;
    ++i;
  }
}

TEST(SpongeCells, CountsPerLevelAndCapacity) {
  std::vector<SpongeCell> cells(kSpongeCellLimit);
  const struct {
    int depth, max_depth, capacity, count;
  } cases[] = {
      {2, 2, kSpongeCellLimit, 20},
      {1, 2, kSpongeCellLimit, 400},
      {0, 2, kSpongeCellLimit, 8000},
      {2, 2, 20, 20},                // exactly fits
      {2, 2, 19, 0},                 // does not: nothing drawn
      {0, 3, kSpongeCellLimit, 0},   // 160000 cells
      {3, 2, kSpongeCellLimit, 0},   // past the deepest level
      {-1, 2, kSpongeCellLimit, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sponge_cells(c.depth, c.max_depth, cells.data(), c.capacity), c.count)
        << c.depth << " of " << c.max_depth << " in " << c.capacity;
}

TEST(SpongeCells, FirstCellsOfALevel3SpongeInDrawingOrder) {
  std::vector<SpongeCell> cells(kSpongeCellLimit);
  ASSERT_EQ(sponge_cells(0, 2, cells.data(), kSpongeCellLimit), 8000);
  const SpongeCell first[] = {
      {-39, -39, -39},  // corner sub-cube of each level: -27 - 9 - 3
      {-36, -39, -39},  // the next cell along x
      {-33, -39, -39},
      {-39, -39, -36},  // then along z (no cell at the middle of an edge's face)
      {-33, -39, -36},
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[i].x, first[i].x) << i;
    EXPECT_EQ(cells[i].y, first[i].y) << i;
    EXPECT_EQ(cells[i].z, first[i].z) << i;
  }
  // The 21st cell starts the second sub-cube of the smallest pitch: one 9 on.
  EXPECT_EQ(cells[20].x, -39 + 9);
  EXPECT_EQ(cells[20].y, -39);
  EXPECT_EQ(cells[20].z, -39);
  EXPECT_EQ(cells[7999].x, 39);
  EXPECT_EQ(cells[7999].y, 39);
  EXPECT_EQ(cells[7999].z, 39);
}

// The digits of a cell coordinate 27a + 9b + 3c, each -1, 0 or 1, as
// {c, b, a} (balanced base 3 of v / 3).
void balanced_digits(int v, int out[3]) {
  int u = v / 3;
  for (int i = 0; i < 3; ++i) {
    int d = ((u % 3) + 3) % 3;
    if (d == 2) d = -1;
    out[i] = d;
    u = (u - d) / 3;
  }
}

TEST(SpongeCells, ExactlyTheCellsOfAMengerSponge) {
  // A cell is kept when at no pitch more than one of its three digits is 0.
  std::vector<SpongeCell> cells(kSpongeCellLimit);
  const int n = sponge_cells(0, 2, cells.data(), kSpongeCellLimit);
  std::set<std::tuple<int, int, int>> listed;
  for (int i = 0; i < n; ++i) listed.insert({cells[i].x, cells[i].y, cells[i].z});
  EXPECT_EQ(listed.size(), 8000u);  // no cell twice

  int solid_count = 0;
  for (int x = -39; x <= 39; x += 3)
    for (int y = -39; y <= 39; y += 3)
      for (int z = -39; z <= 39; z += 3) {
        int dx[3], dy[3], dz[3];
        balanced_digits(x, dx);
        balanced_digits(y, dy);
        balanced_digits(z, dz);
        bool solid = true;
        for (int level = 0; level < 3; ++level)
          if ((dx[level] == 0) + (dy[level] == 0) + (dz[level] == 0) > 1) solid = false;
        solid_count += solid;
        EXPECT_EQ(listed.count({x, y, z}), solid ? 1u : 0u) << x << "," << y << "," << z;
      }
  EXPECT_EQ(solid_count, 8000);
}

TEST(SpongePlaces, TwelveSpongesAroundTheTunnel) {
  const float want[12][3] = {
      {81, 0, -243}, {-81, 0, -243}, {0, 81, -243},  {0, -81, -243},   // far layer: edges
      {81, -81, -162}, {81, 81, -162}, {-81, 81, -162}, {-81, -81, -162},  // middle: corners
      {81, 0, -81},  {-81, 0, -81},  {0, 81, -81},   {0, -81, -81},    // near layer: edges
  };
  float got[12][3];
  sponge_places(got);
  for (int i = 0; i < 12; ++i) {
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(got[i][a], want[i][a]) << "sponge " << i << " axis " << a;
    EXPECT_FALSE(got[i][0] == 0 && got[i][1] == 0) << "sponge " << i << " blocks the tunnel";
  }
}

TEST(CubeFaces, CornersOnTheFacePlaneWoundAboutTheNormal) {
  for (int f = 0; f < 6; ++f) {
    const CubeFace& face = kCubeFaces[f];
    const float* n = face.normal;
    for (const CubeCorner& c : face.corner) {
      EXPECT_FLOAT_EQ(c.x * n[0] + c.y * n[1] + c.z * n[2], 1.5f) << "face " << f;
      EXPECT_TRUE(c.s == 0 || c.s == 1) << "face " << f;
      EXPECT_TRUE(c.t == 0 || c.t == 1) << "face " << f;
    }
    // Counter-clockwise seen from outside: the edges turn about the normal.
    const CubeCorner* q = face.corner;
    for (int i = 0; i < 4; ++i) {
      const CubeCorner& a = q[i];
      const CubeCorner& b = q[(i + 1) % 4];
      const CubeCorner& c = q[(i + 2) % 4];
      const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
      const float e2[3] = {c.x - b.x, c.y - b.y, c.z - b.z};
      const float turn[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      EXPECT_GT(turn[0] * n[0] + turn[1] * n[1] + turn[2] * n[2], 0) << "face " << f << " corner " << i;
    }
    // The texture's four corners each once.
    std::set<std::pair<float, float>> st;
    for (const CubeCorner& c : face.corner) st.insert({c.s, c.t});
    EXPECT_EQ(st.size(), 4u) << "face " << f;
  }
}

TEST(MirrorFourWays, EachSourcePixelToFourPlaces) {
  // 2 x 2 source, pixel value = 10 * row + column (+ channel).
  uint8_t quarter[2 * 2 * 4];
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 4; ++c) quarter[(r * 2 + k) * 4 + c] = static_cast<uint8_t>(10 * r + k + 100 * c / 4);
  uint8_t out[4 * 4 * 4] = {};
  mirror_four_ways(quarter, 2, out);
  // Rows from the bottom; each entry names the source pixel as 10 r + k.
  const int want[4][4] = {
      { 0,  1,  1,  0},
      {10, 11, 11, 10},
      {10, 11, 11, 10},
      { 0,  1,  1,  0},
  };
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(out[(r * 4 + k) * 4 + c], want[r][k] + 100 * c / 4) << r << "," << k << "," << c;
}

// ---- the turning ----------------------------------------------------------------

struct SpinFrame {
  int row;
  double dt;
  double pitch, yaw, pitch_speed, yaw_speed;  // after the frame
};

void run_frames(SpongeSpin* spin, const SpinFrame* frames, int count) {
  for (int i = 0; i < count; ++i) {
    const SpinFrame& f = frames[i];
    sponge_spin_step(spin, f.row, f.dt);
    EXPECT_DOUBLE_EQ(spin->pitch, f.pitch) << "frame " << i;
    EXPECT_DOUBLE_EQ(spin->yaw, f.yaw) << "frame " << i;
    EXPECT_DOUBLE_EQ(spin->pitch_speed, f.pitch_speed) << "frame " << i;
    EXPECT_DOUBLE_EQ(spin->yaw_speed, f.yaw_speed) << "frame " << i;
  }
}

TEST(SpongeSpin, OneKickPerRhythmRowThenBrakes) {
  const SpinFrame frames[] = {
      // row  dt     pitch    yaw      speeds after
      {0, 0.125, 28.125, 56.25, 112.5, 225},  // first frame: row 0 is new and a rhythm row
      {0, 0.125, 42.1875, 84.375, 0, 0},      // same row: no second kick, brakes to rest
      {1, 0.125, 42.1875, 84.375, 0, 0},      // not a rhythm row: stays
      {5, 0.125, 42.1875, 84.375, 0, 0},
      {6, 0.0, 42.1875, 84.375, 225, 450},    // kick with no time: nothing moves yet
      {6, 0.0, 42.1875, 84.375, 225, 450},
      {6, 0.0625, 56.25, 112.5, 168.75, 337.5},
      {7, 0.5, 140.625, 281.25, 0, 0},        // a long frame; speeds stop at 0
  };
  SpongeSpin spin;
  run_frames(&spin, frames, sizeof(frames) / sizeof(frames[0]));
}

TEST(SpongeSpin, SteadySpinPastRow48WhateverTheSpeeds) {
  const SpinFrame frames[] = {
      // row  dt     pitch    yaw      speeds after
      {48, 0.0, 0, 0, 225, 450},      // the last kick of the pattern
      {49, 0.25, 11.25, 22.5, 225, 450},  // 45 and 90 a second; speeds kept
      {55, 0.5, 33.75, 67.5, 225, 450},
      {63, 0.25, 45, 90, 225, 450},
      {0, 0.0, 45, 90, 225, 450},     // row 0 of the next pattern: a new kick
      {0, 0.125, 73.125, 146.25, 112.5, 225},
  };
  SpongeSpin spin;
  run_frames(&spin, frames, sizeof(frames) / sizeof(frames[0]));
}

TEST(SpongeSpin, AnglesWrapIntoOneTurn) {
  SpongeSpin spin;
  spin.pitch = 350;
  spin.yaw = 300;
  spin.seen.last_row = 50;
  sponge_spin_step(&spin, 50, 1.0);  // steady: +45, +90
  EXPECT_DOUBLE_EQ(spin.pitch, 35);
  EXPECT_DOUBLE_EQ(spin.yaw, 30);
  spin.pitch = 360;
  sponge_spin_step(&spin, 50, 0.0);
  EXPECT_DOUBLE_EQ(spin.pitch, 360);  // a full turn is not above one turn
  spin.yaw = 10;
  sponge_spin_step(&spin, 50, 8.0);   // 720 degrees in one frame
  EXPECT_DOUBLE_EQ(spin.yaw, 10);
}

TEST(SpongeSpin, AKickTurnsAboutAQuarterOfTheAngles) {
  // In small steps a kick's turn approaches 28.125 and 56.25 degrees.
  SpongeSpin spin;
  for (int frame = 0; frame < 1024; ++frame) sponge_spin_step(&spin, 0, 1.0 / 4096);
  EXPECT_NEAR(spin.pitch, 28.125, 0.05);
  EXPECT_NEAR(spin.yaw, 56.25, 0.1);
  EXPECT_DOUBLE_EQ(spin.pitch_speed, 0);
}

}  // namespace
