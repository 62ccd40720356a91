// The show's 8 x 8 bitmap font and its one text drawing operation.
//
// 76 characters; each of the 75 with a glyph is its own 8 x 8 alpha texture,
// and a text is drawn as a row of textured squares, scaled, translated and
// rotated as a whole, blended over the frame. Coordinates are the centre-origin
// pixels of the 640 x 480 view (x right, y down); under a smaller viewport the
// same coordinates fill it.
#pragma once
#include <array>
#include <cstdint>

// The character set; a character's glyph number is its position. The last
// one, the space, has no glyph.
inline constexpr char kCharacterSet[] =
    "abcdefghijklmnopqrstuvwxyz().:,?!@_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\\-/\" ";
inline constexpr int kCharacterCount = 76;
inline constexpr int kGlyphCount = 75;
static_assert(sizeof(kCharacterSet) - 1 == kCharacterCount);

// The glyphs, 64 alpha bytes each (8 rows of 8, row 0 at the top), in glyph
// number order.
extern const std::array<uint8_t, kGlyphCount * 64> font_glyphs;

// The glyph number of a character code, or -1 when it has none.
int glyph_index(int code);

struct TextParams {
  float x;            // translation from the screen centre, pixels
  float y;            // downwards positive
  uint8_t colour[4];  // R, G, B, A
  const char* text;   // NUL-terminated
  float scale;        // a glyph cell is 8 * scale pixels square
  float x_start;      // left edge of the first glyph, in the text's own frame
  float angle;        // degrees about the screen's z axis, around (x, y)
  int mag_filter;     // GL_NEAREST or GL_LINEAR for the glyph textures
};

// Makes the glyph textures (needs the GL context). Always 1.
int font_init();

// Draws one line into the current draw buffer. Leaves the GL state as it
// found it, apart from the magnification filter of the glyphs it used. A
// character without a glyph leaves a blank cell.
void draw_text(TextParams params);

// The x_start that centres a line of `characters` cells at `scale`.
inline float centred_x_start(int characters, float scale) { return -(characters * 8 * scale) / 2; }
