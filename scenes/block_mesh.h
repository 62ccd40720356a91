// Block meshes: flat byte pictures turned into slabs of coloured boxes.
//
// A BlockGrid is cols x rows unsigned bytes, row-major, row 0 first; 255 is
// an empty cell and every other value (0..254) a filled cell whose value is
// its colour key. A BlockPalette is a byte string: the entry count n, then n
// entries of four bytes each, key, red, green, blue. A key the palette does
// not list shows as the grey of its own value; a palette of the single byte
// 0 makes every cell grey.
//
// Each filled cell becomes one box of s x s cross-section spanning the whole
// depth of the call; several calls with different pictures and depth centres
// stack slabs into one object. The grid is centred on the origin in x and y
// with row 0 lowest in y (callers that want row 0 on top turn the object
// half a turn about x). Side faces between two filled cells of one grid are
// left out; the back and front faces of every box are always there. Every
// face winds counter-clockwise seen from outside its box, so the meshes draw
// with GL_BACK faces culled.
//
// The boxes are computed without GL (block_mesh_walk); build_block_mesh emits
// them as immediate-mode quads, meant for a display list being compiled, one
// batch per box; emit_block_mesh_quads emits the same quads, colours and
// normals into a batch the caller opened, so that a whole model costs the
// renderer one batch instead of one per box. Both put the same vertices in
// the same order, so the pictures they draw are the same to the byte.
#pragma once
#include <cstdint>

// One quad: its normal and four corners, counter-clockwise from outside.
struct BlockFace {
  float normal[3];
  float corner[4][3];
};

// One filled cell: its colour (alpha 1) and its faces in emitting order:
// back, front, then bottom, top, right and left where that side is open.
struct BlockBox {
  float colour[4];
  int face_count;  // 2..6
  BlockFace face[6];
};

using BlockBoxSink = void (*)(const BlockBox& box, void* user);

// The colour of key `value`: the first palette entry with that key, else the
// grey (value, value, value); each channel as byte x 0.003921569.
void block_palette_colour(const uint8_t* palette, uint8_t value, float rgb[3]);

// Calls `sink` once for every filled cell, rows from 0 upwards and columns
// from 0 rightwards within a row, and returns the number of boxes. Nothing
// happens for cols <= 0 or rows <= 0. Corners advance by adding s once per
// column and once per row from the left and bottom edges -cols*s/2 and
// -rows*s/2 (single precision); z spans z_centre -/+ depth/2.
int block_mesh_walk(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                    float s, BlockBoxSink sink, void* user);

// Emits the boxes of block_mesh_walk into whatever display list is open (or
// draws them when none is): per box one glColor4f, then glBegin(GL_QUADS),
// a glNormal3f before every glVertex3f, glEnd(). Changes no GL state but the
// current colour and normal. An all-empty grid emits nothing at all.
void build_block_mesh(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                      float s);

// The quads of build_block_mesh without its glBegin/glEnd pairs: per box one
// glColor4f, then a glNormal3f before every glVertex3f. Call it between
// glBegin(GL_QUADS) and glEnd().
void emit_block_mesh_quads(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre,
                           float depth, float s);

// The largest distance of any box corner from the origin (0 for an empty
// grid): the radius of a sphere round the origin that holds the slab however
// it is turned.
float block_mesh_radius(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                        float s);
