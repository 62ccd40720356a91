// Small pictures drawn through <GL/gl.h>, with the pixels the driver's
// fixed-function OpenGL draws for them on Mesa: the default build holds the
// driver to them, a build over the layer (INVITE_GL_LAYER) holds the layer
// to the same values. Each case pins one rule the Scenes lean on.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/gl_context.h"

namespace {

constexpr int kSide = 64;  // the pictures' square, at the window's bottom left

void square_view() {
  glViewport(0, 0, kSide, kSide);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kSide, 0, kSide, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void perspective_view() {
  glViewport(0, 0, kSide, kSide);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90, 1, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void clear_black() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void full_quad(float z = 0) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex3f(0, 0, z);
  glTexCoord2f(1, 0), glVertex3f(kSide, 0, z);
  glTexCoord2f(1, 1), glVertex3f(kSide, kSide, z);
  glTexCoord2f(0, 1), glVertex3f(0, kSide, z);
  glEnd();
}

// Flat shading: both halves of a quad take its last vertex's colour.
void flat_quad() {
  square_view();
  clear_black();
  glShadeModel(GL_FLAT);
  glBegin(GL_QUADS);
  glColor4f(1, 0, 0, 1), glVertex2f(0, 0);
  glColor4f(0, 1, 0, 1), glVertex2f(kSide, 0);
  glColor4f(0, 0, 1, 1), glVertex2f(kSide, kSide);
  glColor4f(1, 1, 0, 1), glVertex2f(0, kSide);
  glEnd();
  glShadeModel(GL_SMOOTH);
}

// GL_CLAMP with linear magnification: the edge texels fade into the
// transparent black border (as the glyphs' edges do); with nearest
// magnification no texel reaches the border.
void clamped_glyph(GLint magnification) {
  square_view();
  clear_black();
  unsigned char mask[16];
  for (unsigned char& m : mask) m = 255;
  GLuint name = 0;
  glGenTextures(1, &name);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, name);
  // Rows of single bytes: with the default alignment of 4 the driver would
  // read GLU's 2 x 2 level past its end.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA8, 4, 4, GL_ALPHA, GL_UNSIGNED_BYTE, mask);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnification);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
  full_quad();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &name);
}
void clamped_glyph_linear() { clamped_glyph(GL_LINEAR); }
void clamped_glyph_nearest() { clamped_glyph(GL_NEAREST); }

// A point light at the eye with colour material, in perspective: brightest
// where the surface faces the light, darker towards the corners.
void lit_by_eye_light() {
  perspective_view();
  clear_black();
  const float ambient[4] = {0.1f, 0.1f, 0.1f, 1}, diffuse[4] = {0.9f, 0.9f, 0.9f, 1}, eye[4] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT1, GL_POSITION, eye);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glColor4f(1, 0.5f, 0.25f, 1);
  glBegin(GL_QUADS);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      // Four quads meeting at the centre, so that per-vertex lighting has a
      // vertex where the light falls straight on.
      const float x0 = i ? 0.0f : -2.0f, y0 = j ? 0.0f : -2.0f;
      glNormal3f(0, 0, 1), glVertex3f(x0, y0, -2);
      glNormal3f(0, 0, 1), glVertex3f(x0 + 2, y0, -2);
      glNormal3f(0, 0, 1), glVertex3f(x0 + 2, y0 + 2, -2);
      glNormal3f(0, 0, 1), glVertex3f(x0, y0 + 2, -2);
    }
  glEnd();
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_LIGHT1);
  glDisable(GL_LIGHTING);
}

void fogged(GLint mode) {
  perspective_view();
  clear_black();
  const float blue[4] = {0, 0, 1, 1};
  glFogi(GL_FOG_MODE, mode);
  glFogf(GL_FOG_DENSITY, 0.1f);
  glFogf(GL_FOG_START, 5);
  glFogf(GL_FOG_END, 15);
  glFogfv(GL_FOG_COLOR, blue);
  glEnable(GL_FOG);
  glColor4f(1, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex3f(-20, -20, -8), glVertex3f(20, -20, -8), glVertex3f(20, 20, -8), glVertex3f(-20, 20, -8);
  glEnd();
  glDisable(GL_FOG);
}
void fog_linear() { fogged(GL_LINEAR); }
void fog_exp() { fogged(GL_EXP); }

// The attribute stack: blending, the scissor box, the colour mask and the
// current colour come back as they were; a display list replays the state
// calls recorded in it.
void attributes_and_lists() {
  square_view();
  clear_black();
  glColor4f(0, 1, 0, 1);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 8, 8);
  glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_BLEND);
  glColor4f(1, 0, 0, 1);
  glPopAttrib();
  full_quad();  // green everywhere, unblended
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor4f(0.5f, 0, 1, 1);
  glTranslatef(32, 32, 0);
  glBegin(GL_QUADS);
  glVertex2f(0, 0), glVertex2f(16, 0), glVertex2f(16, 16), glVertex2f(0, 16);
  glEnd();
  glEndList();
  glPushMatrix();
  glCallList(list);  // at (32, 32)
  glPopMatrix();
  glDeleteLists(list, 1);
}

struct Probe {
  int x, y;
  int r, g, b;
};

struct Case {
  const char* name;
  void (*draw)();
  Probe probes[4];
};

const Case kCases[] = {
    {"flat quad takes its last colour", flat_quad, {{4, 60, 255, 255, 0}, {60, 4, 255, 255, 0}, {32, 32, 255, 255, 0}, {1, 1, 255, 255, 0}}},
    {"GL_CLAMP fades into the border", clamped_glyph_linear, {{32, 32, 255, 255, 255}, {0, 32, 135, 135, 135}, {4, 32, 199, 199, 199}, {0, 0, 72, 72, 72}}},
    {"GL_CLAMP, nearest: whole to the edge", clamped_glyph_nearest, {{32, 32, 255, 255, 255}, {0, 32, 255, 255, 255}, {4, 32, 255, 255, 255}, {0, 0, 255, 255, 255}}},
    {"point light at the eye", lit_by_eye_light, {{32, 32, 254, 152, 76}, {1, 1, 211, 107, 53}, {16, 48, 239, 119, 60}, {62, 62, 211, 107, 53}}},
    {"linear fog", fog_linear, {{32, 32, 178, 0, 76}, {1, 1, 178, 0, 76}, {63, 63, 178, 0, 76}, {0, 63, 178, 0, 76}}},
    {"exponential fog", fog_exp, {{32, 32, 115, 0, 140}, {1, 1, 115, 0, 140}, {63, 63, 115, 0, 140}, {0, 63, 115, 0, 140}}},
    {"attribute stack and a display list", attributes_and_lists, {{4, 4, 0, 255, 0}, {60, 60, 0, 255, 0}, {40, 40, 128, 0, 255}, {31, 31, 0, 255, 0}}},
};

TEST(FixedFunction, PicturesAsTheDriverDrawsThem) {
  ASSERT_TRUE(test_gl_open());
  const bool print = std::getenv("INVITE_PRINT_PROBES") != nullptr;  // to measure a new case
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.draw();
    for (const Probe& p : c.probes) {
      const Rgba px = test_pixel(p.x, p.y);
      if (print) std::printf("%s (%d, %d): %d %d %d\n", c.name, p.x, p.y, px.r, px.g, px.b);
      EXPECT_NEAR(px.r, p.r, 2) << p.x << ", " << p.y;
      EXPECT_NEAR(px.g, p.g, 2) << p.x << ", " << p.y;
      EXPECT_NEAR(px.b, p.b, 2) << p.x << ", " << p.y;
    }
  }
  test_gl_close();
}

}  // namespace
