#include "scenes/figure_grid.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/figure_poses.h"
#include "runtime/arena.h"
#include "runtime/fmath.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"

static_assert(kPoseColumns == kMaskColumns && kPoseRows == kMaskRows);
static_assert(kMaskCount == 2 * kPoseCount);

namespace {

constexpr double kTurn = 6.283184f;             // one turn as the show stores it
constexpr float kByteToLevel = 0.003921569f;    // 1 / 255
constexpr int kStepsPerSecond = 8;

// True in the orders where the figure dances white on black.
bool white_on_black(int order) { return order < 1 || order == 23; }

double within_turn(double a) {
  while (a > kTurn) a -= kTurn;
  return a;
}

// Distance squared as the field uses it: a distance below 1 counts as 0.1.
double field_distance_squared(double x, double y, double cx, double cy) {
  double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
  if (d < 1) d = 0.1;
  return d * d;
}

struct FigureGrid {
  uint8_t* cells;   // kGridCells, in the arena
  uint8_t** masks;  // kMaskCount pointers, in the arena
  BlobAngles blobs;
  DanceClock dance;
};
FigureGrid fg;

}  // namespace

// ---- logic --------------------------------------------------------------------

void figure_masks_build(uint8_t* const masks[kMaskCount]) {
  for (int i = 0; i < kPoseCount; ++i)
    for (int r = 0; r < kMaskRows; ++r)
      for (int c = 0; c < kMaskColumns; ++c) masks[i][r * kMaskColumns + c] = kFigurePoses[i][r][c] == '#' ? 255 : 0;
  for (int i = 0; i < kPoseCount; ++i)
    for (int r = 0; r < kMaskRows; ++r)
      for (int c = 0; c < kMaskColumns; ++c)
        masks[i + kPoseCount][r * kMaskColumns + c] = masks[i][r * kMaskColumns + (kMaskColumns - 1 - c)];
}

void blob_angles_advance(BlobAngles* angles, double dt) {
  angles->a1 = within_turn(angles->a1 + dt);
  angles->a2 = within_turn(angles->a2 + dt * 1.333f);
}

void blob_field_fill(uint8_t* cells, const BlobAngles& angles) {
  // Blob 1 circles the centre on an ellipse; blob 2 swings across while its
  // height follows the first blob's angle.
  const double x1 = 15 * fm_cos(angles.a1) + 20;
  const double y1 = 7.5 * fm_sin(angles.a1) + 15;
  const double x2 = 15 * fm_sin(angles.a2) + 20;
  const double y2 = 15 * (fm_cos(angles.a1) + 1);
  for (int y = 0; y < kGridRows; ++y)
    for (int x = 0; x < kGridColumns; ++x) {
      double v = (23040 / field_distance_squared(x, y, x2, y2) + 28800 / field_distance_squared(x, y, x1, y1)) * 0.5;
      if (v > 128) v = 128;
      cells[y * kGridColumns + x] = static_cast<uint8_t>(255 - static_cast<int>(v));
    }
}

void dance_clock_advance(DanceClock* clock, double dt) {
  clock->clock += dt * kStepsPerSecond;
  while (clock->clock > 1) {  // not >= 1: the clock may rest at 1, kept on purpose
    clock->clock -= 1;
    clock->step = (clock->step + 1) % kDanceStepCount;
  }
}

int dance_mask(int step) { return kDanceSequence[step]; }

void figure_stamp(uint8_t* cells, const uint8_t* mask, int order) {
  const bool white = white_on_black(order);
  if (white) std::memset(cells, 0, kGridCells);
  for (int r = 0; r < kMaskRows; ++r)
    for (int c = 0; c < kMaskColumns; ++c)
      if (mask[r * kMaskColumns + c]) cells[(kFigureTop + r) * kGridColumns + kFigureLeft + c] = white ? 255 : 0;
}

// ---- GL -----------------------------------------------------------------------

void figure_grid_draw_cells(const uint8_t* cells) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthMask(GL_FALSE);
  gl_flat_layer(GL_SMOOTH);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kGridColumns - 1, kGridRows - 1, 0, -1, 1);  // one unit per cell, row 0 at the top
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  // One quad between each four neighbouring cells, corners clockwise on
  // screen from the top left.
  constexpr int kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  imm_begin(GL_QUADS);
  for (int y = 0; y < kGridRows - 1; ++y)
    for (int x = 0; x < kGridColumns - 1; ++x)
      for (const auto& k : kCorner) {
        const int vx = x + k[0], vy = y + k[1];
        const float g = cells[vy * kGridColumns + vx] * kByteToLevel;
        imm_colour(g, g, g, 1);
        imm_vertex(static_cast<float>(vx), static_cast<float>(vy), 0);
      }
  imm_end();

  glDepthMask(GL_TRUE);
  glPopAttrib();
}

// ---- init routine and SceneHandlers -------------------------------------------

int figure_grid_init() {
  // Nothing is kept unless every piece was had, so the handlers never see a
  // half-made grid (nor one left from an arena since released).
  fg = FigureGrid{};
  auto* cells = static_cast<uint8_t*>(arena_alloc(kGridCells));
  if (!cells) return 0;
  auto** masks = static_cast<uint8_t**>(
      arena_alloc_aligned(kMaskCount * static_cast<int>(sizeof(uint8_t*)), alignof(uint8_t*)));
  if (!masks) return 0;
  for (int i = 0; i < kMaskCount; ++i) {
    masks[i] = static_cast<uint8_t*>(arena_alloc(kMaskCells));
    if (!masks[i]) return 0;
  }
  figure_masks_build(masks);
  fg.cells = cells;
  fg.masks = masks;
  return 1;
}

const uint8_t* figure_grid_cells() { return fg.cells; }

void figure_grid_blobs(int, int, double, double dt) {
  blob_angles_advance(&fg.blobs, dt);
  if (fg.cells) blob_field_fill(fg.cells, fg.blobs);
}

void figure_grid_stamp(int order, int, double, double dt) {
  dance_clock_advance(&fg.dance, dt);
  if (fg.cells) figure_stamp(fg.cells, fg.masks[dance_mask(fg.dance.step)], order);
}

void figure_grid_draw(int, int, double, double) {
  if (fg.cells) figure_grid_draw_cells(fg.cells);
}
