/*
 * Sets fixed-function state for flat 2D drawing; both views go through one helper and differ only
 * in their bounds.
 */
#include "runtime/gl_layer.h"

#include <GL/gl.h>

void gl_flat_layer(unsigned shade) {
  glShadeModel(shade);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
}

namespace {

void load_view(double left, double right, double bottom, double top) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

}  // namespace

// Passing 480 as bottom and 0 as top turns y downwards.
void gl_view_top_left() { load_view(0, 640, 480, 0); }
void gl_view_centred() { load_view(-320, 320, 240, -240); }
