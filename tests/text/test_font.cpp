// The font's glyphs, and text drawn in a real context and read back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/show_texts.h"
#include "support/gl_context.h"
#include "text/font.h"

namespace {

uint8_t glyph_pixel(int glyph, int row, int col) { return font_glyphs[glyph * 64 + row * 8 + col]; }

TEST(FontData, CapitalsAreTheInverseOfTheirLetters) {
  for (int letter = 0; letter < 26; ++letter)
    for (int i = 0; i < 64; ++i)
      ASSERT_EQ(font_glyphs[(35 + letter) * 64 + i], 255 - font_glyphs[letter * 64 + i]) << char('a' + letter);
}

TEST(FontData, DrawnGlyphsUseRowsZeroToSixAndOnlyTheCommaReachesRowSeven) {
  for (int g = 0; g < kGlyphCount; ++g) {
    if (g >= 35 && g < 61) continue;  // capitals fill their cells
    int set = 0;
    for (int i = 0; i < 64; ++i) {
      ASSERT_TRUE(font_glyphs[g * 64 + i] == 0 || font_glyphs[g * 64 + i] == 255);
      set += font_glyphs[g * 64 + i] != 0;
    }
    EXPECT_GT(set, 0) << "glyph " << g << " is empty";
    int row7 = 0;
    for (int col = 0; col < 8; ++col) row7 += glyph_pixel(g, 7, col) != 0;
    EXPECT_EQ(row7 > 0, kCharacterSet[g] == ',') << "glyph '" << kCharacterSet[g] << "'";
  }
}

TEST(FontData, CharacterLookup) {
  EXPECT_EQ(glyph_index('a'), 0);
  EXPECT_EQ(glyph_index('_'), 34);
  EXPECT_EQ(glyph_index('A'), 35);
  EXPECT_EQ(glyph_index('0'), 61);
  EXPECT_EQ(glyph_index('"'), 74);
  for (int code : {int{' '}, 0, int{'~'}, int{'#'}, int{'\''}, 127, 200, -3}) EXPECT_EQ(glyph_index(code), -1) << code;
}

TEST(FontData, EveryShowTextIsInTheCharacterSet) {
  const char* texts[] = {show_text::kCaption,  show_text::kEventName, show_text::kEventNameAndYear,
                         show_text::kCity,     show_text::kSlogan,    show_text::kWebAddress,
                         show_text::kCredit1,  show_text::kCredit2,   show_text::kCredit3,
                         show_text::kTagline,  show_text::kDates,     show_text::kVenue,
                         show_text::kRegister, show_text::kGreetings};
  for (const char* t : texts)
    for (const char* c = t; *c; ++c) EXPECT_TRUE(*c == ' ' || glyph_index(*c) >= 0) << "'" << *c << "' in " << t;
  EXPECT_EQ(std::string(show_text::kEventNameFirstHalf) + show_text::kEventNameSecondHalf, show_text::kEventName);
}

struct TextDrawing : ::testing::Test {
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_EQ(font_init(), 1);
  }
  static void TearDownTestSuite() { test_gl_close(); }
  void SetUp() override {
    glViewport(0, 0, 640, 480);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  static TextParams params(const char* text, float x, float y, float scale, float angle = 0,
                           uint8_t alpha = 255) {
    return TextParams{x, y, {255, 255, 255, alpha}, text, scale, 0, angle, GL_NEAREST};
  }
  // Whether the pixel at centre-origin coordinates (x right, y down) is lit.
  static bool lit(float x, float y) {
    Rgba p = test_pixel(static_cast<int>(x + 320), 479 - static_cast<int>(y + 240));
    return p.r > 127;
  }
  // Compares a cell whose top-left corner is at (left, top), drawn upright at
  // `scale`, with glyph `g`: every glyph pixel's block centre.
  static void expect_cell(int g, float left, float top, float scale) {
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col)
        EXPECT_EQ(lit(left + (col + 0.5f) * scale, top + (row + 0.5f) * scale), glyph_pixel(g, row, col) != 0)
            << "glyph " << g << " row " << row << " col " << col;
  }
};

TEST_F(TextDrawing, CellsAreEightTimesTheScaleAndCentredOnY) {
  TextParams p = params("ab", 0, 0, 4);
  draw_text(p);
  expect_cell(glyph_index('a'), 0, -16, 4);
  expect_cell(glyph_index('b'), 32, -16, 4);
  EXPECT_FALSE(lit(64 + 2, 0));  // nothing past the second cell
}

TEST_F(TextDrawing, CentringByCharacterCount) {
  TextParams p = params("AAAAAA", 10, 50, 2);
  p.x_start = centred_x_start(6, 2);  // -48
  draw_text(p);
  // Capitals fill their cells except where the letter is cut out: the line
  // spans x 10-48 .. 10+48 around y 50.
  expect_cell(glyph_index('A'), 10 - 48, 50 - 8, 2);
  expect_cell(glyph_index('A'), 10 + 48 - 16, 50 - 8, 2);
  EXPECT_FALSE(lit(10 - 48 - 2, 50 - 7));
  EXPECT_FALSE(lit(10 + 48 + 1, 50 - 7));
}

TEST_F(TextDrawing, CharactersWithoutGlyphLeaveBlankCells) {
  draw_text(params("a~ A", -100, 0, 2));
  expect_cell(glyph_index('a'), -100, -8, 2);
  for (int i = 1; i <= 2; ++i)
    for (int y = -7; y < 8; y += 2)
      for (int x = 1; x < 16; x += 2) EXPECT_FALSE(lit(-100 + 16 * i + x, y)) << "cell " << i;
  expect_cell(glyph_index('A'), -100 + 48, -8, 2);
}

TEST_F(TextDrawing, RightAngleTurnsTheLineDownwards) {
  // "l" then "o": turned by 90 degrees about (0, 0) the second cell lies
  // below the first; the glyph's rows now run from right to left.
  draw_text(params("lo", 0, 0, 4, 90));
  const int l = glyph_index('l');
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // Glyph pixel (col, row) of the first cell sits at text-frame
      // (col*4, -16 + row*4); a 90-degree turn with y down maps (u, v) to (-v, u).
      float u = (col + 0.5f) * 4, v = -16 + (row + 0.5f) * 4;
      EXPECT_EQ(lit(-v, u), glyph_pixel(l, row, col) != 0) << row << "," << col;
    }
  EXPECT_TRUE(lit(-(-16 + 3.5f * 4), 32 + 0.5f * 4) || lit(-(-16 + 1.5f * 4), 32 + 1.5f * 4));
  EXPECT_FALSE(lit(40, 0));  // nothing to the right
}

TEST_F(TextDrawing, AlphaZeroIsInvisibleAndHalfAlphaBlends) {
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  draw_text(params("AAAA", 0, 0, 4, 0, 0));
  auto untouched = test_read_pixels(320, 200, 128, 64);
  for (size_t i = 0; i < untouched.size(); i += 4) ASSERT_EQ(untouched[i], 0);

  draw_text(params("A", 0, 0, 4, 0, 128));
  Rgba p = test_pixel(320 + 1, 479 - (240 - 15));  // a filled corner of the capital
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.b, 255, 2);  // white at half over blue: blue stays full
}

TEST_F(TextDrawing, LeavesTheStateAsItFoundIt) {
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(3, 4, 5);
  draw_text(params("abc", 0, 0, 1));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
