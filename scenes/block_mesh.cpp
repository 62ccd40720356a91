/*
 * Turns a byte grid into coloured boxes through one shared walk. The walk builds each filled
 * cell's box on the stack, with its colour looked up and its hidden sides dropped, and hands it to
 * a sink function. Two sinks send the box to GL, with or without their own batch, and a third only
 * measures corners. No state is kept between calls; a sink's result travels through the user
 * pointer.
 */
#include "scenes/block_mesh.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr uint8_t kEmpty = 255;
constexpr float kByteScale = 0.003921569f;  // 1/255 as stored

// The bounds test must come before the read: with 4 columns, asking for column 4 of row 0 would
// otherwise read index 4, the first cell of row 1.
bool open_at(const uint8_t* grid, int cols, int rows, int c, int r) {
  if (c < 0 || c >= cols || r < 0 || r >= rows) return true;  // the grid's edge
  return grid[r * cols + c] == kEmpty;
}

void set3(float* v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Appends a face with normal n and corners a, b, c, d.
void add_face(BlockBox* box, const float n[3], const float a[3], const float b[3], const float c[3],
              const float d[3]) {
  // Needs face_count set beforehand and has no bound check; the walk adds at most six faces, which
  // fills the array.
  BlockFace& f = box->face[box->face_count++];
  set3(f.normal, n[0], n[1], n[2]);
  const float* in[4] = {a, b, c, d};
  for (int k = 0; k < 4; ++k) set3(f.corner[k], in[k][0], in[k][1], in[k][2]);
}

void emit_faces(const BlockBox& box) {
  for (int i = 0; i < box.face_count; ++i) {
    const BlockFace& f = box.face[i];
    for (const float* v : f.corner) {
      glNormal3f(f.normal[0], f.normal[1], f.normal[2]);
      glVertex3f(v[0], v[1], v[2]);
    }
  }
}

void emit_box(const BlockBox& box, void*) {
  glColor4f(box.colour[0], box.colour[1], box.colour[2], box.colour[3]);
  glBegin(GL_QUADS);
  emit_faces(box);
  glEnd();
}

void emit_box_quads(const BlockBox& box, void*) {
  glColor4f(box.colour[0], box.colour[1], box.colour[2], box.colour[3]);
  emit_faces(box);
}

// Keeps a running maximum, so the caller sets the start value. Back and front faces together hold
// all eight corners, so omitted sides lose nothing.
void widen_radius(const BlockBox& box, void* user) {
  float* radius = static_cast<float*>(user);
  for (int i = 0; i < box.face_count; ++i)
    for (const float* v : box.face[i].corner) {
      const float d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      if (d > *radius) *radius = d;
    }
}

}  // namespace

void block_palette_colour(const uint8_t* palette, uint8_t value, float rgb[3]) {
  const int n = palette[0];
  const uint8_t* entry = palette + 1;
  // The first match wins. With the bytes 1, 7, 255, 0, 0, key 7 gives red, while key 51 falls
  // through to a grey of about 0.2.
  for (int i = 0; i < n; ++i, entry += 4) {
    if (entry[0] != value) continue;
    for (int k = 0; k < 3; ++k) rgb[k] = static_cast<float>(entry[1 + k]) * kByteScale;
    return;
  }
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<float>(value) * kByteScale;
}

int block_mesh_walk(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                    float s, BlockBoxSink sink, void* user) {
  if (cols <= 0 || rows <= 0) return 0;
  static const float kBack[3] = {0, 0, -1}, kFront[3] = {0, 0, 1}, kDown[3] = {0, -1, 0}, kUp[3] = {0, 1, 0},
                     kRight[3] = {1, 0, 0}, kLeft[3] = {-1, 0, 0};
  const float left = static_cast<float>(cols) * s * -0.5f;
  const float zb = z_centre - depth * 0.5f;
  const float zf = z_centre + depth * 0.5f;
  float y0 = static_cast<float>(rows) * s * -0.5f;
  int boxes = 0;
  for (int r = 0; r < rows; ++r, y0 += s) {
    float x0 = left;
    // x0 advances in the loop header so that skipping an empty cell still moves it on.
    for (int c = 0; c < cols; ++c, x0 += s) {
      const uint8_t v = grid[r * cols + c];
      if (v == kEmpty) continue;
      // The same sum gives the next column's x0, so neighbouring boxes meet without a gap.
      const float x1 = x0 + s, y1 = y0 + s;
      // The eight corners: l/r for x0/x1, b/t for y0/y1, k/f for zb/zf.
      const float lbk[3] = {x0, y0, zb}, ltk[3] = {x0, y1, zb}, rtk[3] = {x1, y1, zb}, rbk[3] = {x1, y0, zb};
      const float lbf[3] = {x0, y0, zf}, rbf[3] = {x1, y0, zf}, rtf[3] = {x1, y1, zf}, ltf[3] = {x0, y1, zf};
      // Lives for one cell only; a sink that wants to keep the box must copy it.
      BlockBox box;
      block_palette_colour(palette, v, box.colour);
      box.colour[3] = 1.0f;
      box.face_count = 0;
      add_face(&box, kBack, lbk, ltk, rtk, rbk);
      add_face(&box, kFront, lbf, rbf, rtf, ltf);
      // Three filled cells in a single row get 5, 4 and 5 faces.
      if (open_at(grid, cols, rows, c, r - 1)) add_face(&box, kDown, lbf, lbk, rbk, rbf);
      if (open_at(grid, cols, rows, c, r + 1)) add_face(&box, kUp, ltf, rtf, rtk, ltk);
      if (open_at(grid, cols, rows, c + 1, r)) add_face(&box, kRight, rbf, rbk, rtk, rtf);
      if (open_at(grid, cols, rows, c - 1, r)) add_face(&box, kLeft, lbf, ltf, ltk, lbk);
      sink(box, user);
      ++boxes;
    }
  }
  return boxes;
}

void build_block_mesh(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                      float s) {
  block_mesh_walk(grid, palette, cols, rows, z_centre, depth, s, emit_box, nullptr);
}

void emit_block_mesh_quads(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre,
                           float depth, float s) {
  block_mesh_walk(grid, palette, cols, rows, z_centre, depth, s, emit_box_quads, nullptr);
}

float block_mesh_radius(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre, float depth,
                        float s) {
  float radius = 0;
  // The palette must be readable even here, since the walk looks up colours before calling the
  // sink.
  block_mesh_walk(grid, palette, cols, rows, z_centre, depth, s, widen_radius, &radius);
  return radius;
}
