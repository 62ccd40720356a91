// The threshold machinery in a real context: known captured image, known
// pattern, pixels read back.
#include "screen/multitexture.h"

#include "pass_fixture.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

struct Rgb {
  int r, g, b;
};

// Captured region: 4 x 4 blocks of 64 x 64 texels, block (bx, by) with by
// counted from the bottom as GL stores it. Black and white corners.
const Rgb kCaptured[4][4] = {  // [by][bx]
  { {  0,   0,   0}, { 70, 140, 210}, {128, 128, 128}, {200,  40, 255} },
  { { 30, 200,  90}, {255, 255, 255}, { 90,  90, 250}, {160, 220,  10} },
  { {240, 120,  60}, { 10,  20,  30}, {192, 192, 192}, { 50, 255, 100} },
  { {100, 100,   0}, {220, 180, 140}, { 64,  64,  64}, {255, 255, 255} },
};
// Pattern: four bands of 64 rows from the top of the window down, repeating.
const Rgb kPatternBands[4] = {
  {  0,   0,   0},
  {191, 191, 191},  // 0.75: white stays white
  { 60, 120, 180},
  {255,  30, 128},
};

std::vector<uint8_t> captured_image() {
  std::vector<uint8_t> img(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const Rgb c = kCaptured[y / 64][x / 64];
      uint8_t* px = &img[(y * 256 + x) * 4];
      px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = 255;
    }
  return img;
}

GLuint pattern_texture_of(const std::vector<uint8_t>& rgba) {
  GLuint t;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return t;
}

std::vector<uint8_t> band_pattern() {
  std::vector<uint8_t> img(256 * 256 * 4);
  for (int row = 0; row < 256; ++row)
    for (int x = 0; x < 256; ++x) {
      const Rgb p = kPatternBands[row / 64];
      uint8_t* px = &img[(row * 256 + x) * 4];
      px[0] = p.r, px[1] = p.g, px[2] = p.b, px[3] = 255;
    }
  return img;
}

void run_threshold(GLuint capture, GLuint pattern, float offset) {
  glColor4f(1, 1, 1, 1);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  pass_projection();
  setup_threshold_units(capture, pattern);
  draw_threshold_quad(offset);
  multitexture_off();
  glPopAttrib();
}

class MultitextureGl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(multitexture_init(), 1);
    glGenTextures(1, &capture_);
  }
  GLuint capture_ = 0;
};

TEST_F(MultitextureGl, CaptureCopiesTheLowerLeftRegion) {
  const auto img = captured_image();
  scene_of_image(img);
  capture_frame(capture_);
  std::vector<uint8_t> tex(256 * 256 * 4);
  glBindTexture(GL_TEXTURE_2D, capture_);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tex.data());
  EXPECT_EQ(tex, img);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(MultitextureGl, ThresholdIsFourTimesTheClampedDifference) {
  scene_of_image(captured_image());
  const GLuint pattern = pattern_texture_of(band_pattern());
  run_threshold(capture_, pattern, 0.0f);
  const auto px = test_read_pixels(0, 0, 640, 480);

  // Every window pixel well inside a captured block (the captured image is
  // filtered linearly and enlarged 2.5 x 1.875) against its pattern band.
  int checked = 0, black_checked = 0, white_checked = 0;
  for (int top = 0; top < 480; ++top) {
    const double v = (480 - (top + 0.5)) / 1.875;  // captured texel row, from the bottom
    for (int x = 0; x < 640; ++x) {
      const double u = (x + 0.5) / 2.5;
      const double du = std::fmod(u, 64.0), dv = std::fmod(v, 64.0);
      if (du < 1.5 || du > 62.5 || dv < 1.5 || dv > 62.5) continue;
      const Rgb c = kCaptured[static_cast<int>(v) / 64][static_cast<int>(u) / 64];
      const Rgb p = kPatternBands[(top % 256) / 64];
      const uint8_t* got = &px[((479 - top) * 640 + x) * 4];
      const int want[3] = {std::clamp((c.r - p.r) * 4, 0, 255), std::clamp((c.g - p.g) * 4, 0, 255),
                           std::clamp((c.b - p.b) * 4, 0, 255)};
      for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(got[ch], want[ch], 2) << "x " << x << " top " << top << " ch " << ch;
      ++checked;
      if (c.r == 0 && c.g == 0 && c.b == 0) ++black_checked;  // stays black under every band
      if (c.r == 255 && c.g == 255 && c.b == 255 && p.r <= 191) ++white_checked;  // stays white
    }
  }
  EXPECT_GT(checked, 200000);
  EXPECT_GT(black_checked, 10000);
  EXPECT_GT(white_checked, 10000);
}

TEST_F(MultitextureGl, PatternRepeatsOneTexelPerPixelFromTheOffset) {
  // Captured white; pattern texel (column, row) = 192 + 4 x (4 x row/64 +
  // column/64): sixteen blocks, each giving a different (255 - p) x 4.
  const std::vector<uint8_t> white(256 * 256 * 4, 255);
  std::vector<uint8_t> img(256 * 256 * 4);
  for (int row = 0; row < 256; ++row)
    for (int col = 0; col < 256; ++col) {
      uint8_t* p = &img[(row * 256 + col) * 4];
      p[0] = p[1] = p[2] = static_cast<uint8_t>(192 + 4 * (4 * (row / 64) + col / 64));
      p[3] = 255;
    }
  const GLuint pattern = pattern_texture_of(img);
  for (float offset : {0.0f, 0.25f, 0.5f}) {
    scene_of_image(white);  // every pass copies the region anew
    run_threshold(capture_, pattern, offset);
    const auto px = test_read_pixels(0, 0, 640, 480);
    const int shift = static_cast<int>(offset * 256);
    for (int top = 0; top < 480; ++top)
      for (int x = 0; x < 640; ++x) {
        const int col = (x + shift) % 256, row = (top + shift) % 256;
        const int want = (255 - (192 + 4 * (4 * (row / 64) + col / 64))) * 4;
        ASSERT_NEAR(px[((479 - top) * 640 + x) * 4], want, 2) << "offset " << offset << " x " << x << " top " << top;
      }
  }
}

}  // namespace
