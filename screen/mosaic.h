// Mosaic screen pass: the captured region redrawn as flat random tiles.
//
// Every frame the tiles are laid out afresh from the shared random sequence,
// row by row from the top: each row 1..max_h texels high, each tile in it
// 1..max_w texels wide, with max_w and max_h (at most 16) breathing with a
// phase that turns at 8 rad/s. A tile takes the colour of the captured image
// at its top-left texel. Texel units: the region is 256 x 256, drawn over the
// 640 x 480 window at 2.5 x 1.875 pixels a texel; the last tile of a row and
// the last row may reach past texel 256 and off the window.
#pragma once

constexpr double kTilesTurn = 6.283184;  // one revolution of the phase
constexpr int kTileMax = 16;             // tile sides are clamped to 1..16

// phase + dt x 8, brought back into 0..kTilesTurn by whole turns; also for a
// huge step, which a plain subtraction loop could not finish. A non-finite
// result restarts at 0.
double tiles_phase_step(double phase, double dt);

// The unclamped tile limits of a phase: trunc((cos + 1) x 127) across and
// trunc((sin + 1) x 127) down.
void tiles_max_sizes(double phase, int* max_w, int* max_h);

// Receives each tile in drawing order; x == 0 starts a new row. Tile
// corners are in texels, top left (x, y), bottom right (x2, y2) exclusive.
using TileSink = void (*)(void* context, int x, int y, int x2, int y2);

// Lays out one frame of tiles with max_w and max_h clamped to 1..16, drawing
// one random number per row and then one per tile.
void mosaic_layout(int max_w, int max_h, TileSink sink, void* context);

// Draws the layout over the pass projection, texturing with `texture`.
void draw_tile_mosaic(unsigned texture, int max_w, int max_h);

// SceneHandler: advances the phase by dt, captures and draws the mosaic.
void screen_tiles(int order, int row, double time, double dt);
// Its state for a frame that is not drawn: the phase, and the layout's
// numbers from the random sequence.
void screen_tiles_advance(int order, int row, double time, double dt);
