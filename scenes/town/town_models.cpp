/*
 * Compiles the town's block models and facades into GL display lists and keeps their names, with
 * textures and bounding radii, in one static table. A block model goes from picture rows to cell
 * bytes and then through a palette into boxes, while the facades are worked out as plain quads
 * before any GL call. The accessors hand out that same table, so what they show is 0 until a build
 * has run and changes with a rebuild.
 */
#include "scenes/town/town_models.h"

#include "scenes/block_mesh.h"
#include "textures/texture_program.h"

#include <GL/gl.h>

#include <algorithm>

namespace {

TownLists lists;

// ---- facades ---------------------------------------------------------------------

// The world point at run position p and height h on `wall`.
void wall_point(const FacadeWall& wall, double p, double h, double out[3]) {
  out[0] = wall.along_x ? p : wall.at;
  out[1] = h;
  out[2] = wall.along_x ? wall.at : p;
}

// The quad over [span.p0, span.p1] x [h0, h1], wound to face the street, with
// s from the span and t0, t1 at the bottom and top.
FacadeQuad wall_quad(const FacadeWall& wall, const FacadeSpan& span, double h0, double h1, double t0, double t1) {
  struct Corner {
    double p, h, s, t;
  };
  const Corner c[4] = {{span.p0, h0, span.s0, t0}, {span.p1, h0, span.s1, t0}, {span.p1, h1, span.s1, t1},
                       {span.p0, h1, span.s0, t1}};
  FacadeQuad q;
  for (int k = 0; k < 3; ++k) q.normal[k] = wall.normal[k];
  // Counter-clockwise along the run then up faces the side where the run
  // direction crossed with up points: keep it there, else go round the
  // other way.
  double a[3], b[3], d[3];
  // Corners 0, 1 and 3 give the edges along the run and up. Their cross product points to +z for a
  // wall along x and to -x for one along z, so its sign against the wall's normal tells which
  // winding faces the street.
  wall_point(wall, c[0].p, c[0].h, a);
  wall_point(wall, c[1].p, c[1].h, b);
  wall_point(wall, c[3].p, c[3].h, d);
  const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const double e2[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
  const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const bool forward = n[0] * wall.normal[0] + n[1] * wall.normal[1] + n[2] * wall.normal[2] > 0;
  static const int kForward[4] = {0, 1, 2, 3}, kBackward[4] = {0, 3, 2, 1};
  const int* order = forward ? kForward : kBackward;
  for (int i = 0; i < 4; ++i) {
    const Corner& k = c[order[i]];
    wall_point(wall, k.p, k.h, q.corner[i]);
    q.st[i][0] = k.s;
    q.st[i][1] = k.t;
  }
  return q;
}

// ---- GL ---------------------------------------------------------------------------

TownListForm list_form = kListBatchPerModel;

using SlabEmitter = void (*)(const uint8_t* grid, const uint8_t* palette, int cols, int rows, float z_centre,
                             float depth, float s);

// A slab's own palette wins over the model's, so such a slab keeps its colours in every paint or
// clothing variant; a null palette takes the variant's.
void emit_slab(const TownSlab& slab, const uint8_t* own_palette, SlabEmitter emit) {
  uint8_t cells[kTownPictureCells];
  town_picture_cells(slab.picture, cells);
  const TownPictureRows& p = kTownPictures[slab.picture];
  emit(cells, slab.palette ? slab.palette : own_palette, p.cols, p.rows, slab.z_centre, slab.depth, 1.0f);
}

GLuint model_list(const TownSlab* slabs, int count, const uint8_t* own_palette) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  if (list_form == kListBatchPerModel) {
    // glBegin cannot be nested, so the single batch needs the emitter that leaves the begin and
    // end to its caller.
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) emit_slab(slabs[i], own_palette, emit_block_mesh_quads);
    glEnd();
  } else {
    for (int i = 0; i < count; ++i) emit_slab(slabs[i], own_palette, build_block_mesh);
  }
  glEndList();
  return list;
}

float slabs_radius(const TownSlab* slabs, int count) {
  float radius = 0;
  for (int i = 0; i < count; ++i) {
    uint8_t cells[kTownPictureCells];
    town_picture_cells(slabs[i].picture, cells);
    const TownPictureRows& p = kTownPictures[slabs[i].picture];
    // Measured with the same scale of 1 that emit_slab draws with; the slabs share one origin, so
    // the largest radius holds them all.
    const float r = block_mesh_radius(cells, kPlain, p.cols, p.rows, slabs[i].z_centre, slabs[i].depth, 1.0f);
    if (r > radius) radius = r;
  }
  return radius;
}

void emit_facade_quads(const FacadeQuad* quads, int count, bool textured) {
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i)
    for (int k = 0; k < 4; ++k) {
      if (textured) glTexCoord2d(quads[i].st[k][0], quads[i].st[k][1]);
      glNormal3d(quads[i].normal[0], quads[i].normal[1], quads[i].normal[2]);
      glVertex3d(quads[i].corner[k][0], quads[i].corner[k][1], quads[i].corner[k][2]);
    }
  glEnd();
}

GLuint facade_list() {
  FacadeQuad quads[kFacadeQuads];
  town_facade_quads(quads);
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor4f(0, 0, 0, 1);  // the doorways
  emit_facade_quads(quads, kFacadeDoorQuads, false);
  glColor4f(1, 1, 1, 1);  // the walls, through the facade texture
  emit_facade_quads(quads + kFacadeDoorQuads, kFacadeTexturedQuads, true);
  glEndList();
  // Runs at once, as the list is already closed. The list itself neither enables nor binds a
  // texture, so that is left to whoever calls it.
  glDisable(GL_TEXTURE_2D);
  return list;
}

void delete_lists() {
  // `names` and `counts` run in parallel, and the loop below knows the walkers by their position,
  // 2. Moving or adding an entry means changing both tables, that index and the bound of 8.
  const unsigned* names[] = {lists.car_lists, &lists.door_list, &lists.walker_lists[0][0], lists.head_lists,
                             &lists.pole_list, lists.grey_head_lists, &lists.grey_pole_list, &lists.facade_list};
  const int counts[] = {kCarListCount, 1, kWalkerKinds * kWalkFrames, kLightStates, 1, kLightStates, 1, 1};
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < counts[i]; ++k)
      if (names[i][k] && !(i == 2 && k % kWalkFrames == 3)) glDeleteLists(names[i][k], 1);  // frame 3 is frame 1
  // Zeroes the textures and bounds too; the texture objects themselves are not deleted here.
  lists = TownLists{};
}

}  // namespace

void town_picture_cells(TownPicture picture, uint8_t* out) {
  // Rows are packed by the picture's own width: with 10 columns, row 2, column 3 lands at byte 23.
  // Bytes past the picture are left untouched.
  const TownPictureRows& p = kTownPictures[picture];
  for (int r = 0; r < p.rows; ++r)
    for (int c = 0; c < p.cols; ++c) out[r * p.cols + c] = town_cell_value(p.row[r][c]);
}

// The mask lets a running frame counter be passed in: 7 becomes 3, which shows frame 1, so the
// walk goes 0, 1, 2, 1.
const TownSlab* walker_frame_slabs(int frame) { return kWalkerSlabs[(frame & 3) == 3 ? 1 : frame & 3]; }

int town_facade_quads(FacadeQuad out[kFacadeQuads]) {
  // facade_list splits the array at kFacadeDoorQuads, so all the doors must come before the first
  // textured quad.
  int n = 0;
  for (const FacadeWall& wall : kFacadeWalls)
    for (const double a : kFacadeDoorStarts)
      out[n++] = wall_quad(wall, {a, a + kFacadeDoorWidth, 0, 0}, 0, kFacadeGroundFloor, 0, 0);
  for (const FacadeWall& wall : kFacadeWalls) {
    for (const FacadeSpan& span : kFacadeGround)
      out[n++] = wall_quad(wall, span, 0, kFacadeGroundFloor, kFacadeTBase, kFacadeTGroundFloor);
    for (const FacadeSpan& span : kFacadeUpper)
      out[n++] = wall_quad(wall, span, kFacadeGroundFloor, kFacadeTop, kFacadeTGroundFloor, kFacadeTTop);
  }
  return n;
}

TownModelBounds town_model_bounds() {
  TownModelBounds b;
  b.car = std::max(slabs_radius(kCarSlabs, 5), slabs_radius(kDoorCarSlabs, 5));
  b.door = slabs_radius(kDoorSlabs, 1);
  b.walker = 0;
  for (const TownSlab* frame : kWalkerSlabs) b.walker = std::max(b.walker, slabs_radius(frame, 5));
  b.head = slabs_radius(kHeadSlabs, 1);
  b.pole = slabs_radius(kPoleSlabs, 1);
  return b;
}

void build_town_lists() { build_town_lists_as(kListBatchPerModel); }

void build_town_lists_as(TownListForm form) {
  // Must come first: once the table is overwritten, the old list names are lost and could not be
  // deleted.
  delete_lists();
  list_form = form;
  for (int k = 0; k < 4; ++k) lists.car_lists[k] = model_list(kCarSlabs, 5, kCarPaints[k]);
  lists.car_lists[kDoorSceneCar] = model_list(kDoorCarSlabs, 5, kPlain);
  lists.door_list = model_list(kDoorSlabs, 1, kPlain);
  for (int v = 0; v < kWalkerKinds; ++v) {
    for (int f = 0; f < 3; ++f) lists.walker_lists[v][f] = model_list(kWalkerSlabs[f], 5, kWalkerClothes[v]);
    // Shares the name instead of compiling again, so 15 lists fill 20 slots; delete_lists skips
    // this slot for the same reason.
    lists.walker_lists[v][3] = lists.walker_lists[v][1];
  }
  for (int s = 0; s < kLightStates; ++s) lists.head_lists[s] = model_list(kHeadSlabs, 1, kHeadLamps[s]);
  lists.pole_list = model_list(kPoleSlabs, 1, kPolePaint);
  for (int s = 0; s < kLightStates; ++s) lists.grey_head_lists[s] = model_list(kHeadSlabs, 1, kGreyHeadLamps[s]);
  lists.grey_pole_list = model_list(kPoleSlabs, 1, kGreyPolePaint);
  lists.facade_list = facade_list();
  for (int i = 0; i < kTownTextureCount; ++i) lists.town_textures[i] = texture_id(i);
  lists.bounds = town_model_bounds();
}

const TownLists& town_lists() { return lists; }

// Kind 2, frame 3 is entry 11. The pointer stays good after a rebuild, but names copied from it do
// not.
const unsigned* pedestrian_lists() { return &lists.walker_lists[0][0]; }
