// The block mesh builder without GL: which faces each filled cell gets, their
// order, winding and place, and the palette lookup.
#include "scenes/block_mesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr uint8_t E = 255;                // an empty cell
constexpr uint8_t kNoEntries[] = {0};     // every cell its own grey

std::vector<BlockBox> walk(const std::vector<uint8_t>& grid, int cols, int rows, const uint8_t* palette = kNoEntries,
                           float z_centre = 0, float depth = 1, float s = 1) {
  std::vector<BlockBox> boxes;
  const int n = block_mesh_walk(
      grid.data(), palette, cols, rows, z_centre, depth, s,
      [](const BlockBox& box, void* user) { static_cast<std::vector<BlockBox>*>(user)->push_back(box); }, &boxes);
  EXPECT_EQ(n, static_cast<int>(boxes.size()));
  return boxes;
}

int face_total(const std::vector<BlockBox>& boxes) {
  int n = 0;
  for (const BlockBox& b : boxes) n += b.face_count;
  return n;
}

TEST(BlockMesh, FacesPerGrid) {
  const struct {
    const char* what;
    int cols, rows;
    std::vector<uint8_t> grid;
    int boxes, faces;
  } cases[] = {
      {"one cell", 1, 1, {7}, 1, 6},
      {"two side by side", 2, 1, {7, 7}, 2, 10},
      {"two stacked", 1, 2, {7, 7}, 2, 10},
      {"a 2 x 2 square", 2, 2, {1, 2, 3, 4}, 4, 16},
      {"diagonal neighbours share no side", 2, 2, {7, E, E, 7}, 2, 12},
      {"an L of three", 2, 2, {7, 7, 7, E}, 3, 14},
      {"a hole in a ring of eight", 3, 3, {1, 1, 1, 1, E, 1, 1, 1, 1}, 8, 32},
      {"all empty", 3, 2, {E, E, E, E, E, E}, 0, 0},
      {"value 254 is filled", 1, 1, {254}, 1, 6},
      {"value 0 is filled", 1, 1, {0}, 1, 6},
  };
  for (const auto& c : cases) {
    const std::vector<BlockBox> boxes = walk(c.grid, c.cols, c.rows);
    EXPECT_EQ(static_cast<int>(boxes.size()), c.boxes) << c.what;
    EXPECT_EQ(face_total(boxes), c.faces) << c.what;
  }
}

TEST(BlockMesh, NoDimensionsNoBoxes) {
  const uint8_t grid[4] = {1, 2, 3, 4};
  int calls = 0;
  const auto count = [](const BlockBox&, void* user) { ++*static_cast<int*>(user); };
  const struct {
    int cols, rows;
  } cases[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -3}};
  for (const auto& c : cases) EXPECT_EQ(block_mesh_walk(grid, kNoEntries, c.cols, c.rows, 0, 1, 1, count, &calls), 0);
  EXPECT_EQ(calls, 0);
}

// The faces of a lone cell, in order, each with its normal.
TEST(BlockMesh, LoneCellFacesInOrder) {
  const std::vector<BlockBox> boxes = walk({9}, 1, 1);
  ASSERT_EQ(boxes.size(), 1u);
  const float normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
  ASSERT_EQ(boxes[0].face_count, 6);
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(boxes[0].face[f].normal[k], normals[f][k]) << "face " << f;
  // The back face's corners as listed: (x0,y0), (x0,y1), (x1,y1), (x1,y0).
  const float back[4][3] = {{-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}};
  for (int v = 0; v < 4; ++v)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(boxes[0].face[0].corner[v][k], back[v][k]) << "corner " << v;
}

// Which side faces a cell keeps depends on its own neighbours only.
TEST(BlockMesh, SideFacesOnlyTowardsEmptyOrEdge) {
  // Row 0 is the bottom row:  row 1: E 7 E
  //                           row 0: 7 7 7
  const std::vector<BlockBox> boxes = walk({7, 7, 7, E, 7, E}, 3, 2);
  ASSERT_EQ(boxes.size(), 4u);
  const struct {
    int box;
    std::vector<std::array<float, 3>> sides;  // the normals after back and front
  } cases[] = {
      {0, {{0, -1, 0}, {0, 1, 0}, {-1, 0, 0}}},  // left end: bottom, top, left
      {1, {{0, -1, 0}}},                         // middle: only its bottom is open
      {2, {{0, -1, 0}, {0, 1, 0}, {1, 0, 0}}},   // right end: bottom, top, right
      {3, {{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}}},   // the cell on top: top, right, left
  };
  for (const auto& c : cases) {
    const BlockBox& b = boxes[c.box];
    ASSERT_EQ(b.face_count, 2 + static_cast<int>(c.sides.size())) << "box " << c.box;
    for (size_t i = 0; i < c.sides.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(b.face[2 + i].normal[k], c.sides[i][k]) << "box " << c.box << " side " << i;
  }
}

// Every face winds counter-clockwise seen from outside: the cross product of
// its first two edges points along its normal, and it lies on the side of
// the box its normal points to.
TEST(BlockMesh, FacesWindOutwardsOnTheirSide) {
  const std::vector<BlockBox> boxes = walk({3, E, 3, 3}, 2, 2, kNoEntries, 2.0f, 3.0f, 2.0f);
  ASSERT_EQ(boxes.size(), 3u);
  for (const BlockBox& b : boxes) {
    float centre[3] = {0, 0, 0};
    for (int f = 0; f < 2; ++f)  // back and front: together all eight corners
      for (const float* v : b.face[f].corner)
        for (int k = 0; k < 3; ++k) centre[k] += v[k] / 8;
    for (int f = 0; f < b.face_count; ++f) {
      const BlockFace& face = b.face[f];
      const float* a = face.corner[0];
      const float e1[3] = {face.corner[1][0] - a[0], face.corner[1][1] - a[1], face.corner[1][2] - a[2]};
      const float e2[3] = {face.corner[2][0] - a[0], face.corner[2][1] - a[1], face.corner[2][2] - a[2]};
      const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
      const float along = n[0] * face.normal[0] + n[1] * face.normal[1] + n[2] * face.normal[2];
      const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      EXPECT_GT(along, 0.999f * len) << "face " << f;
      for (const float* v : face.corner) {
        const float out = (v[0] - centre[0]) * face.normal[0] + (v[1] - centre[1]) * face.normal[1] +
                          (v[2] - centre[2]) * face.normal[2];
        EXPECT_GT(out, 0.0f) << "face " << f;
      }
    }
  }
}

TEST(BlockMesh, ExtentsOfA24By12Picture) {
  std::vector<uint8_t> grid(24 * 12, 5);
  const std::vector<BlockBox> boxes = walk(grid, 24, 12, kNoEntries, 0.0f, 8.0f, 1.0f);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (const BlockBox& b : boxes)
    for (int f = 0; f < b.face_count; ++f)
      for (const float* v : b.face[f].corner)
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::fmin(lo[k], v[k]);
          hi[k] = std::fmax(hi[k], v[k]);
        }
  const float want_lo[3] = {-12, -6, -4}, want_hi[3] = {12, 6, 4};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(lo[k], want_lo[k]) << "axis " << k;
    EXPECT_EQ(hi[k], want_hi[k]) << "axis " << k;
  }
  // A full grid has only its rim: 288 boxes, fronts and backs, plus the rim's sides.
  EXPECT_EQ(face_total(boxes), 2 * 288 + 2 * 24 + 2 * 12);
}

TEST(BlockMesh, RowZeroIsLowestAndDepthIsCentredOnZCentre) {
  const std::vector<BlockBox> boxes = walk({4, E}, 1, 2, kNoEntries, -4.5f, 1.0f, 2.0f);
  ASSERT_EQ(boxes.size(), 1u);
  const BlockFace& front = boxes[0].face[1];
  EXPECT_EQ(front.corner[0][1], -2.0f);  // y0: the bottom edge
  EXPECT_EQ(front.corner[2][1], 0.0f);   // y1
  EXPECT_EQ(front.corner[0][2], -4.0f);  // zf = -4.5 + 0.5
  EXPECT_EQ(boxes[0].face[0].corner[0][2], -5.0f);  // zb
}

// Corners are running sums of s, not products of the index and s.
TEST(BlockMesh, ColumnsAdvanceByAddingTheCellSize) {
  const int cols = 30;
  std::vector<uint8_t> grid(cols, E);
  grid[cols - 1] = 1;
  const float s = 0.1f;
  const std::vector<BlockBox> boxes = walk(grid, cols, 1, kNoEntries, 0, 1, s);
  ASSERT_EQ(boxes.size(), 1u);
  float x0 = static_cast<float>(cols) * s * -0.5f;
  for (int c = 0; c < cols - 1; ++c) x0 += s;
  EXPECT_EQ(boxes[0].face[0].corner[0][0], x0);
  EXPECT_EQ(boxes[0].face[0].corner[2][0], x0 + s);
}

TEST(BlockPalette, FirstMatchingKeyElseOwnGrey) {
  // key, red, green, blue per entry; key 198 is listed twice.
  const uint8_t palette[] = {3,
                             198, 150, 0,   0,
                             185, 120, 0,   0,
                             198, 0,   255, 0};
  const float k = 0.003921569f;
  const struct {
    const uint8_t* palette;
    uint8_t value;
    float rgb[3];
  } cases[] = {
      {palette, 198, {150 * k, 0, 0}},        // the first of the repeated key
      {palette, 185, {120 * k, 0, 0}},
      {palette, 100, {100 * k, 100 * k, 100 * k}},  // no entry: its own grey
      {palette, 0, {0, 0, 0}},
      {kNoEntries, 198, {198 * k, 198 * k, 198 * k}},
      {kNoEntries, 254, {254 * k, 254 * k, 254 * k}},
  };
  for (const auto& c : cases) {
    float rgb[3];
    block_palette_colour(c.palette, c.value, rgb);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], c.rgb[i]) << int(c.value) << " channel " << i;
  }
  // The boxes carry the palette's colour with alpha 1.
  const std::vector<BlockBox> boxes = walk({198, 60}, 2, 1, palette);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].colour[0], 150 * k);
  EXPECT_EQ(boxes[0].colour[1], 0.0f);
  EXPECT_EQ(boxes[0].colour[3], 1.0f);
  EXPECT_EQ(boxes[1].colour[1], 60 * k);
}

}  // namespace
