#include "scenes/town/town_camera.h"

#include "runtime/fmath.h"
#include "runtime/random.h"

#include <cmath>

namespace {

constexpr double kHeadingDegrees = 1.40625;  // 360 / 256
constexpr double kOrbitSpeed = 11.125;       // degrees a second: a turn in about 32 seconds
constexpr double kOrbitRadius = 17;          // cells
constexpr double kOrbitRadians = 0.01745328888888889;  // per degree, pi taken as 3.141592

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

double wrapped_once(double v, double size) {
  if (v >= size) v -= size;
  if (v < 0) v += size;
  return v;
}

double yaw_of(uint8_t heading, double offset) {
  double yaw = heading * kHeadingDegrees + offset;
  while (yaw >= 360) yaw -= 360;
  return yaw;
}

// The walker's figure is 12 model units (2.4 cells) wide and 5 (one cell)
// deep; the low eye of the front shot is well under its 10 units of height.
constexpr double kFigureHalfWidth = 1.2;  // cells
constexpr double kFigureHalfDepth = 0.5;  // cells
constexpr double kLensReach = 2.0;        // cells: nearer than its height, a figure fills the picture

double wrapped_offset(double d) { return d - 256 * std::floor(d / 256 + 0.5); }

// Whether another walker stands around the low eye at map (ex, ey) or just
// in front of it, walking the followed walker's way. Every walker walks at
// one pace, so such a walker stays there for as long as the two share a
// pavement, and the shot shows nothing but its body; one crossing the lens
// is gone within a few frames and is left alone. The eye looks back along
// `heading` towards the followed walker.
bool walker_before_lens(const TownWorld* world, int followed, double ex, double ey) {
  const uint8_t heading = world->walkers[followed].heading;
  const double look_x = -world->cos_table[heading], look_y = -world->sin_table[heading];
  for (int i = 0; i < kWalkerCount; ++i) {
    const Walker& other = world->walkers[i];
    if (i == followed || other.heading != heading) continue;
    const double dx = wrapped_offset(other.x - ex), dy = wrapped_offset(other.y - ey);
    const double ahead = dx * look_x + dy * look_y, aside = dy * look_x - dx * look_y;
    if (ahead > -kFigureHalfDepth && ahead < kLensReach && std::fabs(aside) < kFigureHalfWidth) return true;
  }
  return false;
}

// 4 cells behind the walker, 20 up, 25 degrees down: over every head.
void follow_from_behind(TownCamera* c, const TownWorld* world, const Walker& w) {
  const uint8_t h = w.heading;
  c->yaw = yaw_of(h, 90);
  c->pitch = 25.0;
  c->cam_y = -4.0;
  c->cam_z = 256 - (w.y - world->sin_table[h] * 4);
  c->cam_x = 256 - (w.x - world->cos_table[h] * 4);
}

// The follow shot: a fresh walker and the other framing on the first frame
// of an order. The framing from in front (5 cells ahead, just above the
// ground, looking back and up) gives way to the one from behind while
// another walker stands before its lens.
void follow_camera(TownFrameState* s, const TownWorld* world) {
  if (s->new_order == 1) {
    s->follow_walker = rand_next() % kWalkerCount;
    s->new_order = 0;
    s->follow_mode = (s->follow_mode + 1) % 2;
  }
  const Walker& w = world->walkers[s->follow_walker];
  const uint8_t h = w.heading;
  const double ahead_x = world->cos_table[h] * 5 + w.x, ahead_y = world->sin_table[h] * 5 + w.y;
  TownCamera& c = s->camera;
  if (s->follow_mode == 0 || walker_before_lens(world, s->follow_walker, ahead_x, ahead_y)) {
    follow_from_behind(&c, world, w);
  } else {
    c.yaw = yaw_of(h, 270);
    c.pitch = -20.0;
    c.cam_y = -0.125;
    c.cam_z = 256 - ahead_y;
    c.cam_x = 256 - ahead_x;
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
