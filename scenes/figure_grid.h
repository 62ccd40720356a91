// Blob grid with the dancing figure: a coarse 40 x 30 grid of grey levels
// drawn as smooth-shaded quads over the whole current viewport.
//
// Two soft dark blobs wander over a white field and a 14 x 13 stick figure is
// cut out of it in black; in orders 0 and 23 the field is cleared and the
// figure dances in white on black. Within a Scene the handlers run in the
// order figure_grid_blobs (may be absent), figure_grid_stamp,
// figure_grid_draw.
//
// Cells are bytes, 0 black to 255 white, row-major with row 0 at the top.
// Each cell is a vertex of the drawn mesh, so the 40 x 30 values span the
// viewport exactly and are interpolated between.
#pragma once
#include <cstdint>

inline constexpr int kGridColumns = 40;
inline constexpr int kGridRows = 30;
inline constexpr int kGridCells = kGridColumns * kGridRows;
inline constexpr int kMaskColumns = 14;
inline constexpr int kMaskRows = 13;
inline constexpr int kMaskCells = kMaskColumns * kMaskRows;
inline constexpr int kMaskCount = 6;  // three poses and their mirrors
inline constexpr int kFigureLeft = 13;  // the figure covers columns 13..26
inline constexpr int kFigureTop = 8;    // and rows 8..20

// ---- logic (no GL) ----------------------------------------------------------

// The two blob angles, radians.
struct BlobAngles {
  double a1 = 0.0;
  double a2 = 3.141592f;
};

// The dance position: the step in the sequence (0..13) and the fraction of a
// step gone by.
struct DanceClock {
  int step = 0;
  double clock = 0.0;
};

// Writes the six masks (kMaskCells bytes each, 0 off, 255 on): the three
// poses, then each of them mirrored left to right.
void figure_masks_build(uint8_t* const masks[kMaskCount]);

// Advances both angles by dt (the second 1.333 times as fast), each kept
// at or below one turn.
void blob_angles_advance(BlobAngles* angles, double dt);

// Fills every cell with the blob field of `angles`: 255 far from both blobs,
// down to 127 at a blob centre.
void blob_field_fill(uint8_t* cells, const BlobAngles& angles);

// Moves the clock on by 8 steps a second. Only a clock above 1 gives up
// whole steps, so it may come to rest at exactly 1.
void dance_clock_advance(DanceClock* clock, double dt);

// The mask number the dance shows at `step` (0..13).
int dance_mask(int step);

// Puts `mask` into the grid at the figure's place. Orders 0 and 23 first
// clear the whole grid and stamp the figure white; other orders cut it out
// in black from whatever the grid holds.
void figure_stamp(uint8_t* cells, const uint8_t* mask, int order);

// ---- GL -----------------------------------------------------------------------

// Draws `cells` as 39 x 29 smooth-shaded quads over the current viewport;
// leaves the GL state as it found it, apart from the matrices it loads.
void figure_grid_draw_cells(const uint8_t* cells);

// ---- init routine and SceneHandlers -------------------------------------------

// Takes the grid, the mask table and the six masks from the arena, in that
// order, and fills the masks. 1 on success, 0 when the arena runs out.
int figure_grid_init();

// The grid the handlers work on, or null before figure_grid_init succeeded.
const uint8_t* figure_grid_cells();

// Turns the blobs by dt and rewrites the whole grid with their field.
void figure_grid_blobs(int order, int row, double time, double dt);
// Moves the dance on by dt and stamps the current mask (see figure_stamp).
void figure_grid_stamp(int order, int row, double time, double dt);
// Draws the grid (see figure_grid_draw_cells).
void figure_grid_draw(int order, int row, double time, double dt);
