/*
 * Runs the show's single town: each handler bends dt by the music position, then one step moves
 * traffic and camera and picks the shifted copies to draw. The drawing and the unseen paths share
 * that step, so skipped frames keep the world, camera and burst in line with drawn ones. town_init
 * must come before the first drawn frame, since it builds the display lists.
 */
#include "scenes/town/town.h"

#include "runtime/beat_tables.h"
#include "scenes/town/town_models.h"
#include "scenes/town/town_traffic.h"

namespace {

// The show's one town.
struct Town {
  TownWorld world;
  TownFrameState frame;
  TownBurst burst;
  DoorScene door;
};
Town town;

constexpr double kFastOrdersScale = 3.0;  // orders 11 and 12
constexpr double kBurstPeak = 7.0;
constexpr double kBurstFall = 30.0;       // per second

}  // namespace

TownWorld* town_world() { return &town.world; }

TownFrameState* town_frame_state() { return &town.frame; }

DoorScene* town_door_scene() { return &town.door; }

int town_init() {
  town_reset();
  build_town_lists();
  return 1;
}

void town_reset() {
  town_world_init(&town.world);
  town_frame_reset();
  door_scene_reset();
}

void town_frame_reset() {
  town.frame = TownFrameState{};
  town.burst = TownBurst{};
}

void door_scene_reset() { town.door = DoorScene{}; }

double town_grey_dt(int order, double dt) { return order >= 11 && order <= 12 ? dt * kFastOrdersScale : dt; }

// The row is noted in every order, so a burst can be armed outside orders 17 to 20, where it has
// no effect on the step. Comparing rows arms it once, though a row may last several frames.
double town_colour_dt(TownBurst* b, int order, int row, double dt) {
  if (row != b->last_row) {
    b->last_row = row;
    if (quarter_row(row) == 1) b->burst = kBurstPeak;
  }
  if (order >= 11 && order <= 12) return dt * kFastOrdersScale;
  if (order >= 17 && order <= 20) return b->burst * dt;
  return dt;
}

void town_burst_decay(TownBurst* b, double dt) {
  // With dt 0.02 a fresh burst of 7 scales that frame's step to 0.14, then drops to 6.4 for the
  // next.
  b->burst = b->burst - dt * kBurstFall;
  if (b->burst < 1.0) b->burst = 1.0;
}

// The order is noted first because the camera reads it; traffic moves before the camera so that a
// follow shot aims at the walker's new place.
TownCopies town_step_update(int order, int row, double dt) {
  town_frame_begin(&town.frame, order);
  town_simulate(&town.world, dt);
  town_camera_step(&town.frame, &town.world, order, row, dt);
  return town_copies(town.frame.camera);
}

void town_step(int order, int row, double dt, int grey) {
  const TownCopies copies = town_step_update(order, row, dt);
  for (int i = 0; i < copies.count; ++i)
    draw_town(town.world, town.frame.camera, &town.door, copies.shift[i][0], copies.shift[i][1], grey, order, row,
              dt);
}

// In the orbit shot there are three copies, so the door scene takes three steps of dt.
void town_step_unseen(int order, int row, double dt) {
  const TownCopies copies = town_step_update(order, row, dt);
  // draw_town moves the door scene once for every copy, seen or not.
  if (door_scene_time(order, row))
    for (int i = 0; i < copies.count; ++i) door_scene_advance(&town.door, row, dt);
}

void town_grey(int order, int row, double, double dt) { town_step(order, row, town_grey_dt(order, dt), 1); }

void town_colour(int order, int row, double, double dt) {
  town_step(order, row, town_colour_dt(&town.burst, order, row, dt), 0);
  town_burst_decay(&town.burst, dt);
}

void town_grey_advance(int order, int row, double, double dt) { town_step_unseen(order, row, town_grey_dt(order, dt)); }

void town_colour_advance(int order, int row, double, double dt) {
  town_step_unseen(order, row, town_colour_dt(&town.burst, order, row, dt));
  town_burst_decay(&town.burst, dt);
}
