#include "scenes/town/town_traffic.h"

#include "data/town_map.h"
#include "runtime/random.h"

#include <cmath>

namespace {

constexpr double kGreenSeconds = 6.0;
constexpr double kAmberSeconds = 2.0;
constexpr double kWalkSpeed = 4.0;     // map units a second
constexpr double kHurrySpeed = 10.0;   // over a closing crossing
constexpr double kWalkCycle = 8.0;     // animation frames a second
constexpr double kCarSpeedCap = 2.0;   // lane units a second outside the zone
constexpr double kClearingAccel = 5.0; // while clearing the zone
constexpr uint8_t kTurnStep = 4;       // a refused walker turns 4/256 of a turn

// Light codes of the crossing zone.
constexpr uint8_t kCodeYHeld = 128;     // light_b red, light_a green
constexpr uint8_t kCodeXAmber = 96;
constexpr uint8_t kCodeXHeld = 64;      // light_a red, light_b green
constexpr uint8_t kCodeYAmber = 160;
constexpr uint8_t kUnchanged = 1;       // not a cell kind the lights write

void write_signal(TownWorld* w, uint8_t code) {
  for (auto& lane : w->lanes)
    for (int s = kZoneFirst; s <= kZoneLast; ++s) lane[s].signal = code;
}

void write_crossings(TownWorld* w, const MapRect (&rects)[2], uint8_t kind) {
  if (kind == kUnchanged) return;
  for (const MapRect& r : rects)
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) w->walk_map[y * kMapSize + x].kind = kind;
}

// A light change: the zone's code, then the crossings over the road along y
// and over the road along x.
void change_lights(TownWorld* w, uint8_t code, uint8_t over_road_y, uint8_t over_road_x) {
  write_signal(w, code);
  write_crossings(w, kCrossingsOverRoadY, over_road_y);
  write_crossings(w, kCrossingsOverRoadX, over_road_x);
}

// The door a walker on this door front walks into, and the two ways it may
// leave once it has come out of the door opposite.
struct DoorFront {
  uint8_t kind, into, leave_first, leave_second;
};
constexpr DoorFront kDoorFronts[4] = {
    {kDoorFrontA, 128, 64, 192},  // door at x = 109: -x
    {kDoorFrontB, 0, 64, 192},    // at x = 146: +x
    {kDoorFrontC, 192, 0, 128},   // at y = 109: -y
    {kDoorFrontD, 64, 0, 128},    // at y = 146: +y
};

void at_door_front(Walker& w, const DoorFront& f) {
  if (w.door_state == 0) {
    if ((rand_next() & 31) == 0) w.heading = f.into;
  } else if (w.door_state == 1) {
    if ((rand_next() & 7) == 0) {
      w.door_state = 2;
      w.heading = f.leave_first;
    } else if ((rand_next() & 7) == 0) {
      w.door_state = 2;
      w.heading = f.leave_second;
    }
  }
}

// Through the door: the walker comes out of the door straight across the
// street, claiming that cell even if someone stands there.
void through_door(TownWorld* world, int i, int* cx, int* cy) {
  Walker& w = world->walkers[i];
  if (w.door_state != 0) return;
  w.door_state = 1;
  world->walk_map[*cy * kMapSize + *cx].occupant = kFree;
  if (*cx == 146) {
    w.x = 109.0;
    *cx = 109;
  } else if (*cx == 109) {
    w.x = 146.0;
    *cx = 146;
  } else if (*cy == 146) {
    w.y = 109.0;
    *cy = 109;
  } else if (*cy == 109) {
    w.y = 146.0;
    *cy = 146;
  }
  world->walk_map[*cy * kMapSize + *cx].occupant = static_cast<uint8_t>(i);
}

bool refuses_walker(uint8_t kind) {
  return kind == kWall || kind == kRoad || kind == kRoadY || kind == kCrossingXHurry || kind == kCrossingYHurry;
}

double wrapped(double v, double size) {
  while (v >= size) v -= size;
  while (v < 0) v += size;
  return v;
}

}  // namespace

void town_lights_step(TownWorld* w, double dt) {
  w->light_timer += dt;
  if (w->light_phase == 0 && w->light_timer >= kGreenSeconds) {
    w->light_timer = 0;
    if (w->light_a == kGreen) {
      w->light_a = kAmber;
      change_lights(w, kCodeXAmber, kCrossingXHurry, kUnchanged);
    } else if (w->light_b == kGreen) {
      w->light_b = kAmber;
      change_lights(w, kCodeYAmber, kUnchanged, kCrossingYHurry);
    }
    w->light_phase = 1;
  } else if (w->light_phase == 1 && w->light_timer >= kAmberSeconds) {
    w->light_timer = 0;
    if (w->light_a == kAmber) {
      w->light_a = kRed;
      w->light_b = kGreen;
      change_lights(w, kCodeXHeld, kRoad, kWalkY);
    } else if (w->light_b == kAmber) {
      w->light_b = kRed;
      w->light_a = kGreen;
      change_lights(w, kCodeYHeld, kWalkX, kRoad);
    }
    w->light_phase = 0;
  }
}

void town_walker_step(TownWorld* world, int i, double dt) {
  Walker& w = world->walkers[i];
  w.speed = kWalkSpeed;
  int cx = static_cast<int>(w.x) & 255, cy = static_cast<int>(w.y) & 255;
  const uint8_t kind = world->walk_map[cy * kMapSize + cx].kind;
  switch (kind) {
    case kDoorFrontA:
    case kDoorFrontB:
    case kDoorFrontC:
    case kDoorFrontD:
      for (const DoorFront& f : kDoorFronts)
        if (f.kind == kind) at_door_front(w, f);
      break;
    case kDoor:
      through_door(world, i, &cx, &cy);
      break;
    case kCorner:
      if (w.crossing_state != 1 && (rand_next() & 15) == 0) {
        w.crossing_state = 1;
        w.heading = static_cast<uint8_t>((rand_next() & 2) * 64);
      }
      break;
    case kCrossingYHurry:
      w.speed = kHurrySpeed;
      w.heading = w.heading >= 1 && w.heading <= 127 ? 64 : 192;
      w.crossing_state = 2;
      break;
    case kCrossingXHurry:
      w.speed = kHurrySpeed;
      w.heading = w.heading >= 65 && w.heading <= 191 ? 128 : 0;
      w.crossing_state = 2;
      break;
    case kDoorway:
      w.crossing_state = 0;
      break;
    default:
      w.door_state = 0;
      w.crossing_state = 0;
      break;
  }

  const double nx = w.x + dt * world->cos_table[w.heading] * w.speed;
  const double ny = w.y + dt * world->sin_table[w.heading] * w.speed;
  // The target is the cell the walker will stand in once wrapped: floor,
  // not truncation, so a step below 0 claims cell 255 and not cell 0, which
  // the walker would never clear again.
  const int tx = static_cast<int>(std::floor(nx)) & 255, ty = static_cast<int>(std::floor(ny)) & 255;
  WalkCell& target = world->walk_map[ty * kMapSize + tx];
  const bool refused = w.crossing_state != 2 &&
                       ((target.occupant != kFree && target.occupant != i) || refuses_walker(target.kind));
  if (refused) {
    w.heading = static_cast<uint8_t>(w.heading + kTurnStep);
  } else {
    world->walk_map[cy * kMapSize + cx].occupant = kFree;
    target.occupant = static_cast<uint8_t>(i);
    w.x = nx;
    w.y = ny;
  }
  w.x = wrapped(w.x, kMapSize);
  w.y = wrapped(w.y, kMapSize);
  w.anim += dt * kWalkCycle;
  while (w.anim >= 4) w.anim -= 4;
}

void town_car_step(TownWorld* world, int i, double dt) {
  Car& car = world->cars[i];
  const int lane = car_lane(i);
  const bool along_y = lane < 2;
  car.speed = car.speed + car.accel * dt;
  if (car.state != 2 && car.speed > kCarSpeedCap) car.speed = kCarSpeedCap;
  car.state = 0;
  LaneSlot* slots = world->lanes[lane];
  const int current = lane_slot(lane, car.x, car.y);
  const double nx = wrapped(car.x + world->cos_table[car.heading] * car.speed * dt, kLaneSlots);
  const double ny = wrapped(car.y + world->sin_table[car.heading] * car.speed * dt, kLaneSlots);
  const int target = lane_slot(lane, nx, ny);

  // Inside the zone when this lane's light turned: clear it, fast.
  const uint8_t here = slots[current].signal;
  if (along_y ? here == kCodeYAmber || here == kCodeYHeld : here == kCodeXAmber || here == kCodeXHeld) {
    car.state = 2;
    car.accel = kClearingAccel;
  }
  const uint8_t ahead = slots[target].signal;
  const uint8_t go_code = along_y ? kCodeXHeld : kCodeYHeld;  // the other street is held
  bool refused = car.state != 2 && ahead != 0 && ahead != go_code;
  if (slots[target].occupant != kFree && slots[target].occupant != i) refused = true;
  if (refused) {
    car.speed = 0.0;
    car.accel = town_unit(rand_next()) * 5.0 + 0.1;
    return;
  }
  if (along_y)
    car.y = ny;
  else
    car.x = nx;
  slots[current].occupant = kFree;
  slots[target].occupant = static_cast<uint8_t>(i);
}

void town_simulate(TownWorld* world, double dt) {
  town_lights_step(world, dt);
  for (int i = 0; i < kWalkerCount; ++i) town_walker_step(world, i, dt);
  for (int i = 0; i < kCarCount; ++i) town_car_step(world, i, dt);
}
