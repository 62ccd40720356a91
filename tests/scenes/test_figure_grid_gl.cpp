// The blob grid drawn in a real context and read back: each cell is a vertex
// of the mesh, so the corner cells land exactly in the viewport's corners and
// the levels between are interpolated.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "runtime/arena.h"
#include "scenes/figure_grid.h"
#include "support/gl_context.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

using Grid = std::array<uint8_t, kGridCells>;

struct GridDrawing : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_gl_open(kWidth, kHeight)); }
  static void TearDownTestSuite() { test_gl_close(); }
  void SetUp() override {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1, 0, 0, 1);  // red: anything the grid does not cover shows
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Grey level of the pixel nearest to the point (u, v) in cell units, v
  // counted down from the top row.
  static int level_at(double u, double v) {
    int px = static_cast<int>(std::lround(u * kWidth / (kGridColumns - 1)));
    int py = static_cast<int>(std::lround(v * kHeight / (kGridRows - 1)));
    px = px < 0 ? 0 : px > kWidth - 1 ? kWidth - 1 : px;
    py = py < 0 ? 0 : py > kHeight - 1 ? kHeight - 1 : py;
    Rgba p = test_pixel(px, kHeight - 1 - py);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.r, p.b);
    return p.r;
  }
};

TEST_F(GridDrawing, CornerCellsFillTheCornersAndARampStaysLinear) {
  // A plane of levels: shading it across any split of the quads gives back
  // the same plane, so every pixel can be checked against it.
  Grid g;
  auto ramp = [](double x, double y) { return 30 + 4 * x + 2 * y; };
  for (int y = 0; y < kGridRows; ++y)
    for (int x = 0; x < kGridColumns; ++x) g[y * kGridColumns + x] = static_cast<uint8_t>(ramp(x, y));
  figure_grid_draw_cells(g.data());

  struct Corner {
    int x, y;
  };
  for (Corner c : {Corner{0, 0}, Corner{39, 0}, Corner{0, 29}, Corner{39, 29}})
    EXPECT_NEAR(level_at(c.x, c.y), ramp(c.x, c.y), 1) << c.x << "," << c.y;

  const auto pixels = test_read_pixels(0, 0, kWidth, kHeight);
  for (int py = 0; py < kHeight; py += 7)
    for (int px = 0; px < kWidth; px += 7) {
      const double u = (px + 0.5) * (kGridColumns - 1) / kWidth;
      const double v = (py + 0.5) * (kGridRows - 1) / kHeight;
      const uint8_t* p = &pixels[((kHeight - 1 - py) * kWidth + px) * 4];
      ASSERT_NEAR(p[0], ramp(u, v), 1.01) << px << "," << py;
      ASSERT_EQ(p[1], p[0]);
      ASSERT_EQ(p[2], p[0]);
    }
}

TEST_F(GridDrawing, ASingleLitCellFadesToItsNeighbours) {
  Grid g{};
  g[15 * kGridColumns + 20] = 255;
  figure_grid_draw_cells(g.data());
  struct Case {
    double u, v;
    int level, tolerance;
  };
  const Case cases[] = {
      {20, 15, 255, 8},     // on the lit vertex
      {20.5, 15, 128, 8},   // half way to the next column
      {20, 14.5, 128, 8},   // half way to the row above
      {19.75, 15, 191, 8},  // a quarter of the way to the column before
      {21, 15, 0, 8},       // the neighbouring vertex keeps its own level
      {22, 16, 0, 0},       // beyond the neighbours: untouched black
      {0, 0, 0, 0},
  };
  for (const auto& c : cases) EXPECT_NEAR(level_at(c.u, c.v), c.level, c.tolerance) << c.u << "," << c.v;
}

TEST_F(GridDrawing, HandlerDrawsTheStampedGridAndRestoresState) {
  ASSERT_EQ(arena_init(8192), 1);
  ASSERT_EQ(figure_grid_init(), 1);
  figure_grid_stamp(0, 0, 0, 0);  // order 0: white figure on black
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  figure_grid_draw(0, 0, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  GLboolean depth_mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  EXPECT_EQ(depth_mask, GL_TRUE);

  // Every lit cell of the grid shows white at its vertex, every dark cell
  // away from the figure black (and grey: the red clear colour is covered).
  const uint8_t* cells = figure_grid_cells();
  for (int y = 0; y < kGridRows; ++y)
    for (int x = 0; x < kGridColumns; ++x) {
      if (cells[y * kGridColumns + x] != 255) continue;
      EXPECT_GT(level_at(x, y), 200) << x << "," << y;
    }
  for (double u : {0.0, 6.0, 12.0, 30.0, 39.0})
    for (double v : {0.0, 4.0, 25.0, 29.0}) EXPECT_EQ(level_at(u, v), 0) << u << "," << v;
  arena_release();
}

}  // namespace
