#include "scenes/plane.h"

#include "data/plane_pictures.h"
#include "runtime/fmath.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"
#include "runtime/random.h"
#include "scenes/block_mesh.h"
#include "scenes/town/town_models.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <GL/glext.h>  // GL_CLAMP_TO_EDGE, which Windows' GL 1.1 header lacks
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <initializer_list>

// A jumper shows one of the four colour walkers in one of its four frames.
static_assert(kPedestrianListCount == 4 * 4);

namespace {

constexpr double kTurn = 6.283184f;               // one turn as the show stores it
constexpr double kDegreesPerRadian = 57.29579143313326;
constexpr double kRandUnit = 0.00003051850947599719;  // 1 / 32767

constexpr int kCloudTexture = 7;  // upload index in the texture program

// The jumpers.
constexpr int kRowsPerJumper = 8;
constexpr double kCanopyAge = 0.5;       // seconds under the pilot chute
constexpr double kPhasePerSecond = 8;    // four walk frames, twice a second
constexpr double kFrames = 4;
constexpr double kFreeFallSpeed = 50, kFreeFallDrift = 20;  // units per second
constexpr double kCanopySpeed = 25, kCanopyDrift = 30;

// The camera and the aeroplane.
constexpr double kCalmOrbitSpeed = 0.1;   // radians per second
constexpr double kPulseOrbitSpeed = 1;
constexpr double kOrbitRadius = 100;
constexpr double kPitchSwing = 22.5;      // degrees either way, 1 radian a second
constexpr double kCameraTilt = 15;        // degrees, looking down
constexpr double kCameraHeight = 12;

// The clouds.
constexpr double kCloudSpeed = 128;       // units per second along x
constexpr double kCloudSpan = 256;        // x, z in -128..128
constexpr double kCloudHeight = 30;       // y in -15..15
constexpr double kCloudSize = 16;         // half-size, calm and at rest
constexpr double kPulseSize = 8;          // half-size at a quarter row
constexpr double kPulseSpeed = 5;         // speed factor at a quarter row
constexpr double kSizeRecovery = 32;      // half-size per second
constexpr double kSpeedRecovery = 20;     // speed factor per second
constexpr double kFadeDistance = 128;     // clouds fade inside this radius

double rand_unit() { return rand_next() * kRandUnit; }

double within_turn(double a) {
  while (a > kTurn) a -= kTurn;
  return a;
}

// ---- the module's state -----------------------------------------------------

// A list is made of slabs of one picture each.
struct Slab {
  const uint8_t* cells;
  int cols, rows;
  float z_centre, depth, s;
};

struct PlaneRecord {
  GLuint body_list, wing_list, canopy_list, chute_list;
  GLuint cloud_texture;
  uint8_t body[kBodyColumns * kBodyRows];
  uint8_t sides[kBodyColumns * kBodyRows];
  uint8_t wing[kWingColumns * kWingRows];
  uint8_t canopy[kCanopyColumns * kCanopyRows];
  uint8_t chute[kChuteColumns * kChuteRows];
  PlaneState state;
};
PlaneRecord pl;

// What an earlier run of the init made.
void release_lists();

void release_plane() {
  release_lists();
  if (pl.cloud_texture) glDeleteTextures(1, &pl.cloud_texture);
  pl.cloud_texture = 0;
}

int decode_pictures() {
  return plane_picture_cells(kPlaneBody, kBodyColumns, kBodyRows, pl.body) &&
         plane_picture_cells(kPlaneSides, kBodyColumns, kBodyRows, pl.sides) &&
         plane_picture_cells(kPlaneWing, kWingColumns, kWingRows, pl.wing) &&
         plane_picture_cells(kPlaneCanopy, kCanopyColumns, kCanopyRows, pl.canopy) &&
         plane_picture_cells(kPlaneChute, kChuteColumns, kChuteRows, pl.chute);
}

// ---- GL -------------------------------------------------------------------------

// One batch for the whole list (the show's form), or one per box as the
// builder makes them; the pictures are the same to the byte.
template <int N>
GLuint slab_list(const Slab (&slabs)[N], TownListForm form) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  if (form == kListBatchPerModel) {
    glBegin(GL_QUADS);
    for (const Slab& s : slabs)
      emit_block_mesh_quads(s.cells, kPlanePalette, s.cols, s.rows, s.z_centre, s.depth, s.s);
    glEnd();
  } else {
    for (const Slab& s : slabs) build_block_mesh(s.cells, kPlanePalette, s.cols, s.rows, s.z_centre, s.depth, s.s);
  }
  glEndList();
  return list;
}

void release_lists() {
  for (GLuint* list : {&pl.body_list, &pl.wing_list, &pl.canopy_list, &pl.chute_list}) {
    if (*list) glDeleteLists(*list, 1);
    *list = 0;
  }
}

// Each list: its slabs stacked along z.
void build_lists(TownListForm form) {
  release_lists();
  const Slab body[] = {
    {pl.body, kBodyColumns, kBodyRows, 0, 6, 2},
    {pl.sides, kBodyColumns, kBodyRows, 4, 2, 2},
    {pl.sides, kBodyColumns, kBodyRows, -4, 2, 2},
  };
  const Slab wing[] = {{pl.wing, kWingColumns, kWingRows, 0, 2, 2}};
  const Slab canopy[] = {{pl.canopy, kCanopyColumns, kCanopyRows, 0, 8, 1}};
  const Slab chute[] = {{pl.chute, kChuteColumns, kChuteRows, 0, 4, 1}};
  pl.body_list = slab_list(body, form);
  pl.wing_list = slab_list(wing, form);
  pl.canopy_list = slab_list(canopy, form);
  pl.chute_list = slab_list(chute, form);
}

void rigging(const RiggingLine (&lines)[4]) {
  glColor4f(0, 0, 0, 1);
  imm_begin(GL_LINES);
  for (const RiggingLine& l : lines) {
    imm_vertex(l.from[0], l.from[1], l.from[2]);
    imm_vertex(l.to[0], l.to[1], l.to[2]);
  }
  imm_end();
}

void draw_jumper(const Jumper& j) {
  glPushMatrix();
  glTranslated(j.x, j.y, 0);
  glRotated(j.spin + 90, 0, 1, 0);
  glRotated(180 - j.spin, 1, 0, 0);  // hangs the figure below its chute
  if (jumper_open(j)) {
    glCallList(pl.canopy_list);
    rigging(kCanopyRigging);
  } else {
    glCallList(pl.chute_list);
    rigging(kChuteRigging);
  }
  glTranslated(0, 8, 0);
  glRotated(90, 0, 1, 0);
  glCallList(pedestrian_lists()[jumper_figure(j)]);
  glPopMatrix();
}

void draw_aeroplane(double pitch) {
  glPushMatrix();
  glRotated(pitch, 1, 0, 0);
  glPushMatrix();
  glRotated(180, 1, 0, 0);  // row 0, the tail fin, on top
  glCallList(pl.body_list);
  glPopMatrix();
  glPushMatrix();
  glTranslated(0, -8, 34);
  glRotated(90, 1, 0, 0);
  glCallList(pl.wing_list);
  glPopMatrix();
  glTranslated(0, -8, -34);
  glRotated(-90, 1, 0, 0);
  glCallList(pl.wing_list);
  glPopMatrix();
}

}  // namespace

// ---- pictures --------------------------------------------------------------------

int plane_symbol_value(char symbol) {
  for (const PlaneSymbol& s : kPlaneSymbols)
    if (s.symbol == symbol) return s.value;
  return -1;
}

int plane_picture_cells(const char* const* picture, int cols, int rows, uint8_t* out) {
  for (int r = 0; r < rows; ++r) {
    if (std::strlen(picture[r]) != static_cast<size_t>(cols)) return 0;
    for (int c = 0; c < cols; ++c) {
      const int v = plane_symbol_value(picture[r][c]);
      if (v < 0) return 0;
      out[r * cols + c] = static_cast<uint8_t>(v);
    }
  }
  return 1;
}

void cloud_texture_from(uint8_t* rgba) {
  for (int i = 0; i < kCloudTextureSize * kCloudTextureSize; ++i) {
    uint8_t* p = rgba + i * 4;
    p[3] = p[2];
    p[0] = p[1] = p[2] = 255;
  }
}

// ---- motion --------------------------------------------------------------------

void plane_state_start(PlaneState* s) {
  *s = PlaneState{};
  for (CloudPosition& c : s->clouds) {
    c.x = rand_unit() * kCloudSpan - kCloudSpan / 2;
    c.y = rand_unit() * kCloudHeight - kCloudHeight / 2;
    c.z = rand_unit() * kCloudSpan - kCloudSpan / 2;
  }
  for (Jumper& j : s->jumpers) {
    j.kind = rand_next() % 4;
    j.phase = rand_unit() * 3;
    j.spin_rate = rand_unit() * 45 - 22.5;
  }
}

bool plane_pulsing(int order) { return order >= 15; }

void jumper_step(Jumper* j, double dt) {
  j->phase += dt * kPhasePerSecond;
  while (j->phase >= kFrames) j->phase -= kFrames;
  j->age += dt;
  if (j->age < kCanopyAge) {
    j->y -= dt * kFreeFallSpeed;
    j->x += dt * kFreeFallDrift;
  } else {
    j->y -= dt * kCanopySpeed;
    j->x += dt * kCanopyDrift;
    j->spin += dt * j->spin_rate;
  }
}

void plane_step(PlaneState* s, int order, int row, double dt) {
  const bool pulsing = plane_pulsing(order);
  if (row_is_new(&s->seen, row)) {
    if (row % kRowsPerJumper == 0) ++s->count;
    if (pulsing && quarter_row(row)) {
      s->sw = s->sh = kPulseSize;
      s->cv = kPulseSpeed;
    }
  }
  s->count %= kJumperCount;

  s->pitch_angle = within_turn(s->pitch_angle + dt);
  s->orbit = within_turn(s->orbit + dt * (pulsing ? kPulseOrbitSpeed : kCalmOrbitSpeed));
  if (pulsing) {
    s->sw += dt * kSizeRecovery;
    s->sh += dt * kSizeRecovery;
    if (s->sw > kCloudSize) s->sw = kCloudSize;
    if (s->sh > kCloudSize) s->sh = kCloudSize;
    s->cv -= dt * kSpeedRecovery;
    if (s->cv < 1) s->cv = 1;
  }

  for (int i = 0; i < s->count; ++i) jumper_step(&s->jumpers[i], dt);

  const double move = dt * (pulsing ? s->cv : 1) * kCloudSpeed;
  for (CloudPosition& c : s->clouds) {
    c.x += move;
    while (c.x > kCloudSpan / 2) c.x -= kCloudSpan;  // 128 itself stays
  }
}

bool jumper_open(const Jumper& j) { return j.age >= kCanopyAge; }

int jumper_figure(const Jumper& j) { return j.kind * 4 + static_cast<int>(j.phase); }

PlaneCamera plane_camera(double orbit, int order) {
  PlaneCamera c;
  const double cs = fm_cos(orbit), sn = fm_sin(orbit);
  if (plane_pulsing(order)) {
    // A wider circle whose centre leans towards +x: the camera swings in
    // close past the nose and out behind the tail.
    c.x = cs * 105 + 5;
    c.z = sn * 100 + (cs + 1) * 5;
  } else {
    c.x = cs * kOrbitRadius;
    c.z = sn * kOrbitRadius;
  }
  c.yaw = orbit * kDegreesPerRadian + 90;  // faces the origin
  return c;
}

double plane_pitch(double pitch_angle) { return fm_cos(pitch_angle) * kPitchSwing; }

double plane_sprite_half_width(const PlaneState& s, int order) { return plane_pulsing(order) ? s.sw : kCloudSize; }
double plane_sprite_half_height(const PlaneState& s, int order) { return plane_pulsing(order) ? s.sh : kCloudSize; }

void plane_camera_matrix(const PlaneCamera& c, float m[16]) {
  // Rx(tilt) * Ry(yaw) * T(x, -height, z), column-major.
  const double t = kCameraTilt / kDegreesPerRadian, y = c.yaw / kDegreesPerRadian;
  const double ct = fm_cos(t), st = fm_sin(t), cy = fm_cos(y), sy = fm_sin(y);
  const double r[3][3] = {
    {cy, 0, sy},
    {st * sy, ct, -st * cy},
    {-ct * sy, st, ct * cy},
  };
  const double tr[3] = {c.x, -kCameraHeight, c.z};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[col * 4 + row] = static_cast<float>(r[row][col]);
    m[12 + row] = static_cast<float>(r[row][0] * tr[0] + r[row][1] * tr[1] + r[row][2] * tr[2]);
    m[row * 4 + 3] = 0;
  }
  m[15] = 1;
}

int cloud_sprite_quad(const float m[16], double x, double y, double z, double d, double e, double f,
                      CloudQuad* out) {
  // The first two rows of the modelview are the camera's right and up axes
  // in world space.
  const double right[3] = {m[0] * d, m[4] * d, m[8] * d};
  const double up[3] = {m[1] * e, m[5] * e, m[9] * e};
  const double p[3] = {x, y, z};
  const double sign[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const double w = std::sqrt(x * x + y * y + z * z);
  if (!(w > 0)) return 0;
  for (int k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a) out->corner[k][a] = p[a] + sign[k][0] * right[a] + sign[k][1] * up[a];
  out->alpha = (w < kFadeDistance ? w / kFadeDistance : 1) * f;
  return 1;
}

// ---- GL ------------------------------------------------------------------------------

void draw_cloud_sprite(const float m[16], double x, double y, double z, double d, double e, double f) {
  CloudQuad q;
  if (!cloud_sprite_quad(m, x, y, z, d, e, f, &q)) return;
  static const float kTexCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  imm_colour(1, 1, 1, static_cast<float>(q.alpha));
  for (int k = 0; k < 4; ++k) {
    imm_tex_coord(kTexCoords[k][0], kTexCoords[k][1]);
    imm_vertex(static_cast<float>(q.corner[k][0]), static_cast<float>(q.corner[k][1]),
               static_cast<float>(q.corner[k][2]));
  }
}

void plane_draw(const PlaneState& s, int order) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);

  // Linear fog into the sky's blue, from 256 to the far plane.
  const float sky[4] = {0.541f, 0.722f, 0.953f, 1};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_END, 512);
  glFogf(GL_FOG_START, 256);
  glFogfv(GL_FOG_COLOR, sky);
  glEnable(GL_FOG);

  gl_view_perspective(45, kWindowAspect, 512);

  // A directional light from the viewer, fixed in eye space.
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  const float diffuse[4] = {0.7f, 0.7f, 0.7f, 1};
  const float direction[4] = {0, 0, 1, 0};
  gl_light_one(ambient, diffuse, direction);

  const PlaneCamera camera = plane_camera(s.orbit, order);
  glRotated(kCameraTilt, 1, 0, 0);
  glRotated(camera.yaw, 0, 1, 0);
  glTranslated(camera.x, -kCameraHeight, camera.z);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);

  draw_aeroplane(plane_pitch(s.pitch_angle));
  for (int i = 0; i < s.count; ++i) draw_jumper(s.jumpers[i]);

  // Clouds: blended over everything, depth-tested but writing no depth, and
  // not fogged, so they stay white at any distance.
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_FLAT);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glDisable(GL_FOG);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, pl.cloud_texture);
  const double d = plane_sprite_half_width(s, order), e = plane_sprite_half_height(s, order);
  imm_begin(GL_QUADS);  // every cloud in one batch
  for (const CloudPosition& c : s.clouds) draw_cloud_sprite(m, c.x, c.y, c.z, d, e, 1);
  imm_end();

  glDisable(GL_TEXTURE_2D);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glPopAttrib();
}

// ---- InitRoutine and SceneHandler ----------------------------------------------------

int plane_scene_init() {
  uint8_t* rgba = texture_copy(kCloudTexture);
  if (!rgba || !decode_pictures()) return 0;
  release_plane();
  build_lists(kListBatchPerModel);

  cloud_texture_from(rgba);
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &pl.cloud_texture);
  glBindTexture(GL_TEXTURE_2D, pl.cloud_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, kCloudTextureSize, kCloudTextureSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_2D);

  plane_state_start(&pl.state);
  return 1;
}

void plane_scene(int order, int row, double, double dt) {
  plane_step(&pl.state, order, row, dt);
  plane_draw(pl.state, order);
}

void plane_scene_advance(int order, int row, double, double dt) { plane_step(&pl.state, order, row, dt); }

void plane_build_lists_as(TownListForm form) { build_lists(form); }

void plane_draw_aeroplane(double pitch) { draw_aeroplane(pitch); }

void plane_draw_jumper(const Jumper& j) { draw_jumper(j); }

PlaneLists plane_scene_lists() {
  return {pl.body_list, pl.wing_list, pl.canopy_list, pl.chute_list, pl.cloud_texture};
}

const PlaneState& plane_scene_state() { return pl.state; }
