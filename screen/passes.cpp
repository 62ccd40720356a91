#include "screen/passes.h"

#include "runtime/beat_tables.h"
#include "runtime/random.h"
#include "screen/multitexture.h"
#include "screen/pattern_textures.h"

#include <GL/gl.h>

namespace {

constexpr float kJitterScale = 0.000030518509f;  // about 1 / 32767
constexpr int kStrokePatterns = 4;

struct PassRecord {
  int grey_stroke;    // pattern index of screen_strokes, 0..3
  int colour_stroke;  // pattern index of screen_colour_strokes, 0..3
  BeatToggle dots_look;
  BeatToggle strokes_look;
};
PassRecord pass;

// Each stroke pass steps its own pattern before drawing; the first frame
// uses pattern 1.
int next_stroke(int* index) {
  *index = (*index + 1) % kStrokePatterns;
  return *index;
}

}  // namespace

void threshold_pass(unsigned pattern, bool jitter) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  pass_projection();
  setup_threshold_units(capture_texture(), pattern);
  const float offset = jitter ? rand_next() * kJitterScale : 0.0f;
  draw_threshold_quad(offset);
  multitexture_off();
  glPopAttrib();
}

void clear_black(int, int, double, double) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void screen_dots(int, int, double, double) { threshold_pass(pattern_texture(kWaveGrey), false); }

void screen_colour_dots(int, int, double, double) { threshold_pass(pattern_texture(kWaveColour), false); }

void screen_strokes(int, int, double, double) {
  const int k = next_stroke(&pass.grey_stroke);
  threshold_pass(pattern_texture(static_cast<PatternImage>(kLineGrey0 + k)), true);
}

void screen_colour_strokes(int, int, double, double) {
  const int k = next_stroke(&pass.colour_stroke);
  threshold_pass(pattern_texture(static_cast<PatternImage>(kLineColour0 + k)), true);
}

// The look is chosen every frame from the stored toggle, so it flips exactly
// on the beat rows and holds in between.
void screen_dots_beat(int order, int row, double time, double dt) {
  if (beat_toggle_step(&pass.dots_look, order, row))
    screen_colour_dots(order, row, time, dt);
  else
    screen_dots(order, row, time, dt);
}

void screen_strokes_beat(int order, int row, double time, double dt) {
  if (beat_toggle_step(&pass.strokes_look, order, row))
    screen_colour_strokes(order, row, time, dt);
  else
    screen_strokes(order, row, time, dt);
}
