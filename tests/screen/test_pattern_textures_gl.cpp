// pattern_textures_init in a real context: what it uploads, and its failure.
#include "screen/pattern_textures.h"

#include "runtime/arena.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Compares each image of the series with level 0 of its texture.
void expect_uploaded(void*, PatternImage which, const uint8_t* rgba) {
  std::vector<uint8_t> tex(kPatternBytes);
  glBindTexture(GL_TEXTURE_2D, pattern_texture(which));
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  EXPECT_TRUE(std::equal(tex.begin(), tex.end(), rgba)) << "pattern " << which;
}

TEST(PatternTexturesGl, FailsWithoutScratchMemoryThenUploadsTheSeries) {
  ASSERT_TRUE(test_gl_open());

  // Room for one scratch image only: nothing is made.
  ASSERT_EQ(arena_init(kPatternBytes + 1024), 1);
  EXPECT_EQ(pattern_textures_init(), 0);
  for (int k = 0; k < kPatternImages; ++k) EXPECT_EQ(pattern_texture(static_cast<PatternImage>(k)), 0u);
  EXPECT_EQ(capture_texture(), 0u);

  ASSERT_EQ(arena_init(kArenaSize), 1);
  ASSERT_EQ(pattern_textures_init(), 1);
  std::vector<unsigned> names;
  for (int k = 0; k < kPatternImages; ++k) names.push_back(pattern_texture(static_cast<PatternImage>(k)));
  names.push_back(capture_texture());
  for (unsigned n : names) EXPECT_NE(n, 0u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  // The same series again, checked against what was uploaded (row 0 first).
  std::vector<uint8_t> first(kPatternBytes), second(kPatternBytes);
  pattern_series(first.data(), second.data(), expect_uploaded, nullptr);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  arena_release();
}

}  // namespace
