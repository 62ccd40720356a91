// Shared set-up of the screen pass tests: a context with the multitexture
// entry points and the pattern textures, and a way to stand in for a scene.
#pragma once

#include "runtime/arena.h"
#include "screen/multitexture.h"
#include "screen/pattern_textures.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class PassFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(multitexture_init(), 1);
    ASSERT_EQ(arena_init(kArenaSize), 1);
    ASSERT_EQ(pattern_textures_init(), 1);
  }
  static void TearDownTestSuite() { arena_release(); }
};

// Clears the window to black and fills the off-screen region with one grey
// level, as a scene drawn there would; leaves the off-screen viewport set.
inline void scene_of_grey(float grey) {
  glViewport(0, 0, 640, 480);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  offscreen_viewport(0, 0, 0, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 256, 256);
  glClearColor(grey, grey, grey, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// As scene_of_grey, with a 256 x 256 RGBA image (GL row order, bottom row
// first) in the off-screen region.
inline void scene_of_image(const std::vector<uint8_t>& rgba) {
  scene_of_grey(0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRasterPos2f(-1, -1);
  glDrawPixels(256, 256, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}
