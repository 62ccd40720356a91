/*
 * Turns 8 x 8 character pictures into alpha bytes, uploads one mipmapped GL texture per character,
 * and draws strings as rows of textured quads. font_init needs a current GL context and fills the
 * table of texture names that draw_text looks up by character code, so it has to run before any
 * text can appear.
 */
#include "text/font.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "data/font_glyphs.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"

namespace {

constexpr int kLowerCount = 26;  // a..z, glyphs 0..25
constexpr int kFirstUpper = 35;  // A..Z, glyphs 35..60

// Glyph number -> picture in the drawn table, or -1 for a capital.
constexpr int picture_of(int glyph) {
  if (glyph < kFirstUpper) return glyph;                     // a..z and ( ) . : , ? ! @ _
  if (glyph < kFirstUpper + kLowerCount) return -1;          // capitals
  // Capitals have no pictures of their own, so later glyphs move down by 26: glyph 61 uses picture
  // 35.
  return glyph - kLowerCount;                                // digits and the four symbols
}

constexpr std::array<uint8_t, kGlyphCount * 64> build_glyphs() {
  std::array<uint8_t, kGlyphCount * 64> bytes{};
  for (int g = 0; g < kGlyphCount; ++g) {
    int picture = picture_of(g);
    bool inverse = picture < 0;  // a capital is its lower-case letter cut out of a filled cell
    // The capital's offset in its own range is the letter's picture: glyph 35 takes picture 0,
    // glyph 60 picture 25.
    if (inverse) picture = g - kFirstUpper;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 8; ++col) {
        uint8_t set = kGlyphPictures[picture][row][col] == '#' ? 255 : 0;
        bytes[g * 64 + row * 8 + col] = inverse ? static_cast<uint8_t>(255 - set) : set;
      }
  }
  return bytes;
}

struct Font {
  int textures[128];  // GL texture name per character code, -1 without a glyph
};

// All zeros until font_init runs; draw_text skips 0 as it skips -1.
Font font = {};

}  // namespace

const std::array<uint8_t, kGlyphCount * 64> font_glyphs = build_glyphs();

int glyph_index(int code) {
  // Code 0 is refused before the search because it ends strings.
  if (code <= 0 || code > 127) return -1;
  for (int j = 0; j < kGlyphCount; ++j)
    if (kCharacterSet[j] == code) return j;
  return -1;
}

int font_init() {
  glEnable(GL_TEXTURE_2D);
  for (int code = 0; code < 128; ++code) {
    int j = glyph_index(code);
    if (j < 0) {
      font.textures[code] = -1;
      continue;
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    font.textures[code] = static_cast<int>(name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Each row is 8 bytes, so no GL unpack alignment adds padding. The minifying filter below
    // needs the full mipmap chain to make the texture complete.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA8, 8, 8, GL_ALPHA, GL_UNSIGNED_BYTE, &font_glyphs[j * 64]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glDisable(GL_TEXTURE_2D);
  return 1;
}

void draw_text(TextParams p) {
  const float size = 8 * p.scale;
  // At scale 2 a cell is 16 units high and spans -8 to 8.
  const float top = -4 * p.scale;  // cells span top..top + size: centred on y

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gl_flat_layer(GL_FLAT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);

  gl_view_centred();
  glTranslatef(p.x, p.y, 0);
  glRotatef(p.angle, 0, 0, 1);

  glEnable(GL_TEXTURE_2D);
  glColor4ubv(p.colour);
  float cx = p.x_start;
  for (const char* c = p.text; c && *c; ++c) {
    // Without the cast, bytes above 127 could turn negative where char is signed and index before
    // the table.
    auto code = static_cast<unsigned char>(*c);
    int texture = code < 128 ? font.textures[code] : -1;
    if (texture != -1 && texture != 0) {
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
      // The filter belongs to the texture object, so it is set after each bind and replaces
      // whatever an earlier call chose for this glyph.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, p.mag_filter);
      imm_begin(GL_QUADS);
      imm_tex_coord(0, 0);
      imm_vertex(cx, top);
      imm_tex_coord(1, 0);
      imm_vertex(cx + size, top);
      imm_tex_coord(1, 1);
      imm_vertex(cx + size, top + size);
      imm_tex_coord(0, 1);
      imm_vertex(cx, top + size);
      imm_end();
    }
    cx += size;  // also for characters without a glyph
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  // Brings back the caller's enables, blend function and colour from the matching push.
  glPopAttrib();
}
