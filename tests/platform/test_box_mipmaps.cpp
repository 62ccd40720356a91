// The layer's mipmap chain against GLU's, read back level by level from a
// real fixed-function context: the same bytes at every level.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <vector>

#include "platform/gles/box_mipmaps.h"
#include "support/gl_context.h"

namespace {

struct Case {
  const char* name;
  int width, height;
  GLenum format;  // GL_RGBA or GL_ALPHA
  int channels;
  GLint internal;
};

// The shapes the show uploads (256 x 256 colour textures, 8 x 8 glyph
// masks) and a non-square one that runs into single rows.
const Case kCases[] = {
    {"colour 256", 256, 256, GL_RGBA, 4, 4},
    {"glyph mask 8", 8, 8, GL_ALPHA, 1, GL_ALPHA8},
    {"colour 16 x 4", 16, 4, GL_RGBA, 4, 4},
};

std::vector<unsigned char> noise(size_t n, uint32_t seed) {
  std::vector<unsigned char> bytes(n);
  for (unsigned char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(seed >> 24);
  }
  return bytes;
}

TEST(BoxMipmaps, EveryLevelAsGluBuildsIt) {
  ASSERT_TRUE(test_gl_open());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> level = noise(static_cast<size_t>(c.width * c.height * c.channels), 7);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, c.internal, c.width, c.height, c.format, GL_UNSIGNED_BYTE, level.data()), 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int levels = box_level_count(c.width, c.height);
    for (int i = 0; i < levels; ++i) {
      const int w = box_level_size(c.width, i), h = box_level_size(c.height, i);
      std::vector<unsigned char> read(static_cast<size_t>(w * h * c.channels));
      glGetTexImage(GL_TEXTURE_2D, i, c.format, GL_UNSIGNED_BYTE, read.data());
      EXPECT_EQ(read, level) << "level " << i;
      if (i + 1 < levels) {
        std::vector<unsigned char> next(static_cast<size_t>(box_level_size(w, 1) * box_level_size(h, 1) * c.channels));
        box_halve(level.data(), w, h, c.channels, next.data());
        level.swap(next);
      }
    }
    GLint beyond = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, levels, GL_TEXTURE_WIDTH, &beyond);
    EXPECT_EQ(beyond, 0) << "GLU stops at 1 x 1";
    glDeleteTextures(1, &name);
  }
  test_gl_close();
}

}  // namespace
