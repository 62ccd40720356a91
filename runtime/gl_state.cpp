/*
 * Sets fixed-function matrices, material and light for flat 2D layers and lit 3D scenes; a view
 * call replaces both matrices, so a caller's own transforms must come after it.
 */
#include "runtime/gl_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

void gl_flat_layer(unsigned shade) {
  glShadeModel(shade);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Chosen before the enable below, which at once copies the current colour into the tracked
  // material.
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

void gl_view_top_left() { load_view(0, 640, 480, 0); }
void gl_view_centred() { load_view(-320, 320, 240, -240); }

void gl_view_perspective(double fovy, double aspect, double far_plane) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fovy, aspect, 1, far_plane);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void gl_light_one(const float ambient[4], const float diffuse[4], const float position[4]) {
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  // GL transforms the position by the modelview at this call, so changing the matrix later does
  // not move the light.
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT1);
}
