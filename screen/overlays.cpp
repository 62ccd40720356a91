#include "screen/overlays.h"

#include <GL/gl.h>

#include "runtime/gl_state.h"
#include "runtime/immediate.h"

namespace {

// ---- level logic ------------------------------------------------------------

bool on_rhythm_row(OverlayState* s, int, int row) { return row_is_new(&s->seen, row) && rhythm_row(row); }
bool on_row48(OverlayState* s, int, int row) { return row_is_new(&s->seen, row) && row == 48; }
bool on_beat_row(OverlayState* s, int order, int row) { return row_is_new(&s->seen, row) && beat_row(order, row); }
// The fades watch the order instead of the row.
bool on_new_order(OverlayState* s, int order, int) { return row_is_new(&s->seen, order); }

struct OverlayRule {
  bool (*trigger)(OverlayState* state, int order, int row);
  float on_trigger;  // level set by a trigger
  float rate;        // level change per second, applied after drawing
  float grey;        // colour of the layer: 1 white, 0 black
};

const OverlayRule kOverlayRules[kOverlayKinds] = {
  //  trigger        level  rate    colour
  { on_rhythm_row,  1.0f, -2.0f,   1.0f },  // kFlashRhythm:   gone in 0.5 s
  { on_row48,       1.0f, -0.75f,  1.0f },  // kFlashRow48:    gone in 1.33 s
  { on_beat_row,    1.0f, -4.0f,   1.0f },  // kFlashBeat:     gone in 0.25 s
  { on_new_order,   0.0f,  2.0f,   0.0f },  // kFadeBlackFast: black after 0.5 s
  { on_new_order,   0.0f,  0.625f, 0.0f },  // kFadeBlackSlow: black after 1.6 s
};

// ---- drawing ------------------------------------------------------------------

// State shared by all overlays; the caller pops it with glPopAttrib().
void overlay_begin(GLenum shade_model) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gl_flat_layer(shade_model);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  gl_view_centred();  // centre origin, y down, whatever the viewport
}

struct OverlayRecord {
  OverlayState states[kOverlayKinds];
};
OverlayRecord ov;

void draw_overlay(OverlayKind kind, int order, int row, double dt) {
  const float level = overlay_step(kind, &ov.states[kind], order, row, dt);
  const float c = kOverlayRules[kind].grey;
  overlay_begin(GL_FLAT);
  glColor4f(c, c, c, level);
  imm_begin(GL_QUADS);
  imm_vertex(-320, -240);
  imm_vertex(320, -240);
  imm_vertex(320, 240);
  imm_vertex(-320, 240);
  imm_end();
  glPopAttrib();
}

void advance_overlay(OverlayKind kind, int order, int row, double dt) {
  overlay_step(kind, &ov.states[kind], order, row, dt);
}

// The two band shapes, three quads each; `lit` scales the band alpha at that
// vertex (1 inside the band, 0 at the outer end of a soft edge).
struct BandVertex {
  float x, y, lit;
};
constexpr BandVertex kWideBand[12] = {
  {-320, -110, 0}, {320, -110, 0}, {320, -90, 1}, {-320, -90, 1},  // upper soft edge
  {-320,  -90, 1}, {320,  -90, 1}, {320,  96, 1}, {-320,  96, 1},  // body
  {-320,   96, 1}, {320,   96, 1}, {320, 116, 0}, {-320, 116, 0},  // lower soft edge
};
constexpr BandVertex kNarrowBand[12] = {
  {-320,  -90, 1}, {320,  -90, 1}, {320,   0, 1}, {-320,   0, 1},  // body
  {-320, -110, 0}, {320, -110, 0}, {320, -90, 1}, {-320, -90, 1},  // upper soft edge
  {-320,    0, 1}, {320,    0, 1}, {320,  20, 0}, {-320,  20, 0},  // lower soft edge
};

constexpr float kBandAlpha = 0.5f;

}  // namespace

void overlays_reset() { ov = OverlayRecord{}; }

float overlay_step(OverlayKind kind, OverlayState* state, int order, int row, double dt) {
  const OverlayRule& rule = kOverlayRules[kind];
  if (rule.trigger(state, order, row)) state->level = rule.on_trigger;
  const float drawn = state->level;
  float next = static_cast<float>(state->level + rule.rate * dt);
  if (next < 0.0f) next = 0.0f;
  if (next > 1.0f) next = 1.0f;
  state->level = next;
  return drawn;
}

int glow_band_wide(int row) {
  return (row >= 6 && row <= 15) || (row >= 22 && row <= 31) || (row >= 38 && row <= 47);
}

void flash_rhythm(int order, int row, double, double dt) { draw_overlay(kFlashRhythm, order, row, dt); }
void flash_row48(int order, int row, double, double dt) { draw_overlay(kFlashRow48, order, row, dt); }
void flash_beat(int order, int row, double, double dt) { draw_overlay(kFlashBeat, order, row, dt); }
void fade_black_fast(int order, int row, double, double dt) { draw_overlay(kFadeBlackFast, order, row, dt); }
void fade_black_slow(int order, int row, double, double dt) { draw_overlay(kFadeBlackSlow, order, row, dt); }

void flash_rhythm_advance(int order, int row, double, double dt) { advance_overlay(kFlashRhythm, order, row, dt); }
void flash_row48_advance(int order, int row, double, double dt) { advance_overlay(kFlashRow48, order, row, dt); }
void flash_beat_advance(int order, int row, double, double dt) { advance_overlay(kFlashBeat, order, row, dt); }
void fade_black_fast_advance(int order, int row, double, double dt) { advance_overlay(kFadeBlackFast, order, row, dt); }
void fade_black_slow_advance(int order, int row, double, double dt) { advance_overlay(kFadeBlackSlow, order, row, dt); }

void glow_bands(int, int row, double, double) {
  const BandVertex* band = glow_band_wide(row) ? kWideBand : kNarrowBand;
  overlay_begin(GL_SMOOTH);
  imm_begin(GL_QUADS);
  for (int i = 0; i < 12; ++i) {
    imm_colour(1, 1, 1, kBandAlpha * band[i].lit);
    imm_vertex(band[i].x, band[i].y);
  }
  imm_end();
  glPopAttrib();
}
