// The town's world: a 256 x 256 walk map cut by two crossing streets, four
// lanes of cars, 96 walkers, 24 cars and two traffic lights, and the
// start-up that fills them.
//
// Units and axes:
//   map units    walk map cells; walker positions are doubles in
//                0 <= x, y < 256 and wrap; a position's cell is
//                (trunc(x) & 255, trunc(y) & 255)
//   lane units   8 map cells; car positions are doubles in 0 <= x, y < 32
//   world units  GL: X = 5 * map x - 640, Z = 5 * map y - 640, Y up, the
//                ground at Y = 0; the crossing centre, map (128, 128), is
//                the origin and one copy of the town spans +-640
//   headings     a byte, 256 steps a turn: h moves along
//                (cos_table[h], sin_table[h]) in (x, y); 0 is +x, 64 +y
//
// The town wraps at its edges and is never reset once the show has started.
// Every random number comes from the show's one sequence (runtime/random.h).
#pragma once
#include <cstdint>

constexpr int kMapSize = 256;
constexpr int kMapCells = kMapSize * kMapSize;
constexpr int kLaneCount = 4;
constexpr int kLaneSlots = 32;
constexpr int kZoneFirst = 13, kZoneLast = 18;  // the crossing zone of every lane
constexpr int kWalkerCount = 96;
constexpr int kCarCount = 24;
constexpr uint8_t kFree = 255;                  // no walker or car
constexpr uint32_t kTownSeed = 12345678;

// Cell kinds of the walk map.
enum CellKind : uint8_t {
  kWall = 255,            // buildings and kerbs
  kRoad = 0,              // the road along x, the crossing, closed crossings
  kRoadY = 32,            // the road along y away from the crossing
  kWalkY = 96,            // pavements along y; open crossings over the road along x
  kWalkX = 64,            // pavements along x; open crossings over the road along y
  kCorner = 192,          // where the two streets' pavements meet
  kDoorFrontA = 72,       // in front of a door at x = 109
  kDoorFrontB = 80,       // at x = 146
  kDoorFrontC = 104,      // at y = 109
  kDoorFrontD = 112,      // at y = 146
  kDoorway = 232,         // between pavement and door
  kDoor = 128,            // the door, in the building line
  kCrossingYHurry = 208,  // a crossing over the road along x about to close
  kCrossingXHurry = 224,  // a crossing over the road along y about to close
};

struct WalkCell {
  uint8_t kind;
  uint8_t occupant;  // walker 0..95 standing here, or kFree
};

// Lane 0 travels +y at x = 16.5, lane 1 -y at x = 15.5, lane 2 -x at
// y = 16.5, lane 3 +x at y = 15.5; car i drives in lane i & 3.
struct LaneSlot {
  uint8_t signal;    // 0, or the light code in the crossing zone (128, 96, 64, 160)
  uint8_t occupant;  // car 0..23 in this slot, or kFree
};

struct Walker {
  int door_state;      // 0 may enter a door, 1 just came out, 2 walks on
  int crossing_state;  // 0 normal, 1 turned at a corner, 2 crossing: ignores obstacles
  int variant;         // clothes 0..3 in the colour town
  double x, y;         // map units
  double speed;        // map units a second, set every frame
  double anim;         // walk cycle 0 <= anim < 4
  uint8_t heading;
};

struct Car {
  int state;     // 2 while it must clear the crossing zone, else 0
  int variant;   // paint 0..3 in the colour town
  double x, y;   // lane units; only the one along the lane changes
  double speed;  // lane units a second
  double accel;  // lane units a second squared
  uint8_t heading;
};

enum LightState : int { kGreen = 0, kAmber = 1, kRed = 2 };

struct TownWorld {
  WalkCell walk_map[kMapCells];  // cell (x, y) at y * 256 + x
  LaneSlot lanes[kLaneCount][kLaneSlots];
  Walker walkers[kWalkerCount];
  Car cars[kCarCount];
  int light_a;         // lanes 2 and 3, the traffic along x
  int light_b;         // lanes 0 and 1, the traffic along y
  double light_timer;  // simulated seconds since the last light change
  int light_phase;     // 0 a light shows green, 1 one shows amber
  double sin_table[256];
  double cos_table[256];
};

// u(r) = r / 32767 as the town scales its random numbers: 0..1.
double town_unit(int r);

// The cell of a map position.
int map_cell(double x, double y);

// The lane of car i, its fixed heading and the slot of a lane-unit position.
int car_lane(int car);
uint8_t lane_heading(int lane);
int lane_slot(int lane, double x, double y);

// ---- start-up (no GL) ------------------------------------------------------------

// The built-in walk map's kinds, kMapCells bytes, cell (x, y) at y * 256 + x.
void town_map_kinds(uint8_t* out);

// A random point on one of the eight pavement strips: draws the strip, then
// x, then y.
void random_pavement_point(double* x, double* y);

// Puts car `index` at a random free slot of its lane outside the crossing
// zone, with a fresh acceleration and paint.
void place_car(TownWorld* world, int index);

// The town at its start: seeds the show's sequence, lays the map and lanes,
// seeds again, places the walkers, then the cars, and fills the heading
// tables.
void town_world_init(TownWorld* world);
