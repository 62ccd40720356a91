/*
 * Builds the starting state of a TownWorld from one seeded random sequence. town_world_init lays
 * the cell kinds, frees every cell and lane slot, then places walkers and cars; each placement
 * redraws until it finds a free spot and then marks it. A position is held twice, as coordinates
 * in the walker or car and as its index in the map or lane, and the two must agree. Adding,
 * dropping or reordering a draw shifts the numbers that all later placements get.
 */
#include "scenes/town/town_world.h"

#include "data/town_map.h"
#include "runtime/fmath.h"
#include "runtime/random.h"

#include <cmath>

namespace {

constexpr double kUnit = 0.00003051850947599719;     // 1 / 32767
constexpr double kHeadingStep = 0.0245436921875;     // 3.1415926 / 128: a little short of 2pi / 256

struct LaneLine {
  double fixed;  // the coordinate that never changes, lane units
  uint8_t heading;
  int along_y;   // 1: the car moves in y
};

constexpr LaneLine kLaneLines[kLaneCount] = {
    {16.5, 64, 1},   // lane 0: +y
    {15.5, 192, 1},  // lane 1: -y
    {16.5, 128, 0},  // lane 2: -x
    {15.5, 0, 0},    // lane 3: +x
};

bool in_door_range(int v) {
  for (const auto& d : kDoorRanges)
    if (v >= d[0] && v <= d[1]) return true;
  return false;
}

// Columns 111 to 144 start as wall and change only where a span covers them. Spans are painted in
// order, both ends included, so a later one wins an overlap.
void lay_row(uint8_t* row, const MapRowPattern& p) {
  for (int x = 0; x < kMapSize; ++x) {
    row[x] = kWall;
    if (x < 111 || x > 144) row[x] = in_door_range(x) ? p.door_x : p.other_x;
  }
  for (int i = 0; i < p.span_count; ++i)
    for (int x = p.spans[i].x0; x <= p.spans[i].x1; ++x) row[x] = p.spans[i].kind;
}

// Heading of a walker placed on a cell of `kind`: along x on the x-street's
// pavements and door fronts there, else along y.
uint8_t start_heading(uint8_t kind) {
  const bool odd = rand_next() & 1;
  if (kind == kWalkX || kind == kDoorFrontC || kind == kDoorFrontD) return odd ? 0 : 128;
  return odd ? 64 : 192;
}

}  // namespace

double town_unit(int r) { return r * kUnit; }

// Masking after truncation wraps positions past the edge: x = 256.4 gives column 0, x = -1.5 gives
// column 255.
int map_cell(double x, double y) {
  const int cx = static_cast<int>(x) & 255, cy = static_cast<int>(y) & 255;
  return cy * kMapSize + cx;
}

int car_lane(int car) { return car & 3; }

uint8_t lane_heading(int lane) { return kLaneLines[lane].heading; }

int lane_slot(int lane, double x, double y) {
  return static_cast<int>(kLaneLines[lane].along_y ? y : x) & (kLaneSlots - 1);
}

// The door ranges pick the pattern by y here and the cell by x in lay_row. Rows outside the bands
// are not written.
void town_map_kinds(uint8_t* out) {
  for (const MapRowBand& band : kMapRowBands)
    for (int y = band.y0; y <= band.y1; ++y)
      lay_row(out + y * kMapSize, kMapPatterns[in_door_range(y) ? band.door_pattern : band.pattern]);
}

void random_pavement_point(double* x, double* y) {
  // The eight strips: the street along y (k 0-3), the street along x (4-7).
  // Strips 1, 3, 5 and 7 start on the kerb cell 136, kept as laid out.
  struct Strip {
    double x0, x_span, y0, y_span;
  };
  static const Strip kStrips[8] = {
      {111, 8, 0, 109},   {136, 8, 0, 109},   {111, 8, 146, 109}, {136, 8, 146, 109},
      {0, 109, 111, 8},   {0, 109, 136, 8},   {146, 109, 111, 8}, {146, 109, 136, 8},
  };
  // Bits 8 to 10 pick the strip: a draw of 1300 gives 5, and with a and b near half scale the
  // point is about (54.5, 140).
  const int k = (rand_next() >> 8) & 7;
  const int a = rand_next();
  const int b = rand_next();
  *x = kStrips[k].x0 + kStrips[k].x_span * town_unit(a);
  *y = kStrips[k].y0 + kStrips[k].y_span * town_unit(b);
}

// Marks the new slot but does not free one the car held before.
void place_car(TownWorld* w, int index) {
  Car& car = w->cars[index];
  car.state = 0;
  car.speed = 0.0;
  // The 0.1 keeps the acceleration above zero even when the draw is 0.
  car.accel = town_unit(rand_next()) * 5.0 + 0.1;
  car.variant = rand_next() & 3;
  const int lane = car_lane(index);
  const LaneLine& line = kLaneLines[lane];
  int slot;
  double p;
  // Ends only if the lane has a free slot outside the zone; at start-up six cars share 26 such
  // slots. In lane 0, p = 20.25 takes slot 20 and puts the car at (16.5, 20.25).
  do {
    p = town_unit(rand_next()) * 32.0;
    slot = static_cast<int>(p) & (kLaneSlots - 1);
  } while ((slot >= kZoneFirst && slot <= kZoneLast) || w->lanes[lane][slot].occupant != kFree);
  car.x = line.along_y ? line.fixed : p;
  car.y = line.along_y ? p : line.fixed;
  car.heading = line.heading;
  w->lanes[lane][slot].occupant = static_cast<uint8_t>(index);
}

void town_world_init(TownWorld* w) {
  rand_seed(kTownSeed);
  static uint8_t kinds[kMapCells];
  town_map_kinds(kinds);
  for (int i = 0; i < kMapCells; ++i) w->walk_map[i] = {kinds[i], kFree};
  for (auto& lane : w->lanes)
    for (int s = 0; s < kLaneSlots; ++s)
      lane[s] = {static_cast<uint8_t>(s >= kZoneFirst && s <= kZoneLast ? 128 : 0), kFree};

  rand_seed(kTownSeed);  // again: nothing was drawn in between
  w->light_a = kGreen;
  w->light_b = kRed;
  w->light_timer = 0.0;
  w->light_phase = 0;

  // The cells must already be free here, since the occupant test is what keeps two walkers off one
  // cell.
  for (int i = 0; i < kWalkerCount; ++i) {
    Walker& walker = w->walkers[i];
    walker.variant = rand_next() & 3;
    walker.anim = town_unit(rand_next()) * 4.0;
    double x, y;
    do random_pavement_point(&x, &y);
    while (w->walk_map[map_cell(x, y)].occupant != kFree);
    walker.x = x;
    walker.y = y;
    walker.speed = 0.0;
    WalkCell& cell = w->walk_map[map_cell(x, y)];
    cell.occupant = static_cast<uint8_t>(i);
    walker.heading = start_heading(cell.kind);
    walker.door_state = 0;
    walker.crossing_state = 0;
  }

  for (int i = 0; i < kCarCount; ++i) place_car(w, i);

  double angle = 0.0;
  for (int k = 0; k < 256; ++k) {
    w->sin_table[k] = fm_sin(angle);
    w->cos_table[k] = fm_cos(angle);
    angle += kHeadingStep;
  }
}
