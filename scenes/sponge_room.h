// The sponge tunnel room.
//
// At start-up one still picture is rendered: the view straight down the
// central tunnel of a large Menger sponge made of twelve level-3 sponges, lit
// from the eye and fading into white fog. Its lower-left quarter is read back
// and mirrored four ways into a 512 x 512 texture with the tunnel's centre in
// the middle, which lines the inside of a cube. In the show the eye sits in
// that cube and turns, so every wall shows the endless tunnel: in jerks on
// the rhythm rows, steadily in the last rows of each pattern.
//
// Units: sponge geometry in GL units (a cell cube is 3 wide, a level-3
// sponge 81), angles in degrees, speeds in degrees per second.
#pragma once
#include <cstdint>

#include "runtime/beat_tables.h"

// ---- sponge geometry (no GL) ----------------------------------------------

// Centre-to-centre distance of the sub-cubes at `depth` of a sponge drawn
// down to `max_depth`: 3^(max_depth - depth + 1) (27, 9, 3 for 0..2 of 2).
int sponge_pitch(int depth, int max_depth);

// A cell cube's centre, relative to the centre of the sponge.
struct SpongeCell {
  int x, y, z;
};

constexpr int kSpongeCellLimit = 20 * 20 * 20;  // the cells of a level-3 sponge

// The cells draw_sponge(depth, max_depth) draws, in drawing order, written to
// `out`: 20^(max_depth - depth + 1) of them. Returns that count, or 0 when it
// exceeds `capacity` or depth > max_depth or depth < 0 (nothing written).
int sponge_cells(int depth, int max_depth, SpongeCell* out, int capacity);

// Where kSpongeWalk puts the twelve sponges, in drawing order, as (x, y, z).
void sponge_places(float out[12][3]);

// Mirrors an n x n RGBA image four ways into a 2n x 2n one: source pixel
// (r, k), rows from the bottom, goes to (r, k), (r, 2n-1-k), (2n-1-r, k) and
// (2n-1-r, 2n-1-k). `out` holds 2n x 2n x 4 bytes.
void mirror_four_ways(const uint8_t* quarter, int n, uint8_t* out);

// ---- the room's turning (no GL) -------------------------------------------

// What sponge_room carries from frame to frame; never reset in the show.
struct SpongeSpin {
  RowWatch seen;
  double pitch = 0, yaw = 0;              // degrees, about x then y
  double pitch_speed = 0, yaw_speed = 0;  // of the current kick, degrees/s
};

// One frame's turn: on a new rhythm row a kick sets the speeds to 225 and
// 450 degrees a second. Past row 48 the room spins a steady 45 and 90 degrees
// a second and the speeds are left alone; otherwise the angles move at the
// speeds, which then fall 900 and 1800 per second down to 0 (a kick turns
// about 28 and 56 degrees in a quarter second). Angles are kept to at most 360.
void sponge_spin_step(SpongeSpin* spin, int row, double dt);

// ---- InitRoutine, drawing and SceneHandler --------------------------------

// InitRoutine 4: builds the cell texture and cube, renders the tunnel into
// the lower-left 512 x 512 of the back buffer (which needs a GL context
// whose back buffer is at least 256 x 256), makes the room texture from the
// lower-left 256 x 256 of it and builds the room's display list. Leaves the
// back buffer drawn over; running it again replaces what it made. Always 1.
// Only the cell cubes that can reach the kept quarter of the picture are
// drawn (about a third of them), where the GL has vertex arrays in a batch
// for each depth of the tunnel rather than one by one;
// sponge_room_init_every_cell draws all 96000, one by one, and makes the
// same room texture to the byte (tests compare them).
int sponge_room_init();
int sponge_room_init_every_cell();

// Draws a Menger sponge of cell cubes into the current modelview, centred
// on its origin; see sponge_cells. Needs the cell cube from
// sponge_room_init. Returns the number of cells drawn (0 beyond
// kSpongeCellLimit).
int draw_sponge(int depth, int max_depth);

// The SceneHandler: steps the spin by (row, dt) and draws the room around
// the eye, filling the current viewport and writing no depth.
void sponge_room(int order, int row, double time, double dt);
// Its state for a frame that is not drawn: the spin, stepped as when drawn.
void sponge_room_advance(int order, int row, double time, double dt);

// ---- for tests -------------------------------------------------------------

// GL name of the room texture (0 before sponge_room_init).
unsigned sponge_room_texture();
