#include "scenes/sponge_room.h"

#include "data/sponge_room.h"
#include "runtime/gl_state.h"

#include <algorithm>

#include <GL/gl.h>
#include <GL/glext.h>  // GL_CLAMP_TO_EDGE, which Windows' GL 1.1 header lacks
#include <GL/glu.h>

namespace {

// ---- the turning ---------------------------------------------------------------

constexpr double kKickPitchSpeed = 225;   // degrees per second at a kick
constexpr double kKickYawSpeed = 450;
constexpr double kPitchBrake = 900;       // speed lost per second
constexpr double kYawBrake = 1800;
constexpr double kSteadyPitchSpeed = 45;  // rows past kLastKickRow
constexpr double kSteadyYawSpeed = 90;
constexpr int kLastKickRow = 48;

double slowed(double speed, double brake, double dt) {
  const double next = speed - brake * dt;
  return next < 0 ? 0 : next;
}

double within_turn(double angle) {
  while (angle > 360) angle -= 360;
  return angle;
}

// ---- sponge geometry --------------------------------------------------------------

// Appends the cells of the sponge at `centre` to out[n..]; returns the new n.
int collect_cells(int depth, int max_depth, SpongeCell centre, SpongeCell* out, int n) {
  const int p = sponge_pitch(depth, max_depth);
  for (const auto& o : kSpongeOffsets) {
    const SpongeCell c = {centre.x + o[0] * p, centre.y + o[1] * p, centre.z + o[2] * p};
    if (depth < max_depth)
      n = collect_cells(depth + 1, max_depth, c, out, n);
    else
      out[n++] = c;
  }
  return n;
}

// ---- GL -------------------------------------------------------------------------------

constexpr int kPictureSize = 512;             // the tunnel view
constexpr int kQuarterSize = kPictureSize / 2;  // what is read back of it
constexpr float kCellSpan = 1.5f;             // texture repeats across a cell cube face
constexpr float kRoomSpan = 1.0f;             // the room picture once per wall

struct RoomRecord {
  GLuint cell_texture, cell_list;
  GLuint room_texture, room_list;
  SpongeSpin spin;
  SpongeCell cells[kSpongeCellLimit];
  uint8_t quarter[kQuarterSize * kQuarterSize * 4];
  uint8_t picture[kPictureSize * kPictureSize * 4];
};
RoomRecord room;

// How the init draws the twelve sponges: every cell cube, or only the cubes
// that can reach the quarter of the picture that is kept.
enum class SpongeDrawing { every_cell, kept_quarter };

// Whether a cell cube at eye-space centre (x, y, z) may cover a pixel of the
// kept quarter: the lower-left one, where the eye-space x and y are negative
// (the view is square and centred). With the eye at the origin looking down
// -z, the quarter's view volume is x <= 0, y <= 0, x >= z, y >= z; a cube
// wholly outside one of those faces, by a margin far above the renderer's
// rounding, leaves the quarter's pixels as they are. Depth, fog and lighting
// are per cube and per pixel, so the cubes drawn meet the same ones there.
bool in_kept_quarter(float x, float y, float z) {
  constexpr float kHalf = 1.5f, kMargin = 0.5f;
  if (x - kHalf > kMargin || y - kHalf > kMargin) return false;           // right or upper half
  if (x + kHalf < z - kHalf - kMargin || y + kHalf < z - kHalf - kMargin) return false;  // left of, below the view
  return true;
}

#ifdef GL_T2F_N3F_V3F
// Where the GL has vertex arrays, the kept cell cubes of all twelve sponges
// go in a few large batches, a batch for each depth in the tunnel, nearest
// first. The room texture is the same to the byte as with the cubes' lists
// drawn one by one (the room's GL tests compare the two):
// - each cube face is the two triangles a compiled list makes of its quad,
//   corners 0 1 3 and 1 2 3 (a quad drawn as such is split the other way),
//   indexed so that each corner is transformed and lit once;
// - a cube's eye-space x and y are added to its corners instead of being
//   moved to by the modelview: every coordinate is a small multiple of 0.5
//   and the projection's x and y scales are 1, so the sums and the
//   clip-space x and y are exact;
// - the depth is the projection's rounded product of the modelview's z, so
//   the cube's eye-space z stays in the modelview, and cubes share a batch
//   only at one z;
// - no two cubes meet at exactly one depth in any pixel of the picture, so
//   the order of the cubes leaves the picture as it is.
// About a hundred draws instead of one for each of 20,000 cubes.
struct CellVertex {
  float s, t;
  float normal[3];
  float x, y, z;
};
constexpr int kCubeVertices = 6 * 4;          // the corners of the faces
constexpr int kCubeIndices = 6 * 6;           // two triangles a face
constexpr int kBatchCubes = 1024;             // whose corners a 16-bit index reaches
constexpr int kFaceTriangleCorners[6] = {0, 1, 3, 1, 2, 3};

struct CellBatch {
  CellVertex vertices[kBatchCubes * kCubeVertices];
  GLushort indices[kBatchCubes * kCubeIndices];  // the same for every batch
  int cubes = 0;
  int z = 0;
};

// The kept cubes of the tunnel at their eye-space centres, and the batch.
struct TunnelCubes {
  SpongeCell cells[12 * kSpongeCellLimit];
  int count = 0;
  CellBatch batch;
};
TunnelCubes tunnel;

void draw_batch() {
  CellBatch& b = tunnel.batch;
  if (b.cubes == 0) return;
  glPushMatrix();
  glTranslated(0, 0, b.z);
  glDrawElements(GL_TRIANGLES, b.cubes * kCubeIndices, GL_UNSIGNED_SHORT, b.indices);
  glPopMatrix();
  b.cubes = 0;
}

// A cube at eye-space centre `cell` into the batch of its z.
void add_to_batch(const SpongeCell& cell) {
  CellBatch& b = tunnel.batch;
  if (b.cubes == kBatchCubes || (b.cubes > 0 && cell.z != b.z)) draw_batch();
  b.z = cell.z;
  CellVertex* v = b.vertices + b.cubes * kCubeVertices;
  for (const CubeFace& f : kCubeFaces)
    for (const CubeCorner& c : f.corner)
      *v++ = {c.s * kCellSpan, c.t * kCellSpan, {f.normal[0], f.normal[1], f.normal[2]},
              static_cast<float>(cell.x) + c.x, static_cast<float>(cell.y) + c.y, c.z};
  b.cubes += 1;
}

// The cubes of the twelve sponges that can reach the kept quarter, at their
// eye-space centres, nearest first.
void collect_tunnel_cubes(const float places[12][3]) {
  tunnel.count = 0;
  const int n = sponge_cells(0, 2, room.cells, kSpongeCellLimit);
  for (int s = 0; s < 12; ++s)
    for (int i = 0; i < n; ++i) {
      const SpongeCell at = {static_cast<int>(places[s][0]) + room.cells[i].x,
                             static_cast<int>(places[s][1]) + room.cells[i].y,
                             static_cast<int>(places[s][2]) + room.cells[i].z};
      if (!in_kept_quarter(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z))) continue;
      tunnel.cells[tunnel.count++] = at;
    }
  std::stable_sort(tunnel.cells, tunnel.cells + tunnel.count,
                   [](const SpongeCell& a, const SpongeCell& b) { return a.z > b.z; });
}

// The kept cubes of the tunnel from the eye's modelview, depth by depth.
void draw_tunnel_quarter(const float places[12][3]) {
  collect_tunnel_cubes(places);
  glBindTexture(GL_TEXTURE_2D, room.cell_texture);
  GLushort* index = tunnel.batch.indices;
  for (int cube = 0; cube < kBatchCubes; ++cube)
    for (int face = 0; face < 6; ++face)
      for (int corner : kFaceTriangleCorners) *index++ = static_cast<GLushort>(cube * kCubeVertices + face * 4 + corner);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, tunnel.batch.vertices);
  glLoadIdentity();
  for (int i = 0; i < tunnel.count; ++i) add_to_batch(tunnel.cells[i]);
  draw_batch();
  glPopClientAttrib();
}
#endif

// One sponge whose centre the modelview has moved to `place`, cell cube by
// cell cube as draw_sponge does, leaving out the cubes that cannot reach
// the kept quarter (where the tunnel is not drawn in batches).
void draw_sponge_quarter(const float place[3]) {
  const int n = sponge_cells(0, 2, room.cells, kSpongeCellLimit);
  for (int i = 0; i < n; ++i) {
    const SpongeCell& c = room.cells[i];
    if (!in_kept_quarter(place[0] + c.x, place[1] + c.y, place[2] + c.z)) continue;
    glPushMatrix();
    glTranslated(c.x, c.y, c.z);
    glCallList(room.cell_list);
    glPopMatrix();
  }
}

// The six faces of kCubeFaces as one batch, texture coordinates scaled by
// `span`, with their normals when `lit`.
void cube_faces(float span, bool lit) {
  glBegin(GL_QUADS);
  for (const CubeFace& f : kCubeFaces) {
    if (lit) glNormal3fv(f.normal);
    for (const CubeCorner& c : f.corner) {
      glTexCoord2f(c.s * span, c.t * span);
      glVertex3f(c.x, c.y, c.z);
    }
  }
  glEnd();
}

GLuint cube_list(GLuint texture, float span, bool lit) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glBindTexture(GL_TEXTURE_2D, texture);
  cube_faces(span, lit);
  glEndList();
  return list;
}

// Filters and wrap of the bound texture.
void texture_sampling(GLint filter, GLint wrap) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// A new mipmapped RGBA texture from `size` x `size` pixels, left bound.
GLuint mipmapped_texture(const uint8_t* rgba, int size, GLint filter, GLint wrap) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, size, size, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  texture_sampling(filter, wrap);
  return name;
}

// What an earlier run of the init made.
void release_room() {
  if (room.cell_list) glDeleteLists(room.cell_list, 1);
  if (room.room_list) glDeleteLists(room.room_list, 1);
  if (room.cell_texture) glDeleteTextures(1, &room.cell_texture);
  if (room.room_texture) glDeleteTextures(1, &room.room_texture);
  room.cell_list = room.room_list = room.cell_texture = room.room_texture = 0;
}

// The tunnel as seen from the eye, into the 512 x 512 at the lower left of
// the back buffer.
void render_tunnel(SpongeDrawing drawing) {
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90, 1, 1, 324);
  glViewport(0, 0, kPictureSize, kPictureSize);

  // The far end of the tunnel, 283.5 away, is nearly white.
  const float white[4] = {1, 1, 1, 1};
  glFogi(GL_FOG_MODE, GL_EXP);
  glFogf(GL_FOG_DENSITY, 0.008230452f);  // 2/243
  glFogfv(GL_FOG_COLOR, white);
  glEnable(GL_FOG);

  // A point light at the eye.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const float black[4] = {0, 0, 0, 1};
  const float at_eye[4] = {0, 0, 0, 1};
  gl_light_one(black, white, at_eye);
  glColor4f(0.5f, 0.5f, 0.5f, 1);
  glEnable(GL_TEXTURE_2D);

  float places[12][3];
  sponge_places(places);
#ifdef GL_T2F_N3F_V3F
  if (drawing == SpongeDrawing::kept_quarter) return draw_tunnel_quarter(places);
#endif
  for (int i = 0; i < 12; ++i) {
    const SpongeStep& s = kSpongeWalk[i];
    if (s.from_eye) glLoadIdentity();
    glTranslatef(s.step[0], s.step[1], s.step[2]);
    if (drawing == SpongeDrawing::kept_quarter)
      draw_sponge_quarter(places[i]);
    else
      draw_sponge(0, 2);
  }
}

}  // namespace

// ---- sponge geometry ------------------------------------------------------------------

int sponge_pitch(int depth, int max_depth) {
  int p = 1;
  for (int level = depth; level <= max_depth; ++level) p *= 3;
  return p;
}

int sponge_cells(int depth, int max_depth, SpongeCell* out, int capacity) {
  if (depth < 0 || depth > max_depth) return 0;
  int count = 1;
  for (int level = depth; level <= max_depth; ++level) {
    count *= 20;
    if (count > capacity) return 0;
  }
  return collect_cells(depth, max_depth, SpongeCell{0, 0, 0}, out, 0);
}

void sponge_places(float out[12][3]) {
  float at[3] = {0, 0, 0};
  for (int i = 0; i < 12; ++i) {
    const SpongeStep& s = kSpongeWalk[i];
    for (int axis = 0; axis < 3; ++axis) {
      if (s.from_eye) at[axis] = 0;
      at[axis] += s.step[axis];
      out[i][axis] = at[axis];
    }
  }
}

void mirror_four_ways(const uint8_t* quarter, int n, uint8_t* out) {
  const int m = 2 * n;
  for (int r = 0; r < n; ++r) {
    for (int k = 0; k < n; ++k) {
      const uint8_t* src = quarter + (r * n + k) * 4;
      const int targets[4][2] = {{r, k}, {r, m - 1 - k}, {m - 1 - r, k}, {m - 1 - r, m - 1 - k}};
      for (const auto& t : targets) {
        uint8_t* dst = out + (t[0] * m + t[1]) * 4;
        for (int c = 0; c < 4; ++c) dst[c] = src[c];
      }
    }
  }
}

// ---- the turning ---------------------------------------------------------------------

void sponge_spin_step(SpongeSpin* s, int row, double dt) {
  if (row_is_new(&s->seen, row) && rhythm_row(row)) {
    s->pitch_speed = kKickPitchSpeed;
    s->yaw_speed = kKickYawSpeed;
  }
  if (row > kLastKickRow) {
    s->pitch += kSteadyPitchSpeed * dt;
    s->yaw += kSteadyYawSpeed * dt;
  } else {
    s->pitch += s->pitch_speed * dt;
    s->yaw += s->yaw_speed * dt;
    s->pitch_speed = slowed(s->pitch_speed, kPitchBrake, dt);
    s->yaw_speed = slowed(s->yaw_speed, kYawBrake, dt);
  }
  s->pitch = within_turn(s->pitch);
  s->yaw = within_turn(s->yaw);
}

// ---- InitRoutine, drawing and SceneHandler ------------------------------------------

namespace {

int room_init(SpongeDrawing drawing) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  release_room();
  room.spin = SpongeSpin{};  // the spin starts over with each run

  room.cell_texture = mipmapped_texture(kCellTexels, 2, GL_NEAREST, GL_REPEAT);
  room.cell_list = cube_list(room.cell_texture, kCellSpan, true);

  glGenTextures(1, &room.room_texture);
  render_tunnel(drawing);

  // The quarter from the tunnel's centre to the lower-left corner.
  glBindTexture(GL_TEXTURE_2D, room.room_texture);
  texture_sampling(GL_NEAREST, GL_CLAMP_TO_EDGE);
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, kQuarterSize, kQuarterSize, 0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, room.quarter);

  mirror_four_ways(room.quarter, kQuarterSize, room.picture);
  glDeleteTextures(1, &room.room_texture);
  room.room_texture = mipmapped_texture(room.picture, kPictureSize, GL_LINEAR, GL_CLAMP_TO_EDGE);
  room.room_list = cube_list(room.room_texture, kRoomSpan, false);

  glPopAttrib();
  return 1;
}

}  // namespace

int sponge_room_init() { return room_init(SpongeDrawing::kept_quarter); }

int sponge_room_init_every_cell() { return room_init(SpongeDrawing::every_cell); }

int draw_sponge(int depth, int max_depth) {
  const int n = sponge_cells(depth, max_depth, room.cells, kSpongeCellLimit);
  for (int i = 0; i < n; ++i) {
    const SpongeCell& c = room.cells[i];
    glPushMatrix();
    glTranslated(c.x, c.y, c.z);
    glCallList(room.cell_list);
    glPopMatrix();
  }
  return n;
}

void sponge_room(int, int row, double, double dt) {
  sponge_spin_step(&room.spin, row, dt);

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);  // later layers of the Scene draw over the room freely
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);

  gl_view_perspective(60, kWindowAspect, 256);
  glRotatef(static_cast<float>(room.spin.pitch), 1, 0, 0);
  glRotatef(static_cast<float>(room.spin.yaw), 0, 1, 0);

  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glCallList(room.room_list);

  glDepthMask(GL_TRUE);
  glPopAttrib();
}

void sponge_room_advance(int, int row, double, double dt) { sponge_spin_step(&room.spin, row, dt); }

unsigned sponge_room_texture() { return room.room_texture; }
