// The built-in program run by its init routine in a real GL context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <set>
#include <vector>

#include "runtime/arena.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

namespace {

// The suite shares one GL context and one upload: the fixture runs the program once, before the
// first test, and both tests only inspect the result. The context has to be open before
// texture_program_init, and it closes last so that the reset still runs with it.
struct TextureUpload : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(arena_init(kArenaSize), 1);
    texture_program_reset();
    texture_set_uploader(nullptr);
    ASSERT_EQ(texture_program_init(), 1);
  }
  static void TearDownTestSuite() {
    texture_program_reset();
    arena_release();
    test_gl_close();
  }
};

TEST_F(TextureUpload, EightDistinctTexturesAndGlStateAfterwards) {
  ASSERT_EQ(texture_upload_count(), 8);
  std::set<unsigned> names;
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(texture_id(i), 0u) << i;
    // A name from glGenTextures counts as a texture only once it has been bound, so this fails for
    // a name that was reserved but never used.
    EXPECT_EQ(glIsTexture(texture_id(i)), GL_TRUE) << i;
    names.insert(texture_id(i));
  }
  // The set drops duplicates, so two slots sharing one name would leave 7.
  EXPECT_EQ(names.size(), 8u);
  EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), GL_FALSE);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), texture_id(7)) << "the last upload stays bound";
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUpload, EachTextureHoldsItsCopyWithMipmapsAndParameters) {
  std::vector<unsigned char> level0(kTextureBytes);
  for (int i = 0; i < 8; ++i) {
    glBindTexture(GL_TEXTURE_2D, texture_id(i));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL writes the whole level without knowing the buffer's size, so kTextureBytes must cover it.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
    EXPECT_EQ(std::memcmp(level0.data(), texture_copy(i), kTextureBytes), 0) << "texture " << i;

    GLint width = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 256);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    // Drivers may report the old component count 4 or the format they chose for it.
    EXPECT_TRUE(format == 4 || format == GL_RGBA || format == GL_RGBA8) << format;
    // Each level halves the width, so level 8 is 256 >> 8 = 1; a level that was never defined
    // would report 0.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 1) << "the mipmap chain reaches 1 x 1";

    struct Parameter {
      GLenum name;
      GLint value;
    };
    const Parameter parameters[] = {
        {GL_TEXTURE_WRAP_S, GL_REPEAT},
        {GL_TEXTURE_WRAP_T, GL_REPEAT},
        {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
    };
    for (const Parameter& p : parameters) {
      GLint value = 0;
      glGetTexParameteriv(GL_TEXTURE_2D, p.name, &value);
      EXPECT_EQ(value, p.value) << "texture " << i << " parameter 0x" << std::hex << p.name;
    }
  }
  // GL keeps an error flagged until it is read, so one check covers the calls of the whole loop.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
