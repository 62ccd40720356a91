// The text scenes drawn in a real context and read back: glyphs where the
// layout puts them, the facts panel under its lines, the greetings' backdrop.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "data/show_texts.h"
#include "support/gl_context.h"
#include "text/font.h"
#include "text/text_scenes.h"

namespace {

struct TextScenesDrawing : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(font_init(), 1);
  }
  static void TearDownTestSuite() { test_gl_close(); }
  void SetUp() override { clear_to(0, 0, 0); }

  static void clear_to(float r, float g, float b) {
    glViewport(0, 0, 640, 480);
    glClearColor(r, g, b, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The pixel holding the centre-origin point (x right, y down).
  static Rgba at(float x, float y) {
    return test_pixel(static_cast<int>(std::floor(x + 320)), 479 - static_cast<int>(std::floor(y + 240)));
  }
  static bool near(Rgba p, Rgba q, int tolerance = 2) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance;
  }
  static int distance(Rgba p, Rgba q) { return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b); }
  // Every glyph pixel of an upright, opaque line: the middle of its block
  // shows the line's colour where the glyph is set and `background` where it
  // is clear. Smoothed glyphs blend a little even there, so they need only be
  // nearer the right one. Cells outside the window are skipped.
  static void expect_line(const TextParams& p, Rgba background) {
    const Rgba ink = {p.colour[0], p.colour[1], p.colour[2], 255};
    const float size = 8 * p.scale;
    for (int k = 0; p.text[k]; ++k) {
      const float left = p.x + p.x_start + k * size, top = p.y - 4 * p.scale;
      const int g = glyph_index(static_cast<unsigned char>(p.text[k]));
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          const float x = left + (c + 0.5f) * p.scale, y = top + (r + 0.5f) * p.scale;
          if (x < -320 || x >= 320 || y < -240 || y >= 240) continue;
          const bool set = g >= 0 && font_glyphs[g * 64 + r * 8 + c];
          const Rgba seen = at(x, y);
          const Rgba want = set ? ink : background, other = set ? background : ink;
          const bool ok = p.mag_filter == GL_NEAREST ? near(seen, want) : distance(seen, want) < distance(seen, other);
          ASSERT_TRUE(ok)
              << "'" << p.text[k] << "' of \"" << p.text << "\" row " << r << " col " << c << ": " << int(seen.r)
              << "," << int(seen.g) << "," << int(seen.b);
        }
    }
  }
};

TEST_F(TextScenesDrawing, SloganPiecesLandInTheirCells) {
  slogan_words(10, 63, 0, 0);
  const TextLines lines = slogan_words_lines(63);
  for (int i = 0; i < lines.count; ++i) expect_line(lines.line[i], {0, 0, 0, 255});
  // The first cell holds the 'c' of "come" from x -160; the cell after
  // "come" stays dark.
  EXPECT_TRUE(near(at(-160 + 3, -8 + 1), {255, 255, 255, 255}));  // 'c' row 0, column 1
  for (float x = -96; x < -80; x += 2)
    for (float y = -8; y < 8; y += 2) EXPECT_TRUE(near(at(x, y), {0, 0, 0, 255})) << x << "," << y;
}

TEST_F(TextScenesDrawing, SloganBeforeItsRowsDrawsNothing) {
  slogan_words(10, 47, 0, 0);
  const auto pixels = test_read_pixels(0, 0, 640, 480);
  for (size_t i = 0; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 0) << i / 4;
}

TEST_F(TextScenesDrawing, FactsPanelGrowsAndItsLinesSitOnTop) {
  const Rgba black = {0, 0, 0, 255}, border = {128, 128, 128, 255}, body = {64, 64, 64, 255};
  info_panel(24, 57, 0, 0);
  EXPECT_TRUE(near(at(-234, -60), black));  // stage 0: nothing yet

  for (int row : {58, 59, 60}) {
    clear_to(0, 0, 0);
    info_panel(24, row, 0, 0);
  }
  EXPECT_TRUE(near(at(-234, -60), border, 1));
  EXPECT_TRUE(near(at(236, 62), border, 1));
  EXPECT_TRUE(near(at(-220, -50), body, 1));
  EXPECT_TRUE(near(at(-240, -66), black));  // outside the frame

  InfoPanelState stage3;
  stage3.stage = 3;
  const TextLines lines = info_panel_lines(stage3);
  expect_line(lines.line[0], body);   // the name over the panel's body
  for (int i = 2; i < 6; ++i) expect_line(lines.line[i], black);  // below the panel

  info_panel(25, 62, 0, 0);  // a later row >= 58 changes nothing
  expect_line(lines.line[5], black);
}

TEST_F(TextScenesDrawing, GreetingsOverLightBlueSameWithDtZero) {
  greetings_scroll(13, 0, 0, 0);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_FLOAT_EQ(clear[0], 0.541f);  // the clear colour stays set
  EXPECT_FLOAT_EQ(clear[1], 0.722f);
  EXPECT_FLOAT_EQ(clear[2], 0.953f);
  EXPECT_FLOAT_EQ(clear[3], 0);
  const Rgba blue = {138, 184, 243, 255};
  EXPECT_TRUE(near(at(-300, -200), blue, 1));  // above the line
  // The first glyph starts 64 right of the centre, 192-pixel cells from 48
  // to 240 below the middle: half-transparent white over the blue.
  GreetingsState start;
  const TextParams line = greetings_scroll_lines(start).line[0];
  const float left = line.x + line.x_start, top = line.y - 4 * line.scale;
  const int g = glyph_index(static_cast<unsigned char>(line.text[0]));
  ASSERT_GE(g, 0);
  const Rgba half = {196, 219, 249, 255};  // (blue * 128 + 255 * 127) / 255
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const float x = left + (c + 0.5f) * 24;
      if (x >= 320) continue;
      const bool set = font_glyphs[g * 64 + r * 8 + c];
      EXPECT_TRUE(near(at(x, top + (r + 0.5f) * 24), set ? half : blue, 2)) << r << "," << c;
    }

  const auto first = test_read_pixels(0, 0, 640, 480);
  greetings_scroll(13, 1, 0, 0);
  EXPECT_EQ(test_read_pixels(0, 0, 640, 480), first);
}

TEST_F(TextScenesDrawing, CompoNameAndWordUnderneathOverALightFrame) {
  clear_to(1, 1, 1);
  compo_names(21, 0, 0, 0);
  compo_names(21, 10, 0, 0);
  CompoNamesState s;
  compo_names_step(&s, 0);
  compo_names_step(&s, 10);
  const TextLines lines = compo_names_lines(s);
  ASSERT_EQ(lines.count, 2);
  for (int i = 0; i < lines.count; ++i) expect_line(lines.line[i], {255, 255, 255, 255});
}

}  // namespace
