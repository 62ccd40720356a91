/*
 * Steps one tumbling, rippling blob and draws it as a lit mesh of quads, computed afresh from a
 * radius formula on each drawn frame. The three drawing handlers differ just in how they choose
 * texturing: surface_frame steps the shared record and hands back a copy of the pose, and
 * draw_surface works from that copy. The matching advance handlers stop after surface_frame, so a
 * skipped frame leaves the same state as a drawn one. surface_init must run first, as a record
 * with default values would put the blob around the eye.
 */
#include "scenes/surface.h"

#include "runtime/fmath.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace {

constexpr int kSurfaceTexture = 6;  // upload index in the texture program

constexpr float kSlideSpeed = 10.0f;     // units per second, in x and in y
constexpr float kRipplePerSecond = 4.712388f;  // radians: 0.75 turns
constexpr float kTurn = 6.283184f;
constexpr float kTumblePerSecond = 90.0f;      // degrees
constexpr float kDegree = 0.017453289f;        // radians per degree
constexpr float kWobble = 3.141592f;           // swing of w, radians

struct Vec3 {
  float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vec3 normalised(Vec3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0.0f) return {v.x / len, v.y / len, v.z / len};
  return v;  // the probes met in one point: no direction to keep
}

Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// S(theta, phi): the surface point.
Vec3 surface_point(float theta, float phi, float ph, float w) {
  const float r = surface_radius(theta, phi, ph, w);
  const float ring = r * fm_sin(phi);
  return {ring * fm_cos(theta), r * fm_cos(phi), ring * fm_sin(theta)};
}

// ---- the handlers' shared state ----------------------------------------------

struct SurfaceRecord {
  SurfaceState blob;
  BeatToggle beat;
};
SurfaceRecord sf;

// One frame of the surface: steps its state (the beat toggle, the slide
// before the frame, the animation after it) and returns what the frame
// shows. No GL.
struct SurfaceFrame {
  SurfaceState pose;
  int textured;
};
// The slide comes before the copy, so this frame shows it; the animation comes after, so the next
// frame shows it. With dt 0.02 on row 48, a blob fresh from surface_init is drawn at px 9.8 with
// ph 0 and rot 0, and is left with ph 0.094 and rot 1.8.
SurfaceFrame surface_frame(SurfaceLook look, int order, int row, double dt) {
  const int textured = surface_texturing(look, &sf.beat, order, row);
  surface_slide(&sf.blob, row, dt);
  const SurfaceFrame frame = {sf.blob, textured};
  surface_animate(&sf.blob, dt);
  return frame;
}

void draw_surface(const SurfaceFrame& frame, int order) {
  const SurfaceState& pose = frame.pose;
  // Keeps the state changes below from leaking into whatever is drawn next. Matrix contents are
  // not part of what GL saves here.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(GL_SMOOTH);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);

  // The 4:3 aspect undoes the stretch of the square off-screen image.
  gl_view_perspective(45, kWindowAspect, 256);

  // A directional light from the viewer, fixed in eye space.
  const SurfaceLight& light = surface_light(order);
  // The fourth component 0 makes this a direction, not a place. It is set before the blob's
  // translate and rotate because GL transforms a light position by the modelview of that moment;
  // set later, the light would tumble along.
  const float direction[4] = {0, 0, 1, 0};
  gl_light_one(light.ambient, light.diffuse, direction);

  // GL applies the later call to the vertices first, so the blob turns about its own centre and is
  // then moved. Swapped, it would swing around the eye.
  glTranslatef(pose.px, pose.py, pose.pz);
  glRotatef(pose.rot, 1, 1, 0.1f);

  if (frame.textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture_id(kSurfaceTexture));
  }

  // With colour material on, white becomes the blob's ambient and diffuse reflectance, so a colour
  // set earlier cannot tint it.
  glColor4f(1, 1, 1, 1);
  imm_begin(GL_QUADS);
  SurfaceVertex quad[4];
  for (int i = 0; i < kSurfaceSteps; ++i) {
    for (int j = 0; j < kSurfaceSteps; ++j) {
      surface_quad(i, j, pose.ph, pose.w, quad);
      for (const SurfaceVertex& v : quad) {
        imm_normal(v.normal[0], v.normal[1], v.normal[2]);
        imm_tex_coord(v.texcoord[0], v.texcoord[1]);
        imm_vertex(v.position[0], v.position[1], v.position[2]);
      }
    }
  }
  imm_end();

  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT1);
  glPopAttrib();
}

void surface_handler(SurfaceLook look, int order, int row, double dt) {
  draw_surface(surface_frame(look, order, row, dt), order);
}

const SurfaceLight kLightBeforeOrder4 = {{0, 0, 0, 1}, {1, 1, 1, 1}};
const SurfaceLight kLightFromOrder4 = {{0.2f, 0.2f, 0.2f, 1}, {0.7f, 0.7f, 0.7f, 1}};

}  // namespace

SurfaceState surface_start() {
  SurfaceState s;
  s.px = 10;
  s.py = 10;
  s.pz = -10;
  return s;
}

// Both theta terms repeat after 2pi, so the last column of quads meets the first. At theta 0, phi
// 90 degrees and ph = w = 0 the squares are 1, 0, 0 and 1, giving radius 2.
float surface_radius(float theta, float phi, float ph, float w) {
  const float a = fm_sin(3.0f * phi + ph);
  const float b = fm_cos(phi + w);
  const float c = fm_sin(theta);
  const float d = fm_cos(3.0f * theta);
  return a * a + b * b + c * c + d * d;
}

SurfaceVertex surface_vertex(float theta, float phi, float ph, float w) {
  const Vec3 here = surface_point(theta, phi, ph, w);
  const Vec3 across = surface_point(theta + kSurfaceProbeTheta, phi, ph, w);
  const Vec3 down = surface_point(theta, phi + kSurfaceProbePhi, ph, w);
  // The operand order makes normals point outward, and the length is the sine of the angle between
  // the edges, not 1. On a sphere at theta 0, phi 90 degrees, the edges (0, 0, 1) and (0, -0.447,
  // -0.894) give (0.447, 0, 0).
  const Vec3 n = cross(normalised(sub(across, here)), normalised(sub(down, across)));
  SurfaceVertex v;
  v.normal[0] = n.x;
  v.normal[1] = n.y;
  v.normal[2] = n.z;
  // Half angles take this coordinate from 1 at theta 0 to 0 at 2pi, once around; the other runs
  // from 0.5 at the top pole to 1 at the bottom.
  v.texcoord[0] = 0.5f + 0.5f * fm_cos(theta / 2.0f);
  v.texcoord[1] = 0.5f + 0.5f * fm_sin(phi / 2.0f);
  v.position[0] = here.x;
  v.position[1] = here.y;
  v.position[2] = here.z;
  return v;
}

void surface_quad(int i, int j, float ph, float w, SurfaceVertex out[4]) {
  const float theta = static_cast<float>(i) * kSurfaceDTheta;
  const float phi = static_cast<float>(j) * kSurfaceDPhi;
  const float theta_next = theta + kSurfaceDTheta;
  const float phi_next = phi + kSurfaceDPhi;
  out[0] = surface_vertex(theta, phi, ph, w);
  out[1] = surface_vertex(theta_next, phi, ph, w);
  out[2] = surface_vertex(theta_next, phi_next, ph, w);
  out[3] = surface_vertex(theta, phi_next, ph, w);
}

void surface_slide(SurfaceState* s, int row, double dt) {
  if (row > 47) {
    s->px = static_cast<float>(s->px - dt * kSlideSpeed);
    s->py = static_cast<float>(s->py - dt * kSlideSpeed);
  }
  if (s->px < 0.0f) s->px = 0.0f;
  if (s->py < 0.0f) s->py = 0.0f;
}

void surface_animate(SurfaceState* s, double dt) {
  s->ph = static_cast<float>(s->ph + dt * kRipplePerSecond);
  while (s->ph > kTurn) s->ph -= kTurn;
  // Must precede the step of rot below, so the wobble comes from the angle just drawn: 90 degrees
  // gives w = 3.14, 270 gives -3.14.
  s->w = fm_sin(s->rot * kDegree) * kWobble;
  s->rot = static_cast<float>(s->rot + dt * kTumblePerSecond);
  while (s->rot > 360.0f) s->rot -= 360.0f;
}

const SurfaceLight& surface_light(int order) { return order < 4 ? kLightBeforeOrder4 : kLightFromOrder4; }

// The other looks leave the toggle untouched, so it resumes where it stood when the beat look
// returns.
int surface_texturing(SurfaceLook look, BeatToggle* beat, int order, int row) {
  switch (look) {
    case kLookPlain:
      return 0;
    case kLookTextured:
      return 1;
    case kLookBeatTextured:
      return beat_toggle_step(beat, order, row);
  }
  return 0;
}

int surface_init() {
  sf = SurfaceRecord{};
  sf.blob = surface_start();
  return 1;
}

void surface_plain(int order, int row, double, double dt) { surface_handler(kLookPlain, order, row, dt); }
void surface_textured(int order, int row, double, double dt) { surface_handler(kLookTextured, order, row, dt); }
void surface_beat_textured(int order, int row, double, double dt) {
  surface_handler(kLookBeatTextured, order, row, dt);
}

void surface_plain_advance(int order, int row, double, double dt) { surface_frame(kLookPlain, order, row, dt); }
void surface_textured_advance(int order, int row, double, double dt) { surface_frame(kLookTextured, order, row, dt); }
void surface_beat_textured_advance(int order, int row, double, double dt) {
  surface_frame(kLookBeatTextured, order, row, dt);
}
