// The morphing surface drawn in a real context and read back.
#include "scenes/surface.h"

#include "runtime/arena.h"
#include "runtime/scene.h"
#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kView = 256;  // the off-screen region the show draws into

class SurfaceGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_TRUE(arena_init(kArenaSize));
    ASSERT_TRUE(texture_program_init());  // texture 6 for the textured looks
  }
  static void TearDownTestSuite() { arena_release(); }

  void SetUp() override {
    ASSERT_TRUE(test_gl_open());
    surface_init();
  }

  // The start of the Scenes these handlers run in.
  static void clear_frame() {
    clear_black(0, 0, 0, 0);
    offscreen_viewport(0, 0, 0, 0);
  }

  // The region's pixels after one call of `handler`.
  static std::vector<uint8_t> frame(SceneHandler handler, int order, int row, double dt) {
    clear_frame();
    handler(order, row, 0, dt);
    return test_read_pixels(0, 0, kView, kView);
  }

  // Slides the blob to the centre on a row past 47, then lets the wobble,
  // which follows the tumble one frame late, catch up: from here frames
  // with dt 0 draw the same shape.
  static void centre_the_blob(int order) {
    frame(surface_plain, order, 48, 1.0);
    frame(surface_plain, order, 48, 0);
  }

  static int lit_pixels(const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] + px[i + 1] + px[i + 2] > 0;
    return n;
  }
};

TEST_F(SurfaceGl, SlidesInFromOutOfSightOnRow48) {
  EXPECT_EQ(lit_pixels(frame(surface_plain, 1, 47, 0.25)), 0);  // still at (10, 10): out of view
  const std::vector<uint8_t> in = frame(surface_plain, 1, 48, 1.0);  // one second of sliding: centred
  EXPECT_GT(lit_pixels(in), kView * kView / 8);
  const uint8_t* centre = &in[(128 * kView + 128) * 4];
  EXPECT_GT(centre[0], 0);
  // Only the current region is drawn into.
  EXPECT_EQ(test_pixel(kView + 10, 128).g, 0);
  EXPECT_EQ(test_pixel(128, kView + 10).g, 0);
}

TEST_F(SurfaceGl, LeavesNoStateBehind) {
  clear_frame();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  surface_beat_textured(4, 4, 0, 0.1);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glDisable(GL_BLEND);
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT1, GL_TEXTURE_2D, GL_COLOR_MATERIAL}) EXPECT_FALSE(glIsEnabled(cap)) << cap;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfaceGl, DimmerLightWithAmbientFromOrder4) {
  // With the scene's global ambient of 0.2 a blob pixel is 0.2 + the
  // light's ambient + its diffuse x N.L: 0.2 + N.L before order 4, at least
  // 0.4 from order 4 on.
  centre_the_blob(3);
  const std::vector<uint8_t> bright = frame(surface_plain, 3, 50, 0);
  const std::vector<uint8_t> dim = frame(surface_plain, 4, 50, 0);
  int bright_max = 0, bright_min = 255, dim_min = 255, dim_darker = 0;
  for (size_t i = 0; i < dim.size(); i += 4) {
    if (!bright[i]) continue;  // not on the blob
    bright_max = std::max<int>(bright_max, bright[i]);
    bright_min = std::min<int>(bright_min, bright[i]);
    dim_min = std::min<int>(dim_min, dim[i]);
    dim_darker += dim[i] + 2 < bright[i];
  }
  EXPECT_EQ(bright_max, 255);  // facing the light
  EXPECT_LT(bright_min, 80);   // edges turned away from it: little more than 0.2
  EXPECT_GE(dim_min, 100);     // 0.4 everywhere
  EXPECT_GT(dim_darker, 0);    // and darker where the light falls full
}

TEST_F(SurfaceGl, TexturedLooksUseTexture6AndTheBeatLookFollowsTheBeatRows) {
  ASSERT_NE(texture_id(6), 0u);
  centre_the_blob(4);
  const std::vector<uint8_t> plain = frame(surface_plain, 4, 50, 0);
  const std::vector<uint8_t> textured = frame(surface_textured, 4, 50, 0);
  EXPECT_NE(plain, textured);
  // Row 0 of order 4 is no beat row: the beat look starts untextured, then
  // turns textured on beat row 4 and plain again on beat row 11.
  EXPECT_EQ(frame(surface_beat_textured, 4, 0, 0), plain);
  EXPECT_EQ(frame(surface_beat_textured, 4, 4, 0), textured);
  EXPECT_EQ(frame(surface_beat_textured, 4, 5, 0), textured);
  EXPECT_EQ(frame(surface_beat_textured, 4, 11, 0), plain);
}

}  // namespace
