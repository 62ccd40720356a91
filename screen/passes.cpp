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

// One frame of a stroke pass: its pattern and the jitter of the pattern's
// coordinates, both stepped whether or not the frame is drawn.
struct StrokeFrame {
  int pattern;  // 0..3
  float offset;
};
StrokeFrame stroke_frame(int* index) {
  const int k = next_stroke(index);
  return {k, rand_next() * kJitterScale};
}

void draw_threshold_pass(unsigned pattern, float offset) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  pass_projection();
  setup_threshold_units(capture_texture(), pattern);
  draw_threshold_quad(offset);
  multitexture_off();
  glPopAttrib();
}

void draw_stroke_pass(PatternImage first, int* index) {
  const StrokeFrame f = stroke_frame(index);
  draw_threshold_pass(pattern_texture(static_cast<PatternImage>(first + f.pattern)), f.offset);
}

}  // namespace

void threshold_pass(unsigned pattern, bool jitter) {
  draw_threshold_pass(pattern, jitter ? rand_next() * kJitterScale : 0.0f);
}

void clear_black(int, int, double, double) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void screen_dots(int, int, double, double) { threshold_pass(pattern_texture(kWaveGrey), false); }

void screen_colour_dots(int, int, double, double) { threshold_pass(pattern_texture(kWaveColour), false); }

void screen_strokes(int, int, double, double) { draw_stroke_pass(kLineGrey0, &pass.grey_stroke); }

void screen_colour_strokes(int, int, double, double) { draw_stroke_pass(kLineColour0, &pass.colour_stroke); }

void screen_strokes_advance(int, int, double, double) { stroke_frame(&pass.grey_stroke); }

void screen_colour_strokes_advance(int, int, double, double) { stroke_frame(&pass.colour_stroke); }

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

void screen_dots_beat_advance(int order, int row, double, double) { beat_toggle_step(&pass.dots_look, order, row); }

void screen_strokes_beat_advance(int order, int row, double time, double dt) {
  if (beat_toggle_step(&pass.strokes_look, order, row))
    screen_colour_strokes_advance(order, row, time, dt);
  else
    screen_strokes_advance(order, row, time, dt);
}
