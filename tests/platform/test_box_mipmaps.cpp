// The box-filter mipmap chain and the program's own GLU functions against
// GLU's library, read back from a real fixed-function context: the same
// bytes at every level, the same projection matrix.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include <cstdint>
#include <cstring>
#include <string>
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

// GLU's library itself, opened by name where the program has its own GLU
// functions (on Windows the program links GLU's).
struct Glu {
  decltype(&gluBuild2DMipmaps) build2d_mipmaps;
  decltype(&gluPerspective) perspective;
};

Glu library_glu() {
#if defined(_WIN32)
  return {gluBuild2DMipmaps, gluPerspective};
#else
  void* handle = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return {nullptr, nullptr};
  return {reinterpret_cast<decltype(&gluBuild2DMipmaps)>(dlsym(handle, "gluBuild2DMipmaps")),
          reinterpret_cast<decltype(&gluPerspective)>(dlsym(handle, "gluPerspective"))};
#endif
}

TEST(BoxMipmaps, EveryLevelAsGluBuildsIt) {
  ASSERT_TRUE(test_gl_open());
  const Glu glu = library_glu();
  ASSERT_TRUE(glu.build2d_mipmaps) << "GLU's library (libGLU.so.1) could not be opened";
  struct Builder {
    const char* name;
    decltype(&gluBuild2DMipmaps) build;
  };
  const Builder builders[] = {{"GLU's library", glu.build2d_mipmaps}, {"the program's", gluBuild2DMipmaps}};
  for (const Builder& b : builders) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(b.name) + ", " + c.name);
      std::vector<unsigned char> level = noise(static_cast<size_t>(c.width * c.height * c.channels), 7);
      GLuint name = 0;
      glGenTextures(1, &name);
      glBindTexture(GL_TEXTURE_2D, name);
      ASSERT_EQ(b.build(GL_TEXTURE_2D, c.internal, c.width, c.height, c.format, GL_UNSIGNED_BYTE, level.data()), 0);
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
  }
  test_gl_close();
}

// The projection matrices the show sets up (the views' and the sponge
// room's), and the degenerate ones GLU leaves the matrix alone for.
TEST(OwnGlu, PerspectiveAsGluMultipliesIt) {
  ASSERT_TRUE(test_gl_open());
  const Glu glu = library_glu();
  ASSERT_TRUE(glu.perspective) << "GLU's library (libGLU.so.1) could not be opened";
  const double kViews[][4] = {{90, 1, 1, 324}, {60, 4.0 / 3, 1, 4000}, {37.5, 16.0 / 9, 0.5, 1e5}, {0, 1, 1, 2},
                              {45, 1, 3, 3}, {45, 0, 1, 2}};
  glMatrixMode(GL_PROJECTION);
  for (const auto& v : kViews) {
    SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2] << " " << v[3]);
    float expected[16], got[16];
    glLoadIdentity();
    glTranslatef(0.25f, -0.5f, 2);  // onto a matrix that is not the identity
    glu.perspective(v[0], v[1], v[2], v[3]);
    glGetFloatv(GL_PROJECTION_MATRIX, expected);
    glLoadIdentity();
    glTranslatef(0.25f, -0.5f, 2);
    gluPerspective(v[0], v[1], v[2], v[3]);
    glGetFloatv(GL_PROJECTION_MATRIX, got);
    EXPECT_EQ(std::memcmp(expected, got, sizeof got), 0);
  }
  glMatrixMode(GL_MODELVIEW);
  test_gl_close();
}

}  // namespace
