// The town's traffic without GL: the light cycle, and walkers and cars moving,
// turning, crossing and stopping on small hand-laid pieces of town.
#include "scenes/town/town_traffic.h"

#include "data/town_map.h"
#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// ---- fixtures ----------------------------------------------------------------------

// The started town (for its heading tables and map) with every walker and
// car lifted off the map and the lanes.
std::unique_ptr<TownWorld> empty_town() {
  auto w = std::make_unique<TownWorld>();
  town_world_init(w.get());
  for (WalkCell& c : w->walk_map) c.occupant = kFree;
  for (auto& lane : w->lanes)
    for (LaneSlot& s : lane) s.occupant = kFree;
  return w;
}

// The same, every cell of one kind.
std::unique_ptr<TownWorld> open_ground(uint8_t kind) {
  auto w = empty_town();
  for (WalkCell& c : w->walk_map) c.kind = kind;
  return w;
}

WalkCell& cell(TownWorld* w, int x, int y) { return w->walk_map[y * kMapSize + x]; }

Walker& put_walker(TownWorld* w, int i, double x, double y, uint8_t heading, int door_state = 0,
                   int crossing_state = 0) {
  Walker& walker = w->walkers[i];
  walker.x = x;
  walker.y = y;
  walker.heading = heading;
  walker.door_state = door_state;
  walker.crossing_state = crossing_state;
  walker.anim = 0;
  cell(w, static_cast<int>(x), static_cast<int>(y)).occupant = static_cast<uint8_t>(i);
  return walker;
}

Car& put_car(TownWorld* w, int i, double along, double speed, double accel, int state = 0) {
  Car& car = w->cars[i];
  const int lane = i & 3;
  (lane < 2 ? car.y : car.x) = along;
  car.speed = speed;
  car.accel = accel;
  car.state = state;
  w->lanes[lane][lane_slot(lane, car.x, car.y)].occupant = static_cast<uint8_t>(i);
  return car;
}

double along(const Car& car, int lane) { return lane < 2 ? car.y : car.x; }

// A seed whose first two draws satisfy `ok`.
uint32_t seed_where(bool (*ok)(int first, int second)) {
  for (uint32_t seed = 1;; ++seed) {
    rand_seed(seed);
    const int a = rand_next();
    const int b = rand_next();
    if (ok(a, b)) {
      rand_seed(seed);
      return seed;
    }
  }
}

// How many numbers were drawn since rand_seed(seed), up to 8.
int draws_since(uint32_t seed) {
  const int next = rand_next();
  rand_seed(seed);
  for (int n = 0; n <= 8; ++n)
    if (rand_next() == next) return n;
  return -1;
}

// ---- lights --------------------------------------------------------------------------

struct LightsSeen {
  int light_a, light_b;
  uint8_t code;
  uint8_t over_road_y, over_road_x;  // a cell of each set of crossings
};

LightsSeen seen(TownWorld* w) {
  return {w->light_a, w->light_b, w->lanes[0][13].signal, cell(w, 128, 114).kind, cell(w, 114, 128).kind};
}

bool same(const LightsSeen& a, const LightsSeen& b) {
  return a.light_a == b.light_a && a.light_b == b.light_b && a.code == b.code && a.over_road_y == b.over_road_y &&
         a.over_road_x == b.over_road_x;
}

TEST(TrafficLights, CycleOfSixteenSecondsInQuarterSecondSteps) {
  auto w = empty_town();
  const struct {
    int frame;  // the frame at whose end the state is first seen
    LightsSeen lights;
  } changes[] = {
      {24, {kAmber, kRed, 96, kCrossingXHurry, kRoad}},  // 6 s: light_a amber
      {32, {kRed, kGreen, 64, kRoad, kWalkY}},           // 8 s: along y may go, walk across the road along x
      {56, {kRed, kAmber, 160, kRoad, kCrossingYHurry}},  // 14 s: light_b amber
      {64, {kGreen, kRed, 128, kWalkX, kRoad}},          // 16 s: along x may go, walk across the road along y
      {88, {kAmber, kRed, 96, kCrossingXHurry, kRoad}},  // 22 s: and round again
      {96, {kRed, kGreen, 64, kRoad, kWalkY}},
  };
  LightsSeen before = seen(w.get());
  EXPECT_EQ(before.code, 128);
  int next = 0;
  for (int frame = 1; frame <= 96; ++frame) {
    town_lights_step(w.get(), 0.25);
    const LightsSeen now = seen(w.get());
    const bool changed = !same(now, before);
    if (next < 6 && frame == changes[next].frame) {
      const LightsSeen& want = changes[next].lights;
      EXPECT_EQ(now.light_a, want.light_a) << "frame " << frame;
      EXPECT_EQ(now.light_b, want.light_b) << "frame " << frame;
      EXPECT_EQ(now.code, want.code) << "frame " << frame;
      EXPECT_EQ(now.over_road_y, want.over_road_y) << "frame " << frame;
      EXPECT_EQ(now.over_road_x, want.over_road_x) << "frame " << frame;
      ++next;
    } else {
      EXPECT_FALSE(changed) << "frame " << frame;
    }
    before = now;
  }
  EXPECT_EQ(next, 6);
}

TEST(TrafficLights, EveryZoneSlotAndCrossingCellIsRewritten) {
  auto w = empty_town();
  for (int i = 0; i < 32; ++i) town_lights_step(w.get(), 0.25);  // 8 s: code 64
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < kLaneSlots; ++s) EXPECT_EQ(w->lanes[lane][s].signal, s >= 13 && s <= 18 ? 64 : 0);
  int over_x = 0, over_y = 0;
  for (int y = 0; y < kMapSize; ++y)
    for (int x = 0; x < kMapSize; ++x) {
      over_x += cell(w.get(), x, y).kind == kWalkY && x >= 111 && x <= 144 && y >= 120 && y <= 135;
      over_y += cell(w.get(), x, y).kind == kRoad && x >= 120 && x <= 135 && (y >= 111 && y <= 117);
    }
  EXPECT_EQ(over_x, 2 * 7 * 16);  // both crossings over the road along x are open
  EXPECT_EQ(over_y, 7 * 16);
}

TEST(TrafficLights, ExcessTimeIsDroppedAndNoTimeChangesNothing) {
  auto w = empty_town();
  for (int i = 0; i < 100; ++i) town_lights_step(w.get(), 0);
  EXPECT_EQ(w->light_a, kGreen);
  town_lights_step(w.get(), 5.0);
  town_lights_step(w.get(), 5.0);  // 10 s: amber, and the 4 s over are lost
  EXPECT_EQ(w->light_a, kAmber);
  EXPECT_EQ(w->light_timer, 0.0);
  town_lights_step(w.get(), 1.99);
  EXPECT_EQ(w->light_a, kAmber);
  town_lights_step(w.get(), 0.01);
  EXPECT_EQ(w->light_a, kRed);
  EXPECT_EQ(w->light_b, kGreen);
}

// ---- walkers ---------------------------------------------------------------------------

TEST(Walkers, StepOrTurnByWhatLiesAhead) {
  const struct {
    const char* what;
    uint8_t ahead;     // the kind of the cell in front
    bool occupied;     // by another walker
    bool moves;
  } cases[] = {
      {"pavement", kWalkY, false, true},
      {"pavement along x", kWalkX, false, true},
      {"corner", kCorner, false, true},
      {"door front", kDoorFrontA, false, true},
      {"doorway", kDoorway, false, true},
      {"door", kDoor, false, true},
      {"wall", kWall, false, false},
      {"road", kRoad, false, false},
      {"road along y", kRoadY, false, false},
      {"closing crossing along x", kCrossingXHurry, false, false},
      {"closing crossing along y", kCrossingYHurry, false, false},
      {"someone there", kWalkY, true, false},
  };
  for (const auto& c : cases) {
    auto w = open_ground(kWalkY);
    cell(w.get(), 11, 20).kind = c.ahead;
    if (c.occupied) cell(w.get(), 11, 20).occupant = 7;
    put_walker(w.get(), 0, 10.9, 20.5, 0);  // facing +x, a tenth of a cell from the next
    town_walker_step(w.get(), 0, 0.05);     // 0.2 cells
    const Walker& walker = w->walkers[0];
    EXPECT_EQ(walker.speed, 4.0) << c.what;
    if (c.moves) {
      EXPECT_NEAR(walker.x, 11.1, 1e-12) << c.what;
      EXPECT_EQ(walker.heading, 0) << c.what;
      EXPECT_EQ(cell(w.get(), 10, 20).occupant, kFree) << c.what;
      EXPECT_EQ(cell(w.get(), 11, 20).occupant, 0) << c.what;
    } else {
      EXPECT_EQ(walker.x, 10.9) << c.what;
      EXPECT_EQ(walker.heading, 4) << c.what;  // turns 4/256 of a turn
      EXPECT_EQ(cell(w.get(), 10, 20).occupant, 0) << c.what;
    }
  }
}

TEST(Walkers, OnAWallWithNoTimeTheyStillTurn) {
  auto w = open_ground(kWall);
  put_walker(w.get(), 3, 136.5, 50.5, 250);
  for (int frame = 1; frame <= 3; ++frame) {
    town_walker_step(w.get(), 3, 0);
    EXPECT_EQ(w->walkers[3].heading, static_cast<uint8_t>(250 + 4 * frame));  // wraps past 255
    EXPECT_EQ(w->walkers[3].x, 136.5);
  }
}

TEST(Walkers, CrossingWalkersIgnoreObstaclesUntilACellResetsThem) {
  auto w = open_ground(kWalkY);
  cell(w.get(), 10, 20).kind = kCrossingXHurry;  // hurrying along +x
  for (int x = 11; x <= 13; ++x) cell(w.get(), x, 20).kind = kWall;
  cell(w.get(), 12, 20).occupant = 9;
  put_walker(w.get(), 0, 10.9, 20.5, 0);
  town_walker_step(w.get(), 0, 0.02);  // 0.2 cells at 10 a second: into the wall all the same
  EXPECT_EQ(w->walkers[0].crossing_state, 2);
  EXPECT_NEAR(w->walkers[0].x, 11.1, 1e-12);
  EXPECT_EQ(cell(w.get(), 11, 20).occupant, 0);
  // The wall is no crossing: the walker is reset and the next step, into
  // the occupied wall cell, is refused.
  town_walker_step(w.get(), 0, 0.25);
  EXPECT_EQ(w->walkers[0].crossing_state, 0);
  EXPECT_EQ(w->walkers[0].speed, 4.0);
  EXPECT_NEAR(w->walkers[0].x, 11.1, 1e-12);
  EXPECT_EQ(w->walkers[0].heading, 4);
  // A door front leaves the crossing state alone: on it goes, into a wall.
  cell(w.get(), 30, 20).kind = kDoorFrontA;
  cell(w.get(), 31, 20).kind = kWall;
  put_walker(w.get(), 1, 30.9, 20.5, 0, 2, 2);
  town_walker_step(w.get(), 1, 0.05);
  EXPECT_NEAR(w->walkers[1].x, 31.1, 1e-12);
  EXPECT_EQ(w->walkers[1].crossing_state, 2);
}

TEST(Walkers, HurryAcrossAClosingCrossing) {
  const struct {
    uint8_t kind, heading, hurried;
  } cases[] = {
      {kCrossingYHurry, 1, 64},    {kCrossingYHurry, 127, 64}, {kCrossingYHurry, 0, 192},
      {kCrossingYHurry, 128, 192}, {kCrossingYHurry, 200, 192},
      {kCrossingXHurry, 65, 128},  {kCrossingXHurry, 191, 128}, {kCrossingXHurry, 64, 0},
      {kCrossingXHurry, 192, 0},   {kCrossingXHurry, 10, 0},
  };
  for (const auto& c : cases) {
    auto w = open_ground(c.kind);  // closing crossing all round: nobody may step on, but it does
    Walker& walker = put_walker(w.get(), 0, 100.5, 100.5, c.heading);
    town_walker_step(w.get(), 0, 0.1);
    EXPECT_EQ(walker.heading, c.hurried) << int(c.kind) << " from " << int(c.heading);
    EXPECT_EQ(walker.speed, 10.0);
    EXPECT_EQ(walker.crossing_state, 2);
    EXPECT_NEAR(std::hypot(walker.x - 100.5, walker.y - 100.5), 1.0, 1e-6);
  }
}

TEST(Walkers, KindsResetTheirStates) {
  const struct {
    uint8_t kind;
    int door_after, crossing_after;
  } cases[] = {
      {kWalkY, 0, 0},
      {kWalkX, 0, 0},
      {kRoad, 0, 0},
      {kDoorway, 2, 0},  // keeps the door state: it may be on its way out
  };
  for (const auto& c : cases) {
    auto w = open_ground(c.kind);
    put_walker(w.get(), 0, 50.5, 50.5, 0, 2, 1);
    town_walker_step(w.get(), 0, 0.01);
    EXPECT_EQ(w->walkers[0].door_state, c.door_after) << int(c.kind);
    EXPECT_EQ(w->walkers[0].crossing_state, c.crossing_after) << int(c.kind);
  }
}

TEST(Walkers, PositionsAndAnimationWrap) {
  auto w = open_ground(kWalkX);
  Walker& walker = put_walker(w.get(), 0, 255.9, 30.5, 0);
  walker.anim = 3.9;
  town_walker_step(w.get(), 0, 0.1);  // 0.4 cells along +x, 0.8 frames
  EXPECT_NEAR(walker.x, 0.3, 1e-9);
  EXPECT_EQ(cell(w.get(), 0, 30).occupant, 0);
  EXPECT_EQ(cell(w.get(), 255, 30).occupant, kFree);
  EXPECT_NEAR(walker.anim, 0.7, 1e-12);
  put_walker(w.get(), 1, 40.5, 0.1, 192);  // along -y over the top edge
  town_walker_step(w.get(), 1, 0.1);
  EXPECT_NEAR(w->walkers[1].y, 255.7, 1e-6);
}

TEST(Walkers, ThroughADoorToTheDoorAcrossTheStreet) {
  auto w = empty_town();
  ASSERT_EQ(cell(w.get(), 109, 22).kind, kDoor);
  Walker& walker = put_walker(w.get(), 5, 109.5, 22.5, 128);  // stepped into the door at x = 109, going -x
  cell(w.get(), 146, 22).occupant = 8;                         // someone stands in the door opposite
  town_walker_step(w.get(), 5, 0.1);
  EXPECT_EQ(walker.door_state, 1);
  EXPECT_NEAR(walker.y, 22.5, 1e-7);  // the heading tables are a hair off a whole turn
  EXPECT_EQ(walker.heading, 128);
  EXPECT_NEAR(walker.x, 145.6, 1e-12);  // out at 146.0, then 0.4 on into the doorway
  EXPECT_EQ(cell(w.get(), 109, 22).occupant, kFree);
  EXPECT_EQ(cell(w.get(), 146, 22).occupant, kFree);  // claimed on the way, left on the step
  EXPECT_EQ(cell(w.get(), 145, 22).occupant, 5);
  // Once out, a door is walked over like pavement.
  put_walker(w.get(), 6, 146.5, 46.5, 0, 1);
  town_walker_step(w.get(), 6, 0.1);
  EXPECT_EQ(w->walkers[6].door_state, 1);
  EXPECT_NEAR(w->walkers[6].x, 146.9, 1e-12);
}

TEST(Walkers, DoorFrontsTurnThemInOrOut) {
  const struct {
    const char* what;
    uint8_t kind;
    int door_state;
    bool (*draws)(int, int);
    uint8_t heading;
    int door_after;
    int drawn;
  } cases[] = {
      {"a: turns to the door", kDoorFrontA, 0, [](int r, int) { return (r & 31) == 0; }, 128, 0, 1},
      {"a: walks on", kDoorFrontA, 0, [](int r, int) { return (r & 31) != 0; }, 10, 0, 1},
      {"b: to the door", kDoorFrontB, 0, [](int r, int) { return (r & 31) == 0; }, 0, 0, 1},
      {"c: to the door", kDoorFrontC, 0, [](int r, int) { return (r & 31) == 0; }, 192, 0, 1},
      {"d: to the door", kDoorFrontD, 0, [](int r, int) { return (r & 31) == 0; }, 64, 0, 1},
      {"a: out, first way", kDoorFrontA, 1, [](int r, int) { return (r & 7) == 0; }, 64, 2, 1},
      {"a: out, second way", kDoorFrontA, 1, [](int r, int s) { return (r & 7) != 0 && (s & 7) == 0; }, 192, 2, 2},
      {"a: not yet", kDoorFrontA, 1, [](int r, int s) { return (r & 7) != 0 && (s & 7) != 0; }, 10, 1, 2},
      {"c: out, first way", kDoorFrontC, 1, [](int r, int) { return (r & 7) == 0; }, 0, 2, 1},
      {"d: out, second way", kDoorFrontD, 1, [](int r, int s) { return (r & 7) != 0 && (s & 7) == 0; }, 128, 2, 2},
      {"a: walked on", kDoorFrontA, 2, [](int, int) { return true; }, 10, 2, 0},
  };
  for (const auto& c : cases) {
    auto w = open_ground(c.kind);
    put_walker(w.get(), 0, 60.5, 60.5, 10, c.door_state);
    const uint32_t seed = seed_where(c.draws);
    town_walker_step(w.get(), 0, 0);  // no time: the choice is made all the same
    EXPECT_EQ(w->walkers[0].heading, c.heading) << c.what;
    EXPECT_EQ(w->walkers[0].door_state, c.door_after) << c.what;
    EXPECT_EQ(draws_since(seed), c.drawn) << c.what;
  }
}

TEST(Walkers, CornersSometimesTurnThemAlongX) {
  const struct {
    const char* what;
    int crossing_state;
    bool (*draws)(int, int);
    uint8_t heading;
    int crossing_after, drawn;
  } cases[] = {
      {"turns to +x", 0, [](int r, int s) { return (r & 15) == 0 && (s & 2) == 0; }, 0, 1, 2},
      {"turns to -x", 0, [](int r, int s) { return (r & 15) == 0 && (s & 2) != 0; }, 128, 1, 2},
      {"walks on", 0, [](int r, int) { return (r & 15) != 0; }, 64, 0, 1},
      {"has turned already", 1, [](int, int) { return true; }, 64, 1, 0},
      {"crossing walkers may turn", 2, [](int r, int s) { return (r & 15) == 0 && (s & 2) != 0; }, 128, 1, 2},
  };
  for (const auto& c : cases) {
    auto w = open_ground(kCorner);
    put_walker(w.get(), 0, 115.5, 115.5, 64, 0, c.crossing_state);
    const uint32_t seed = seed_where(c.draws);
    town_walker_step(w.get(), 0, 0);
    EXPECT_EQ(w->walkers[0].heading, c.heading) << c.what;
    EXPECT_EQ(w->walkers[0].crossing_state, c.crossing_after) << c.what;
    EXPECT_EQ(draws_since(seed), c.drawn) << c.what;
  }
}

// ---- cars -------------------------------------------------------------------------------

TEST(Cars, AccelerateUpToTheCapAndMoveAlongTheirLane) {
  const struct {
    int car;  // lane = car & 3
    double along, speed, accel;
    int state;
    double dt, speed_after, along_after;
  } cases[] = {
      {0, 5.0, 1.0, 2.0, 0, 0.1, 1.2, 5.12},    // lane 0, +y
      {1, 5.0, 1.0, 2.0, 0, 0.1, 1.2, 4.88},    // lane 1, -y
      {2, 5.0, 1.9, 5.0, 0, 0.1, 2.0, 4.8},     // lane 2, -x, capped at 2
      {3, 5.0, 1.9, 5.0, 0, 0.1, 2.0, 5.2},     // lane 3, +x
      {3, 5.0, 1.9, 5.0, 2, 0.1, 2.4, 5.24},    // clearing the zone last frame: no cap
      {3, 31.95, 2.0, 0.0, 0, 0.1, 2.0, 0.15},  // wraps past 32
      {1, 0.05, 2.0, 0.0, 0, 0.1, 2.0, 31.85},  // and below 0
      {0, 5.0, 1.0, 2.0, 0, 0.0, 1.0, 5.0},     // no time, no change
  };
  for (const auto& c : cases) {
    auto w = empty_town();
    const int lane = c.car & 3;
    Car& car = put_car(w.get(), c.car, c.along, c.speed, c.accel, c.state);
    const double fixed = lane < 2 ? car.x : car.y;
    town_car_step(w.get(), c.car, c.dt);
    EXPECT_NEAR(car.speed, c.speed_after, 1e-12) << "car " << c.car << " at " << c.along;
    EXPECT_NEAR(along(car, lane), c.along_after, 1e-7) << "car " << c.car << " at " << c.along;
    EXPECT_EQ(lane < 2 ? car.x : car.y, fixed);
    EXPECT_EQ(car.state, 0);
    const int slot = lane_slot(lane, car.x, car.y);
    EXPECT_EQ(w->lanes[lane][slot].occupant, c.car);
    for (int s = 0; s < kLaneSlots; ++s) {
      if (s == slot) continue;
      EXPECT_EQ(w->lanes[lane][s].occupant, kFree) << s;
    }
  }
}

TEST(Cars, EnterTheZoneOnlyWhenTheirLightLetsThem) {
  const struct {
    int car;
    uint8_t code;
    bool enters;
  } cases[] = {
      {0, 128, false}, {0, 96, false}, {0, 64, true}, {0, 160, false},   // along y: goes on 64
      {1, 128, false}, {1, 64, true},
      {2, 128, true},  {2, 96, false}, {2, 64, false}, {2, 160, false},  // along x: goes on 128
      {3, 128, true},  {3, 160, false},
  };
  for (const auto& c : cases) {
    auto w = empty_town();
    for (auto& lane : w->lanes)
      for (int s = kZoneFirst; s <= kZoneLast; ++s) lane[s].signal = c.code;
    const bool forward = c.car == 0 || c.car == 3;  // lanes 0 and 3 run up to slot 13, 1 and 2 down to 18
    Car& car = put_car(w.get(), c.car, forward ? 12.95 : 19.05, 1.0, 0.0);
    rand_seed(77);
    const int r = rand_next();
    rand_seed(77);
    town_car_step(w.get(), c.car, 0.1);
    const double moved = std::fabs(along(car, c.car & 3) - (forward ? 12.95 : 19.05));
    if (c.enters) {
      EXPECT_NEAR(moved, 0.1, 1e-9) << "car " << c.car << " code " << int(c.code);
      EXPECT_EQ(car.speed, 1.0);
    } else {
      EXPECT_EQ(moved, 0.0) << "car " << c.car << " code " << int(c.code);
      EXPECT_EQ(car.speed, 0.0);
      EXPECT_EQ(car.accel, town_unit(r) * 5.0 + 0.1);  // a new start for when it may go
    }
  }
}

TEST(Cars, StopBehindTheCarAhead) {
  auto w = empty_town();
  Car& back = put_car(w.get(), 3, 6.95, 1.0, 0.0);
  put_car(w.get(), 7, 7.5, 0.0, 0.0);  // lane 3 as well, in slot 7
  town_car_step(w.get(), 3, 0.1);
  EXPECT_EQ(back.x, 6.95);
  EXPECT_EQ(back.speed, 0.0);
  EXPECT_EQ(w->lanes[3][6].occupant, 3);
  EXPECT_EQ(w->lanes[3][7].occupant, 7);
}

TEST(Cars, ACarCaughtInTheZoneClearsItFastThenTheCapReturns) {
  auto w = empty_town();
  for (auto& lane : w->lanes)
    for (int s = kZoneFirst; s <= kZoneLast; ++s) lane[s].signal = 128;  // along y now held
  Car& car = put_car(w.get(), 0, 18.9, 2.0, 1.0);
  const struct {
    int state;
    double accel, speed;
  } frames[] = {
      {2, 5.0, 2.0},   // capped first, then found inside: must clear it, accel 5 from now on
      {0, 5.0, 2.5},   // began outside, but the last frame was clearing: no cap
      {0, 5.0, 2.0},   // the cap is back
  };
  for (const auto& f : frames) {
    town_car_step(w.get(), 0, 0.1);
    EXPECT_EQ(car.state, f.state);
    EXPECT_EQ(car.accel, f.accel);
    EXPECT_NEAR(car.speed, f.speed, 1e-12);
  }
  EXPECT_GT(car.y, 19.0);
}

// The lights change before the cars move: a car held at the zone goes in the
// frame its light turns.
TEST(Cars, GoInTheFrameTheirLightTurns) {
  auto w = empty_town();
  for (int i = 0; i < 24 + 7; ++i) town_simulate(w.get(), 0.25);  // 7.75 s: light_a amber, code 96
  for (auto& lane : w->lanes)
    for (LaneSlot& s : lane) s.occupant = kFree;
  for (int i = 0; i < kCarCount; ++i) put_car(w.get(), i, 24.5 + (i >> 2), 0.0, 0.0);  // parked away
  Car& car = put_car(w.get(), 0, 12.99, 0.0, 5.0);
  w->lanes[0][24].occupant = kFree;
  ASSERT_EQ(w->lanes[0][13].signal, 96);
  town_simulate(w.get(), 0.25);
  EXPECT_EQ(w->lanes[0][13].signal, 64);
  EXPECT_EQ(lane_slot(0, car.x, car.y), 13);
  EXPECT_NEAR(car.y, 12.99 + 1.25 * 0.25, 1e-9);
}

}  // namespace
