// Blended overlays: flashes, fades and soft bands drawn over the frame so far.
//
// Each overlay covers the whole current viewport (the 256 x 256 off-screen
// region in most Scenes, so the screen pass enlarges it with the rest), in
// centre-origin coordinates: x -320..320, y -240..240 downwards. Flashes fire
// white on musical rows and fade out; fades go to black from the start of
// every order; the bands are a steady half-transparent backdrop for text.
#pragma once

#include "runtime/beat_tables.h"

// ---- level logic (no GL) --------------------------------------------------

enum OverlayKind {
  kFlashRhythm,    // white, full on each new rhythm row, falls 2 per second
  kFlashRow48,     // white, full on each new row 48, falls 0.75 per second
  kFlashBeat,      // white, full on each new beat row, falls 4 per second
  kFadeBlackFast,  // black, 0 at each new order, rises 2 per second
  kFadeBlackSlow,  // black, 0 at each new order, rises 0.625 per second: the
                   // show's last 16 rows (1.7 s) reach black as the final
                   // chord's ring-out reaches silence on row 63
  kOverlayKinds
};

// What one overlay keeps between frames: the row (flashes) or the order
// (fades) seen in the previous call, -1 before the first, and its alpha.
struct OverlayState {
  RowWatch seen;
  float level = 0.0f;
};

// One frame of an overlay: runs its trigger test on (order, row), returns
// the alpha to draw this frame with, and leaves in `state` the level moved by
// its rate x dt and kept within 0..1. A triggering frame is thus drawn at the
// trigger level, before it starts to change.
float overlay_step(OverlayKind kind, OverlayState* state, int order, int row, double dt);

// 1 when `row` shows the wide band of glow_bands (rows 6-15, 22-31, 38-47),
// 0 when it shows the narrow one.
int glow_band_wide(int row);

// ---- SceneHandlers ----------------------------------------------------------

void flash_rhythm(int order, int row, double time, double dt);
void flash_row48(int order, int row, double time, double dt);
void flash_beat(int order, int row, double time, double dt);
void fade_black_fast(int order, int row, double time, double dt);
void fade_black_slow(int order, int row, double time, double dt);
// Their levels for a frame that is not drawn: the same step as when drawn.
void flash_rhythm_advance(int order, int row, double time, double dt);
void flash_row48_advance(int order, int row, double time, double dt);
void flash_beat_advance(int order, int row, double time, double dt);
void fade_black_fast_advance(int order, int row, double time, double dt);
void fade_black_slow_advance(int order, int row, double time, double dt);
// Half-transparent white band with 20-unit soft edges: y -110..116 on the
// wide rows, -110..20 on the others. Keeps no state.
void glow_bands(int order, int row, double time, double dt);
