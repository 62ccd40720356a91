// The web page's entry: the canvas, its WebGL 2 context and a first picture
// through the fixed-function layer. Returns with the page still alive; the
// browser's frame callback drives everything after it.
#include <GL/gl.h>

#include <cstdio>

#include "data/show_texts.h"
#include "runtime/window.h"

int main() {
  register_window_class();
  if (!create_gl_window(show_text::kCaption, 640, 480, 32)) {
    std::fputs("invite: no WebGL 2 context on the page's canvas\n", stderr);
    return 1;
  }
  select_frame();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 640, 0, 480, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);  // an empty loading bar's frame
  glVertex2f(170, 230);
  glVertex2f(470, 230);
  glVertex2f(470, 250);
  glVertex2f(170, 250);
  glEnd();
  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex2f(172, 232);
  glVertex2f(468, 232);
  glVertex2f(468, 248);
  glVertex2f(172, 248);
  glEnd();
  swap_buffers();
  return 0;
}
