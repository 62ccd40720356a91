// Batches of vertices drawn through runtime/immediate in a real context and
// read back: the attributes land where immediate mode would put them, and a
// batch longer than the helper's arrays is drawn whole.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "runtime/immediate.h"
#include "support/gl_context.h"

namespace {

constexpr int kWidth = 200, kHeight = 120;

struct ImmediateDrawing : ::testing::Test {
  static void SetUpTestSuite() { ASSERT_TRUE(test_gl_open(kWidth, kHeight)); }
  static void TearDownTestSuite() { test_gl_close(); }
  void SetUp() override {
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, kWidth, 0, kHeight, -1, 1);  // one unit per pixel, y up
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glShadeModel(GL_FLAT);
    glClearColor(0, 0, 1, 1);  // blue: anything not drawn shows
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

void quad(float x0, float y0, float x1, float y1) {
  imm_vertex(x0, y0);
  imm_vertex(x1, y0);
  imm_vertex(x1, y1);
  imm_vertex(x0, y1);
}

TEST_F(ImmediateDrawing, VerticesBeforeTheFirstColourGivenTakeTheCurrentOne) {
  glColor4f(1, 0, 0, 1);
  imm_begin(GL_QUADS);
  quad(0, 0, 100, kHeight);  // no colour given yet: the current red
  imm_colour(0, 1, 0, 1);
  quad(100, 0, kWidth, kHeight);
  imm_end();

  const Rgba left = test_pixel(50, 60), right = test_pixel(150, 60);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.g, 0);
  EXPECT_EQ(right.r, 0);
  EXPECT_EQ(right.g, 255);
}

TEST_F(ImmediateDrawing, ABatchLongerThanTheArraysIsDrawnWholeEachQuadInItsPlace) {
  // One quad a pixel, 24,000 of them (96,000 vertices), each coloured by its
  // own index.
  imm_begin(GL_QUADS);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int i = y * kWidth + x;
      imm_colour(static_cast<float>(i & 255) / 255.0f, static_cast<float>(i >> 8) / 255.0f, 0, 1);
      quad(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 1), static_cast<float>(y + 1));
    }
  imm_end();

  const std::vector<uint8_t> pixels = test_read_pixels(0, 0, kWidth, kHeight);
  int wrong = 0;
  for (int i = 0; i < kWidth * kHeight; ++i)
    if (pixels[i * 4] != (i & 255) || pixels[i * 4 + 1] != (i >> 8) || pixels[i * 4 + 2] != 0) ++wrong;
  EXPECT_EQ(wrong, 0);
}

}  // namespace
