// The sponge room's picture is the same to the byte whether only the cell
// cubes that can reach the kept quarter of the tunnel view are drawn (the
// show's start-up) or every one of them.
#include "scenes/sponge_room.h"

#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRoom = 512;

std::vector<uint8_t> room_texels() {
  std::vector<uint8_t> t(kRoom * kRoom * 4);
  glPushAttrib(GL_TEXTURE_BIT);
  glBindTexture(GL_TEXTURE_2D, sponge_room_texture());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.data());
  glPopAttrib();
  return t;
}

TEST(SpongeRoomForms, LeavingOutCubesOutsideTheKeptQuarterChangesNoTexel) {
  ASSERT_TRUE(test_gl_open());
  ASSERT_EQ(sponge_room_init_every_cell(), 1);
  const std::vector<uint8_t> every_cell = room_texels();
  ASSERT_EQ(sponge_room_init(), 1);
  const std::vector<uint8_t> batched = room_texels();
  int grey_levels[256] = {};
  for (size_t i = 0; i < batched.size(); i += 4) grey_levels[batched[i]] = 1;
  int levels = 0;
  for (int g : grey_levels) levels += g;
  EXPECT_GT(levels, 50);  // a picture, not a blank
  long differing = 0;
  for (size_t i = 0; i < batched.size(); ++i) differing += batched[i] != every_cell[i];
  EXPECT_EQ(differing, 0);
}

}  // namespace
