// Overlays drawn in a real context and read back.
#include "screen/overlays.h"

#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

namespace {

class OverlaysGl : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test_gl_open()); }
  static void clear_to(float grey) {
    glViewport(0, 0, 640, 480);
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

// Window rows counted from the bottom for centre-origin y (downwards).
int window_row(int y) { return 240 - y; }

TEST_F(OverlaysGl, GlowBandsSwitchOnTheBandRows) {
  // At y = 50 only the wide band is lit; at y = -50 both are.
  const struct {
    int row;
    bool wide;
  } cases[] = {
      {5, false}, {6, true},   {15, true},  {16, false}, {21, false}, {22, true},  {31, true},
      {32, false}, {37, false}, {38, true}, {47, true},  {48, false}, {63, false},
  };
  for (const auto& c : cases) {
    clear_to(0);
    glow_bands(0, c.row, 0, 0);
    const Rgba below = test_pixel(320, window_row(50));
    const Rgba above = test_pixel(320, window_row(-50));
    EXPECT_NEAR(below.r, c.wide ? 128 : 0, 1) << "row " << c.row;
    EXPECT_NEAR(above.r, 128, 1) << "row " << c.row;
  }
}

TEST_F(OverlaysGl, BandEdgesAreSoft) {
  clear_to(0);
  glow_bands(0, 0, 0, 0);  // narrow band: body -90..0, soft edge 0..20
  EXPECT_NEAR(test_pixel(320, window_row(10)).g, 64, 3);  // half-way down the edge
  EXPECT_EQ(test_pixel(320, window_row(30)).g, 0);
  EXPECT_EQ(test_pixel(320, window_row(-120)).g, 0);
}

TEST_F(OverlaysGl, FlashCoversOnlyTheCurrentViewport) {
  clear_to(0);
  glViewport(0, 0, 256, 256);
  flash_row48(0, 48, 0, 0);
  EXPECT_EQ(test_pixel(0, 0).r, 255);
  EXPECT_EQ(test_pixel(255, 255).g, 255);
  EXPECT_EQ(test_pixel(256, 10).b, 0);
  EXPECT_EQ(test_pixel(10, 256).r, 0);
  EXPECT_EQ(test_pixel(639, 479).r, 0);
}

TEST_F(OverlaysGl, FadeShowsNoBlackOnANewOrderThenDarkens) {
  clear_to(1);
  fade_black_fast(9, 0, 0, 0.25);  // drawn at 0, then rises to 0.5
  EXPECT_EQ(test_pixel(320, 240).r, 255);
  clear_to(1);
  fade_black_fast(9, 1, 0, 0.25);  // drawn at 0.5
  EXPECT_NEAR(test_pixel(320, 240).r, 128, 1);
  clear_to(1);
  fade_black_fast(9, 2, 0, 0.0);  // now 1: black
  EXPECT_EQ(test_pixel(320, 240).r, 0);
}

}  // namespace
