#include "scenes/town/town_render.h"

#include "data/town_map.h"
#include "runtime/fmath.h"
#include "runtime/gl_state.h"
#include "runtime/immediate.h"
#include "runtime/random.h"
#include "scenes/town/town_models.h"
#include "scenes/town/town_view.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace {

int culling = 1;
// The view of the copy being drawn, null when nothing is skipped.
const TownView* seen = nullptr;
int drawn = 0;  // models and lights the last draw_town call drew

constexpr double kHalfTurn = 3.141592;      // the door's phase stops here
constexpr float kHeadingDegrees = 1.40625f;  // 360 / 256
constexpr double kModelLift = 6.0;          // models stand on the ground when lifted this far
constexpr double kLightHeight = 26.5;       // centre of the light heads
constexpr uint8_t kFacingPlusY = 64;        // a quarter turn: the victim walks along +y
constexpr double kPoleMiddle = 16.5;        // a light's pole stands from -1.5 to 34.5
constexpr double kFarPlane = 1024.0;
// Round a copy of the town: the map's square, the facades' height and what
// stands over the map's edge (a model's reach, the poles below the ground).
constexpr double kCopyMargin = 30.0, kCopyTop = 580.0;

// Whether a sphere at world (x, y, z) may reach the screen.
bool may_see(double x, double y, double z, double r) {
  const bool yes = !seen || town_view_sees_sphere(*seen, x, y, z, r);
  drawn += yes;
  return yes;
}

// World coordinate of map coordinate m in a copy shifted by `shift`.
double world_of(double shift, double m) { return 5 * (shift + m) - 640; }

void ground(double sx, double sy, const TownLists& lists) {
  int i = 0;
  const int n = static_cast<int>(sizeof kGroundQuads / sizeof kGroundQuads[0]);
  while (i < n) {  // one batch per run of quads with the same texture
    const int texture = kGroundQuads[i].texture;
    glBindTexture(GL_TEXTURE_2D, lists.town_textures[texture]);
    imm_begin(GL_QUADS);
    imm_colour(1, 1, 1, 1);
    for (; i < n && kGroundQuads[i].texture == texture; ++i) {
      const GroundQuad& q = kGroundQuads[i];
      const double corner[4][2] = {{q.mx0, q.my0}, {q.mx0, q.my1}, {q.mx1, q.my1}, {q.mx1, q.my0}};
      for (int k = 0; k < 4; ++k) {
        imm_tex_coord(q.st[k][0], q.st[k][1]);
        imm_normal(0, 1, 0);
        imm_vertex(static_cast<float>(world_of(sx, corner[k][0])), 0,
                   static_cast<float>(world_of(sy, corner[k][1])));
      }
    }
    imm_end();
  }
}

// A model standing upright at map (mx, my), its front along `heading`;
// `radius` holds it however it is turned.
void standing_model(unsigned list, double mx, double my, uint8_t heading, double radius) {
  if (!may_see(5 * mx - 640, kModelLift, 5 * my - 640, radius)) return;
  glPushMatrix();
  glTranslated(5 * mx - 640, kModelLift, 5 * my - 640);
  glRotatef(180, 1, 0, 0);
  glRotatef(heading * kHeadingDegrees, 0, 1, 0);
  glCallList(list);
  glPopMatrix();
}

// The door scene's driver at map (mx, my): upright, facing +x.
void standing_driver(unsigned list, double mx, double my, double radius) {
  if (!may_see(5 * mx - 640, kModelLift, 5 * my - 640, radius)) return;
  glPushMatrix();
  glTranslated(5 * mx - 640, kModelLift, 5 * my - 640);
  glRotatef(180, 1, 0, 0);
  glCallList(list);
  glPopMatrix();
}

// The radius round a light's middle (its pole's centre) that holds its two
// heads, 10 above it and 1.5 to either side, and its pole.
double light_radius(const TownModelBounds& b) { return std::max(std::sqrt(10.0 * 10.0 + 1.5 * 1.5) + b.head, double{b.pole}); }

// Whether the light whose pole stands at world (x, z) of a copy may be seen,
// turned a quarter about the copy's crossing centre (cx, cz) when `turned`.
bool may_see_light(double x, double z, double cx, double cz, bool turned, double radius) {
  if (turned) {  // glRotatef(90, 0, 1, 0): (dx, dz) becomes (dz, -dx)
    const double dx = x - cx, dz = z - cz;
    x = cx + dz;
    z = cz - dx;
  }
  return may_see(x, kPoleMiddle, z, radius);
}

// One light of this copy at map (mx, my): heads `head` back to back, the
// first `side` x 1.5 off the middle along z and the second 3 back, and the
// pole between them from 1.5 below the ground to 34.5 up. Lights 3 and 4
// are lights 1 and 2 turned a quarter about the copy's crossing (`turned`).
void light(double sx, double sy, double mx, double my, double side, unsigned head, unsigned pole, bool turned,
           double radius) {
  if (!may_see_light(world_of(sx, mx), world_of(sy, my), 5 * sx, 5 * sy, turned, radius)) return;
  glPushMatrix();
  glTranslated(world_of(sx, mx), kLightHeight, world_of(sy, my) + side * 1.5);
  glCallList(head);
  glTranslated(0, 0, -side * 3.0);
  glCallList(head);
  glRotatef(90, 1, 0, 0);
  glTranslated(0, side * 1.5, 10.0);
  glCallList(pole);
  glPopMatrix();
}

void light_pair(double sx, double sy, unsigned head, unsigned pole, bool turned, double radius) {
  light(sx, sy, 137, 119, -1, head, pole, turned, radius);
  light(sx, sy, 119, 137, 1, head, pole, turned, radius);
}

}  // namespace

DoorScenePose door_scene_advance(DoorScene* s, int row, double dt) {
  DoorScenePose pose;
  s->scene_walk += 2 * dt;
  while (s->scene_walk > 4.0) s->scene_walk -= 4.0;
  pose.frame = static_cast<int>(s->scene_walk) & 3;

  if (row >= 58) s->door_phase += dt * 5.0;
  if (s->door_phase > kHalfTurn) s->door_phase = kHalfTurn;
  pose.door_angle = fm_cos(s->door_phase) * 45.0 - 45.0;

  s->tilt = 5.0 - town_unit(rand_next()) * 10.0;

  if (row >= 48) s->scene_car_x += dt * 10.0;
  if (row < 61 && s->scene_car_x > 108.0) s->scene_car_x = 108.0;  // waits at the crossing
  if (row >= 53) s->victim_y += dt * 6.0;
  if (s->victim_y > 122.0) s->victim_y = 122.0;  // up against the car's side
  if (row > 58) {
    s->fallen_x += dt * 5.0;
    s->fallen_y -= dt * 2.5;
  }

  pose.door_open = row == 58 || row == 59;
  pose.shaking = row == 60;
  pose.victim = row < 60;
  pose.victim_frame = row < 58 ? pose.frame : 1;
  pose.fallen = row >= 59;
  pose.driver = row != 59;
  return pose;
}

int door_scene_time(int order, int row) { return order == 7 || (order == 6 && row >= 48); }

int walker_model_kind(int grey, int variant) { return grey == 1 ? kGreyWalker : variant; }

int walk_frame(double anim) { return static_cast<int>(anim) & 3; }

int car_model(int grey, int variant) { return grey == 1 ? kGreyCarPaint : variant; }

namespace {

// Advances the door scene by one call and draws it.
void draw_door_scene(DoorScene* scene, int row, double dt, const TownLists& lists) {
  const DoorScenePose pose = door_scene_advance(scene, row, dt);
  const DoorScene& door = *scene;
  const TownModelBounds& b = lists.bounds;
  const unsigned* grey_walker = lists.walker_lists[kGreyWalker];

  // The car, and its door on the hinge 5 from the car's origin with the
  // door's own origin 2.5 beyond the hinge, however far it swings.
  const double car_x = 5 * door.scene_car_x - 640, car_z = 5 * door.scene_car_y - 640;
  const double car_reach = std::max(double{b.car}, std::sqrt(2.5 * 2.5 + 1.5 * 1.5 + 4.0 * 4.0) + 2.5 + b.door);
  if (may_see(car_x, kModelLift, car_z, car_reach)) {
    glPushMatrix();
    glTranslated(car_x, kModelLift, car_z);
    if (pose.door_open) {
      glPushMatrix();
      glRotatef(180, 1, 0, 0);
      glCallList(lists.car_lists[kDoorSceneCar]);
      glPopMatrix();
      glTranslated(2.5, -1.5, -4.0);  // the hinge
      glRotatef(static_cast<float>(pose.door_angle), 0, 1, 0);
      glTranslated(-2.5, 0, 0);
      glRotatef(180, 1, 0, 0);
      glCallList(lists.door_list);
    } else {
      if (pose.shaking) glRotatef(static_cast<float>(door.tilt), 0, 1, 1);
      glRotatef(180, 1, 0, 0);
      glCallList(lists.car_lists[1]);
    }
    glPopMatrix();
  }

  if (pose.victim)
    standing_model(grey_walker[pose.victim_frame], door.victim_x, door.victim_y, kFacingPlusY, b.walker);
  const double fallen_x = 5 * door.fallen_x - 640, fallen_z = 5 * door.fallen_y - 640;
  if (pose.fallen && may_see(fallen_x, kModelLift, fallen_z, b.walker)) {
    glPushMatrix();
    glTranslated(fallen_x, kModelLift, fallen_z);
    glRotatef(100, 1, 0, 0);
    glRotatef(90, 0, 0, 1);
    glRotatef(22.5f, 0, 1, 0);
    glCallList(grey_walker[pose.frame]);
    glPopMatrix();
  }
  if (pose.driver)  // sits inside the car body and moves with it
    standing_driver(grey_walker[1], door.scene_car_x, door.scene_car_y - 0.5, b.walker);
}

}  // namespace

void town_set_culling(int on) { culling = on; }

int town_drawn_models() { return drawn; }

namespace {

// The state every copy is drawn in: depth test, back faces culled, colour
// material, black fog from 512 to 1024 world units, the perspective and a
// directional light from behind the viewer, fixed in eye space. Pushes every
// attribute; end_town_state pops them.
void begin_town_state() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDepthFunc(GL_LESS);
  glEnable(GL_DEPTH_TEST);
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);

  const float fog_colour[4] = {0, 0, 0, 1};
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 512.0f);
  glFogf(GL_FOG_END, 1024.0f);
  glFogfv(GL_FOG_COLOR, fog_colour);
  glEnable(GL_FOG);

  gl_view_perspective(45, kWindowAspect, 1024);

  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
  const float diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
  const float direction[4] = {0, 0, 1, 0};
  gl_light_one(ambient, diffuse, direction);
}

void end_town_state() {
  glDisable(GL_LIGHT1);
  glDisable(GL_LIGHTING);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_FOG);
  glPopAttrib();
}

// The ground, the facades and the walkers of the copy at (sx, sy).
void streets(const TownWorld& world, const TownLists& lists, double sx, double sy, int grey) {
  glEnable(GL_TEXTURE_2D);
  ground(sx, sy, lists);

  glPushMatrix();
  glTranslated(world_of(sx, 128), 0, world_of(sy, 128));
  glBindTexture(GL_TEXTURE_2D, lists.town_textures[0]);
  glCallList(lists.facade_list);
  glPopMatrix();
  glDisable(GL_TEXTURE_2D);

  for (const Walker& w : world.walkers)
    standing_model(lists.walker_lists[walker_model_kind(grey, w.variant)][walk_frame(w.anim)], w.x + sx, w.y + sy,
                   w.heading, lists.bounds.walker);
}

// The four lights of the copy at (sx, sy), each street's pair showing its
// own state; the quarter turn between the pairs stays on the matrix.
void lights(const TownWorld& world, const TownLists& lists, double sx, double sy, int grey, bool copy_seen) {
  const unsigned* heads = grey == 1 ? lists.grey_head_lists : lists.head_lists;
  const unsigned pole = grey == 1 ? lists.grey_pole_list : lists.pole_list;
  const double reach = light_radius(lists.bounds);
  if (copy_seen) light_pair(sx, sy, heads[world.light_b], pole, false, reach);  // facing the traffic along y
  glTranslated(5 * sx, 0, 5 * sy);  // a quarter turn about this copy's crossing
  glRotatef(90, 0, 1, 0);
  glTranslated(-5 * sx, 0, -5 * sy);
  if (copy_seen) light_pair(sx, sy, heads[world.light_a], pole, true, reach);  // facing the traffic along x
}

}  // namespace

void draw_town(const TownWorld& world, const TownCamera& eye, DoorScene* door, double sx, double sy, int grey,
               int order, int row, double dt) {
  const TownLists& lists = town_lists();
  begin_town_state();
  glRotated(eye.pitch, 1, 0, 0);
  glRotated(eye.yaw, 0, 1, 0);
  glTranslated(5 * eye.cam_x - 640, 5 * eye.cam_y, 5 * eye.cam_z - 640);

  // Skipping needs the view of this very camera and projection.
  const TownView view = town_view(eye, 45, kWindowAspect, 1, kFarPlane);
  seen = culling ? &view : nullptr;
  drawn = 0;
  const double lo[3] = {world_of(sx, 0) - kCopyMargin, -kCopyMargin, world_of(sy, 0) - kCopyMargin};
  const double hi[3] = {world_of(sx, 256) + kCopyMargin, kCopyTop, world_of(sy, 256) + kCopyMargin};
  const bool copy_seen = !seen || town_view_sees_box(view, lo, hi);

  if (copy_seen) streets(world, lists, sx, sy, grey);
  // The door scene stands unshifted in every copy and moves on every call,
  // seen or not.
  if (door_scene_time(order, row)) {
    draw_door_scene(door, row, dt, lists);
  } else if (copy_seen) {
    for (const Car& c : world.cars)
      standing_model(lists.car_lists[car_model(grey, c.variant)], 8 * c.x + sx, 8 * c.y + sy, c.heading,
                     lists.bounds.car);
  }
  lights(world, lists, sx, sy, grey, copy_seen);
  seen = nullptr;
  end_town_state();
}
