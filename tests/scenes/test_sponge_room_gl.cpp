// The sponge room built and drawn in a real context and read back.
#include "scenes/sponge_room.h"

#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kRoom = 512;  // room texture size
constexpr int kView = 256;  // the off-screen region the show draws into

class SpongeRoomGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(sponge_room_init(), 1);
  }
  void SetUp() override { ASSERT_TRUE(test_gl_open()); }

  static std::vector<uint8_t> room_texels() {
    std::vector<uint8_t> t(kRoom * kRoom * 4);
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, sponge_room_texture());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
    glPopAttrib();
    return t;
  }

  // Mean grey of the n x n block of the room texture at (row, column).
  static double block_mean(const std::vector<uint8_t>& t, int row, int col, int n) {
    double sum = 0;
    for (int r = row; r < row + n; ++r)
      for (int k = col; k < col + n; ++k) sum += t[(r * kRoom + k) * 4];
    return sum / (n * n);
  }

  // The start of the Scenes the room runs in.
  static void clear_frame() {
    clear_black(0, 0, 0, 0);
    offscreen_viewport(0, 0, 0, 0);
  }
};

// The start-up leaves out the cell cubes that cannot reach the kept quarter
// of the tunnel view; the texture is the same to the byte as with every one.
TEST_F(SpongeRoomGl, LeavingOutCubesOutsideTheKeptQuarterChangesNoTexel) {
  ASSERT_EQ(sponge_room_init_every_cell(), 1);
  const std::vector<uint8_t> every_cell = room_texels();
  ASSERT_EQ(sponge_room_init(), 1);
  const std::vector<uint8_t> kept = room_texels();
  int grey_levels[256] = {};
  for (size_t i = 0; i < kept.size(); i += 4) grey_levels[kept[i]] = 1;
  int levels = 0;
  for (int g : grey_levels) levels += g;
  EXPECT_GT(levels, 50);  // a picture, not a blank
  long differing = 0;
  for (size_t i = 0; i < kept.size(); ++i) differing += kept[i] != every_cell[i];
  EXPECT_EQ(differing, 0);
}

TEST_F(SpongeRoomGl, RoomTextureIsSymmetricAboutBothMiddleLines) {
  const std::vector<uint8_t> t = room_texels();
  auto at = [&](int r, int k) { return &t[(r * kRoom + k) * 4]; };
  int mismatches = 0;
  for (int r = 0; r < kRoom; ++r)
    for (int k = 0; k < kRoom; ++k)
      for (int c = 0; c < 4; ++c) {
        const uint8_t v = at(r, k)[c];
        mismatches += v != at(r, kRoom - 1 - k)[c];
        mismatches += v != at(kRoom - 1 - r, k)[c];
        mismatches += v != at(kRoom - 1 - r, kRoom - 1 - k)[c];
      }
  EXPECT_EQ(mismatches, 0);
  // Captured without alpha, and grey: white light on grey cells in white fog.
  for (int r = 0; r < kRoom; r += 7)
    for (int k = 0; k < kRoom; k += 5) {
      const uint8_t* p = at(r, k);
      ASSERT_EQ(p[3], 255) << r << "," << k;
      ASSERT_EQ(p[0], p[1]) << r << "," << k;
      ASSERT_EQ(p[1], p[2]) << r << "," << k;
    }
}

TEST_F(SpongeRoomGl, CentreShowsTheTunnelFromDarkWallsToAWhiteEnd) {
  const std::vector<uint8_t> t = room_texels();
  // The open far end: nothing but fog-white clear colour.
  EXPECT_EQ(block_mean(t, 240, 240, 32), 255.0);
  // From the centre along the diagonal to a corner the tunnel's walls come
  // ever nearer, so less fogged and darker, block by block.
  double inner = block_mean(t, 224, 224, 32);
  for (int d = 192; d >= 0; d -= 32) {
    const double block = block_mean(t, d, d, 32);
    EXPECT_LT(block, inner - 5) << "block at " << d;
    inner = block;
  }
  EXPECT_LT(block_mean(t, 192, 192, 32), 250);  // already wall, not the open end
  EXPECT_LT(block_mean(t, 0, 0, 32), 110);       // the near walls
}

TEST_F(SpongeRoomGl, CellCubesShowAWhiteCentreCell) {
  // A level-1 sponge seen flat from the front: its front layer shows eight
  // cell faces, each a 3 x 3 grid with only the centre white, around the
  // hole through the middle.
  const int unit = 30;  // pixels per GL unit
  glViewport(0, 0, 640, 480);
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(0, 0, 9 * unit, 9 * unit);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-4.5, 4.5, -4.5, 4.5, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  EXPECT_EQ(draw_sponge(2, 2), 20);
  glPopAttrib();
  for (int v = 0; v < 9; ++v)
    for (int u = 0; u < 9; ++u) {
      const int x = u - 4, y = v - 4;  // unit centre in GL units
      const bool hole = x >= -1 && x <= 1 && y >= -1 && y <= 1;
      const bool white = (x % 3 == 0) && (y % 3 == 0) && !hole;
      const Rgba p = test_pixel(u * unit + unit / 2, v * unit + unit / 2);
      EXPECT_NEAR(p.r, hole ? 128 : white ? 255 : 0, 1) << x << "," << y;
    }
}

TEST_F(SpongeRoomGl, InitLeavesTheStateItFound) {
  glViewport(0, 0, 320, 200);
  glClearColor(0.25f, 0, 0, 0);
  sponge_room_init();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 200);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.25f);
  for (GLenum cap : {GL_FOG, GL_LIGHTING, GL_LIGHT1, GL_CULL_FACE, GL_DEPTH_TEST, GL_TEXTURE_2D})
    EXPECT_FALSE(glIsEnabled(cap)) << cap;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_NE(sponge_room_texture(), 0u);
}

TEST_F(SpongeRoomGl, RoomFillsTheRegionWithTheTunnelAheadAndWritesNoDepth) {
  clear_frame();
  sponge_room(3, 48, 0, 0);  // a kick, but no time: the eye looks straight ahead
  const std::vector<uint8_t> px = test_read_pixels(0, 0, kView, kView);
  auto grey = [&](int x, int y) { return px[(y * kView + x) * 4]; };
  EXPECT_GE(grey(128, 128), 250);  // the far end on the wall ahead
  int dark_spots = 0, unlike = 0;
  for (int y = 0; y < kView; ++y)
    for (int x = 0; x < kView; ++x) {
      dark_spots += grey(x, y) < 40;  // the darkest wall is far lighter
      unlike += std::abs(grey(x, y) - grey(kView - 1 - x, y)) > 24;
    }
  EXPECT_EQ(dark_spots, 0);
  EXPECT_LT(unlike, kView * kView / 100);  // the view is mirrored left to right too
  // Outside the region nothing is drawn; inside, depth stays as cleared.
  EXPECT_EQ(test_pixel(kView + 5, 100).r, 0);
  GLushort depth = 0;
  glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &depth);
  EXPECT_EQ(depth, 0xffff);
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  EXPECT_EQ(mask, GL_TRUE);
}

}  // namespace
