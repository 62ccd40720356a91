/*
 * Runs the two-unit threshold pass, from looking up the extension calls to switching the units
 * off. multitexture_init fills mt, and the setup and switch-off call through it without a test, so
 * it must have succeeded first. A pass then goes pass_projection, setup_threshold_units,
 * draw_threshold_quad, multitexture_off. The quad sets no colour or texture state of its own and
 * relies on what those earlier steps left.
 */
#include "screen/multitexture.h"

#include "platform/gl_proc.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

struct MultitextureRecord {
  PFNGLACTIVETEXTUREARBPROC active_texture;
  PFNGLMULTITEXCOORD2FARBPROC multi_tex_coord_2f;
  PFNGLCLIENTACTIVETEXTUREARBPROC client_active_texture;
};
MultitextureRecord mt;

constexpr int kRegion = 256;  // side of the off-screen region in pixels

void bind_for_capture(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Only level 0 is ever copied, so the filter must not use mipmaps; GL's default minifying filter
  // does, and would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Defines the level anew on each call, so the texture name needs no storage beforehand.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, kRegion, kRegion, 0);
}

// The threshold quad, corner by corner: window position, captured image
// coordinate, and pattern coordinate before the offset is added.
struct QuadCorner {
  float x, y, s0, t0, s1, t1;
};
// t0 runs against y because the window counts down from the top while the copied image has its
// bottom row at t = 0. The pattern spans are 640 / 256 = 2.5 and 480 / 256 = 1.875.
constexpr QuadCorner kThresholdQuad[4] = {
  //   x     y    s0  t0   s1    t1
  {    0,    0,   0,  1,   0.0f, 0.0f   },
  {  640,    0,   1,  1,   2.5f, 0.0f   },
  {  640,  480,   1,  0,   2.5f, 1.875f },
  {    0,  480,   0,  0,   0.0f, 1.875f },
};

}  // namespace

int multitexture_init() {
  mt.active_texture = reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(gl_proc_address("glActiveTextureARB"));
  mt.multi_tex_coord_2f = reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(gl_proc_address("glMultiTexCoord2fARB"));
  mt.client_active_texture =
      reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(gl_proc_address("glClientActiveTextureARB"));
  return mt.active_texture && mt.multi_tex_coord_2f && mt.client_active_texture;
}

void offscreen_viewport(int, int, double, double) { glViewport(0, 0, kRegion, kRegion); }
void full_viewport(int, int, double, double) { glViewport(0, 0, 640, 480); }

void capture_frame(unsigned texture) {
  glEnable(GL_TEXTURE_2D);
  bind_for_capture(texture);
  glDisable(GL_TEXTURE_2D);
}

void setup_threshold_units(unsigned capture, unsigned pattern) {
  mt.active_texture(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  bind_for_capture(capture);

  // Enable, bind and environment calls act on the active unit, so this switch must come before
  // them.
  mt.active_texture(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, pattern);
  // RGB = clamp((previous - pattern) x 4); alpha keeps the default combine.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_SUBTRACT_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  // The scale applies before the clamp: 0.6 captured against 0.5 gives 0.4, 0.8 gives 1.2 and is
  // cut to 1, and 0.4 goes negative and ends at 0.
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE_ARB, 4);
}

void draw_threshold_quad(float offset) {
  imm_begin(GL_QUADS);
  for (const QuadCorner& c : kThresholdQuad) {
    imm_tex_coord_unit(0, c.s0, c.t0);
    // One offset moves both axes, so the pattern shifts diagonally: 0.3 makes s run from 0.3 to
    // 2.8.
    imm_tex_coord_unit(1, offset + c.s1, offset + c.t1);
    imm_vertex(c.x, c.y);
  }
  imm_end();
}

void multitexture_off() {
  mt.active_texture(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  mt.active_texture(GL_TEXTURE0_ARB);
  glDisable(GL_TEXTURE_2D);
}

void pass_projection() {
  glViewport(0, 0, 640, 480);
  gl_view_top_left();
}
