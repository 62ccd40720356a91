/*
 * Turns a music position and a time step into a drawn frame of the town. A handler first bends dt;
 * the traffic and the camera then move once, and the town is drawn for each copy the camera needs.
 * The bent time also drives the flying and circling shots. Shot state and burst persist in one
 * static record, so the order must be noted before a shot is chosen from it.
 */
#include "scenes/town/town_frame.h"

#include "runtime/beat_tables.h"
#include "runtime/fmath.h"
#include "runtime/random.h"
#include "scenes/town/town_render.h"
#include "scenes/town/town_traffic.h"

#include <cmath>

namespace {

struct TownFrameRecord {
  TownFrameState state;
  TownBurst burst;
};
TownFrameRecord frame;

constexpr double kHeadingDegrees = 1.40625;  // 360 / 256
constexpr double kOrbitSpeed = 11.125;       // degrees a second: a turn in about 32 seconds
constexpr double kOrbitRadius = 17;          // cells
constexpr double kOrbitRadians = 0.01745328888888889;  // per degree, pi taken as 3.141592
constexpr double kFastOrdersScale = 3.0;     // orders 11 and 12
constexpr double kBurstPeak = 7.0;
constexpr double kBurstFall = 30.0;          // per second

struct PresetShot {
  TownCamera camera;
  double vel_x, vel_z, yaw_rate;
};

//        cam_x   cam_y  cam_z  pitch  yaw     vel_x  vel_z  yaw_rate
constexpr PresetShot kPresets[4] = {
    {{128.0, -70.0,   0.0,  70.0,  0.0},   0.0, -64.0,  0.0},  // high, steeply down, along y
    {{  0.0, -10.0, 128.0,  22.5, 90.0},  64.0,   0.0, 22.5},  // low over the street along x, turning
    {{128.0, -70.0,   0.0,  70.0, 90.0},   0.0,  64.0,  0.0},  // high, along y the other way
    {{  0.0,  -1.0, 128.0,  -5.0, 90.0}, -64.0,   0.0, 22.5},  // street level along x, looking up, turning
};

constexpr TownCamera kStreetCamera = {140.0, -1.0, 134.5, 0.0, 265.0};

// One correction is enough while v starts in range and the step is shorter than `size`: 255 + 2
// gives 1, and -1 gives 255.
double wrapped_once(double v, double size) {
  if (v >= size) v -= size;
  if (v < 0) v += size;
  return v;
}

// Heading 192 with offset 270 gives 540, brought back to 180; town_copies compares quarter turns
// and relies on yaw staying below 360.
double yaw_of(uint8_t heading, double offset) {
  double yaw = heading * kHeadingDegrees + offset;
  while (yaw >= 360) yaw -= 360;
  return yaw;
}

void follow_camera(TownFrameState* s, const TownWorld* world) {
  // The flag stays raised while other shots are showing, so walker and framing change just once
  // when the follow shot returns, however many orders have passed.
  if (s->new_order == 1) {
    s->follow_walker = rand_next() % kWalkerCount;
    s->new_order = 0;
    s->follow_mode = (s->follow_mode + 1) % 2;
  }
  const Walker& w = world->walkers[s->follow_walker];
  const uint8_t h = w.heading;
  TownCamera& c = s->camera;
  if (s->follow_mode == 0) {  // 4 cells behind, 20 up, 25 degrees down
    c.yaw = yaw_of(h, 90);
    c.pitch = 25.0;
    c.cam_y = -4.0;
    // The camera counts against the map, hence the subtraction from 256: with w.y = 100 and a sine
    // of 1 the eye stands at 96 and cam_z is 160.
    c.cam_z = 256 - (w.y - world->sin_table[h] * 4);
    c.cam_x = 256 - (w.x - world->cos_table[h] * 4);
  } else {  // 5 cells ahead, just above the ground, looking back and up
    c.yaw = yaw_of(h, 270);
    c.pitch = -20.0;
    c.cam_y = -0.125;
    c.cam_z = 256 - (world->sin_table[h] * 5 + w.y);
    c.cam_x = 256 - (world->cos_table[h] * 5 + w.x);
  }
}

bool in_band(double v) { return (v >= 156 && v <= 200) || (v >= 56 && v <= 100); }

void add_copy(TownCopies* c, double sx, double sy) {
  c->shift[c->count][0] = sx;
  c->shift[c->count][1] = sy;
  ++c->count;
}

}  // namespace

TownShot town_shot(int order, int row, int first_order) {
  if (order < 6) return kShotPreset;
  if (order == 6) return row < 47 ? kShotPreset : kShotStreet;
  // Tested before the distance from first_order, so these orders orbit even early on. With
  // first_order 5, order 13 is still a preset and order 14 the first to follow.
  if (order >= 25 || (order == 24 && row >= 48) || order == 20 || order == 11 || order == 12) return kShotOrbit;
  if (order - first_order <= 8) return kShotPreset;
  return kShotFollow;
}

void preset_camera(TownFrameState* s, double dt, int order) {
  if (order != s->preset_order) {
    s->preset_order = order;
    s->preset = (s->preset + 1) & 3;
    const PresetShot& p = kPresets[s->preset];
    s->camera = p.camera;
    s->vel_x = p.vel_x;
    s->vel_z = p.vel_z;
    s->yaw_rate = p.yaw_rate;
  }
  TownCamera& c = s->camera;
  c.cam_x = wrapped_once(c.cam_x + s->vel_x * dt, 256);
  c.cam_z = wrapped_once(c.cam_z + s->vel_z * dt, 256);
  c.yaw = wrapped_once(c.yaw + s->yaw_rate * dt, 360);
}

void orbit_camera(TownFrameState* s, double dt) {
  s->orbit_angle += dt * kOrbitSpeed;
  while (s->orbit_angle >= 360) s->orbit_angle -= 360;
  TownCamera& c = s->camera;
  // At angle 0 the eye is at map (111, 128) and yaw 90 looks along +X to the centre; the added
  // quarter turn keeps it in view all the way round.
  c.yaw = s->orbit_angle + 90;
  if (c.yaw >= 360) c.yaw -= 360;
  c.pitch = 22.5;
  c.cam_y = -10.0;
  const double a = s->orbit_angle * kOrbitRadians;
  c.cam_x = fm_cos(a) * kOrbitRadius + 128;
  c.cam_z = fm_sin(a) * kOrbitRadius + 128;
}

void town_frame_begin(TownFrameState* s, int order) {
  if (s->first_order < 0) s->first_order = order;
  if (order != s->last_order) {
    s->last_order = order;
    s->new_order = 1;
  }
}

void town_camera_step(TownFrameState* s, const TownWorld* world, int order, int row, double dt) {
  switch (town_shot(order, row, s->first_order)) {
    case kShotPreset:
      preset_camera(s, dt, order);
      break;
    case kShotStreet:
      s->camera = kStreetCamera;
      break;
    case kShotOrbit:
      orbit_camera(s, dt);
      break;
    case kShotFollow:
      follow_camera(s, world);
      break;
  }
}

// The first matching range wins, which settles limits shared by two ranges, such as x = 100. No
// branch adds more than two copies, so with the unshifted one shift[3] is enough.
TownCopies town_copies(const TownCamera& camera) {
  TownCopies c = {};
  add_copy(&c, 0, 0);
  const double x = camera.cam_x, z = camera.cam_z, yaw = camera.yaw;
  if (x >= 100 && x <= 156 && z >= 100 && z <= 156) {  // near the crossing: the two edges ahead
    if (yaw >= 0 && yaw <= 90) {
      add_copy(&c, 256, 0);
      add_copy(&c, 0, -256);
    } else if (yaw > 90 && yaw <= 180) {
      add_copy(&c, 256, 0);
      add_copy(&c, 0, 256);
    } else if (yaw > 180 && yaw <= 270) {
      add_copy(&c, -256, 0);
      add_copy(&c, 0, 256);
    } else {
      add_copy(&c, -256, 0);
      add_copy(&c, 0, -256);
    }
  } else if (in_band(x)) {
    add_copy(&c, yaw >= 0 && yaw <= 180 ? 256 : -256, 0);
  } else if (in_band(z)) {
    add_copy(&c, 0, yaw > 90 && yaw <= 270 ? 256 : -256);
  } else if (x > 200) {
    // For cam_x 230 the eye is at map x 26, near the low edge: that side is covered whatever the
    // yaw, the far side when the view turns towards +X.
    add_copy(&c, -256, 0);
    if (yaw >= 0 && yaw <= 180) add_copy(&c, 256, 0);
  } else if (x < 56) {
    add_copy(&c, 256, 0);
    if (yaw > 180) add_copy(&c, -256, 0);
  } else if (z > 200) {
    add_copy(&c, 0, -256);
    if (yaw > 90 && yaw <= 270) add_copy(&c, 0, 256);
  } else if (z < 56) {
    add_copy(&c, 0, 256);
    if (yaw <= 90 || yaw > 270) add_copy(&c, 0, -256);
  }
  return c;
}

double town_grey_dt(int order, double dt) { return order >= 11 && order <= 12 ? dt * kFastOrdersScale : dt; }

double town_colour_dt(TownBurst* b, int order, int row, double dt) {
  // Arms on the first frame of a row; without last_row the burst would go back to 7 in each frame
  // of that row.
  if (row != b->last_row) {
    b->last_row = row;
    if (quarter_row(row) == 1) b->burst = kBurstPeak;
  }
  if (order >= 11 && order <= 12) return dt * kFastOrdersScale;
  if (order >= 17 && order <= 20) return b->burst * dt;
  return dt;
}

void town_burst_decay(TownBurst* b, double dt) {
  b->burst = b->burst - dt * kBurstFall;
  if (b->burst < 1.0) b->burst = 1.0;
}

TownCopies town_step_update(int order, int row, double dt) {
  town_frame_begin(&frame.state, order);
  // Walkers move before the camera reads them, or the follow shot would trail its walker by a
  // frame.
  simulate_town(dt);
  town_camera_step(&frame.state, town_world(), order, row, dt);
  return town_copies(frame.state.camera);
}

void town_step(int order, int row, double dt, int grey) {
  const TownCopies copies = town_step_update(order, row, dt);
  for (int i = 0; i < copies.count; ++i) draw_town(copies.shift[i][0], copies.shift[i][1], grey, order, row, dt);
}

void town_grey(int order, int row, double, double dt) { town_step(order, row, town_grey_dt(order, dt), 1); }

void town_colour(int order, int row, double, double dt) {
  // The step uses the burst before it decays, so the frame that arms it runs at the full 7.
  town_step(order, row, town_colour_dt(&frame.burst, order, row, dt), 0);
  town_burst_decay(&frame.burst, dt);
}

TownFrameState* town_frame_state() { return &frame.state; }

void town_frame_reset() { frame = TownFrameRecord{}; }
