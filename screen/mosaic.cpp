#include "screen/mosaic.h"

#include "runtime/fmath.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"
#include "runtime/random.h"
#include "screen/multitexture.h"
#include "screen/pattern_textures.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr int kRegion = 256;               // texels across and down
constexpr float kTexel = 0.003921569f;     // about 1 / 255: texel to texture coordinate
constexpr float kPixelsX = 2.5f;           // window pixels per texel across
constexpr float kPixelsY = 1.875f;         // and down
constexpr double kTilesRate = 8.0;         // phase speed in rad/s

struct MosaicRecord {
  double phase;  // 0..kTilesTurn radians
};
MosaicRecord mosaic;

int clamp_tile(int side) { return side > kTileMax ? kTileMax : side < 1 ? 1 : side; }

// One tile into the open batch; `context` holds the texture row of the
// current tile row.
void emit_gl_tile(void* context, int x, int y, int x2, int y2) {
  float* t = static_cast<float*>(context);
  if (x == 0) {
    imm_colour(1, 1, 1, 1);
    *t = (255 - y) * kTexel;
  }
  const float s = x * kTexel;
  imm_tex_coord(s, *t);
  imm_vertex(x * kPixelsX, y * kPixelsY);
  imm_vertex(x2 * kPixelsX, y * kPixelsY);
  imm_vertex(x2 * kPixelsX, y2 * kPixelsY);
  imm_vertex(x * kPixelsX, y2 * kPixelsY);
}

// A layout nobody draws still takes its numbers from the random sequence.
void skip_tile(void*, int, int, int, int) {}

}  // namespace

void mosaic_reset() { mosaic = MosaicRecord{}; }

double tiles_phase_step(double phase, double dt) {
  phase += dt * kTilesRate;
  if (!std::isfinite(phase)) return 0.0;
  // Values far outside one turn (a huge or a negative step) are reduced in
  // one step first; for ordinary steps this does nothing and the loop below
  // subtracts at most once.
  if (phase > kTilesTurn * 64 || phase < 0.0) phase = std::fmod(phase, kTilesTurn);
  if (phase < 0.0) phase += kTilesTurn;
  while (phase > kTilesTurn) phase -= kTilesTurn;
  return phase;
}

void tiles_max_sizes(double phase, int* max_w, int* max_h) {
  *max_w = static_cast<int>((fm_cos(phase) + 1.0) * 127.0);
  *max_h = static_cast<int>((fm_sin(phase) + 1.0) * 127.0);
}

void mosaic_layout(int max_w, int max_h, TileSink sink, void* context) {
  max_h = clamp_tile(max_h);
  max_w = clamp_tile(max_w);
  for (int y = 0; y < kRegion;) {
    const int y2 = y + rand_next() % max_h + 1;
    for (int x = 0; x < kRegion;) {
      const int x2 = x + rand_next() % max_w + 1;
      sink(context, x, y, x2, y2);
      x = x2;
    }
    y = y2;
  }
}

void draw_tile_mosaic(unsigned texture, int max_w, int max_h) {
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  float row_t = 0.0f;
  imm_begin(GL_QUADS);  // every tile in one batch
  mosaic_layout(max_w, max_h, emit_gl_tile, &row_t);
  imm_end();
  glDisable(GL_TEXTURE_2D);
}

void screen_tiles(int, int, double, double dt) {
  mosaic.phase = tiles_phase_step(mosaic.phase, dt);
  int max_w, max_h;
  tiles_max_sizes(mosaic.phase, &max_w, &max_h);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  pass_projection();
  gl_flat_layer(GL_FLAT);
  capture_frame(capture_texture());
  draw_tile_mosaic(capture_texture(), max_w, max_h);
  glPopAttrib();
}

void screen_tiles_advance(int, int, double, double dt) {
  mosaic.phase = tiles_phase_step(mosaic.phase, dt);
  int max_w, max_h;
  tiles_max_sizes(mosaic.phase, &max_w, &max_h);
  mosaic_layout(max_w, max_h, skip_tile, nullptr);
}
