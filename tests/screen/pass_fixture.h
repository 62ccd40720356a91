// Shared set-up of the screen pass tests: a context with the multitexture
// entry points and the pattern textures, and a way to stand in for a scene.
#pragma once

#include "runtime/arena.h"
#include "screen/multitexture.h"
#include "screen/pattern_textures.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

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
