// The town's world without GL: the walk map's layout, the pavement points,
// and what the start-up leaves in the map, the lanes, the walkers and cars.
#include "scenes/town/town_world.h"

#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace {

// Kinds alone, with no world, walkers or cars around them. A cell left unwritten keeps the fill
// value, which OnlyKnownKinds then reports by its index.
std::vector<uint8_t> map_kinds() {
  std::vector<uint8_t> kinds(kMapCells, 7);  // 7 is no kind: every cell must be written
  town_map_kinds(kinds.data());
  return kinds;
}

// Rows are stored one after another, so (22, 109) is element 109 * 256 + 22 = 27926. There is no
// bounds check: x and y must both lie in 0 to 255.
uint8_t kind_at(const std::vector<uint8_t>& kinds, int x, int y) { return kinds[y * kMapSize + x]; }

// The generator needs no seeding first, since town_world_init does that itself; each call
// therefore gives the same town.
std::unique_ptr<TownWorld> started_world() {
  auto w = std::make_unique<TownWorld>();
  town_world_init(w.get());
  return w;
}

// Most samples sit in pairs on either side of a boundary, so a strip that is one cell too wide or
// shifted by one fails: in row 0, x = 110 is wall, 111 and 118 are pavement and 119 is wall again.
TEST(WalkMap, CellsOfEachRowPattern) {
  const std::vector<uint8_t> k = map_kinds();
  const struct {
    int x, y;
    uint8_t kind;
  } cases[] = {
      // the street along y between buildings, away from doors
      {0, 0, kWall}, {110, 0, kWall}, {111, 0, kWalkY}, {118, 0, kWalkY}, {119, 0, kWall},
      {120, 0, kRoadY}, {135, 0, kRoadY}, {136, 0, kWall}, {137, 0, kWalkY}, {144, 0, kWalkY}, {145, 0, kWall},
      // ... and at a door row
      {108, 22, kWall}, {109, 22, kDoor}, {110, 22, kDoorway}, {111, 22, kDoorway}, {112, 22, kDoorFrontA},
      {118, 22, kDoorFrontA}, {119, 22, kWall}, {128, 22, kRoadY}, {137, 22, kDoorFrontB}, {143, 22, kDoorFrontB},
      {144, 22, kDoorway}, {145, 22, kDoorway}, {146, 22, kDoor}, {147, 22, kWall},
      {109, 20, kWall}, {109, 21, kDoor}, {109, 23, kDoor}, {109, 24, kWall}, {146, 234, kDoor}, {146, 235, kWall},
      // building lines and kerb lines of the street along x
      {22, 109, kDoor}, {24, 109, kWall}, {111, 109, kWalkY}, {120, 109, kRoadY},
      {22, 110, kDoorway}, {0, 110, kWall}, {120, 110, kRoad}, {137, 110, kWalkY},
      // its pavements
      {22, 111, kDoorway}, {0, 111, kWalkX}, {110, 111, kWalkX}, {111, 111, kCorner}, {118, 111, kCorner},
      {119, 111, kWalkX}, {120, 111, kRoad}, {136, 111, kWalkX}, {144, 111, kCorner}, {145, 111, kWalkX},
      {22, 115, kDoorFrontC}, {0, 115, kWalkX}, {255, 115, kWalkX},
      {22, 118, kDoorFrontC}, {117, 118, kCorner}, {118, 118, kWall}, {119, 118, kWall}, {137, 118, kWall},
      {138, 118, kCorner},
      // kerbs and road
      {0, 119, kWall}, {111, 119, kWalkY}, {118, 119, kWall}, {128, 119, kRoad}, {138, 119, kWalkY},
      {0, 128, kRoad}, {255, 128, kRoad}, {128, 128, kRoad},
      {0, 136, kWall}, {117, 136, kWalkY},
      {22, 137, kDoorFrontD}, {118, 137, kWall}, {138, 137, kCorner},
      {22, 140, kDoorFrontD}, {119, 140, kWalkX}, {137, 140, kCorner},
      {233, 144, kDoorway}, {233, 145, kDoorway}, {233, 146, kDoor}, {233, 147, kWall},
  };
  for (const auto& c : cases) EXPECT_EQ(kind_at(k, c.x, c.y), c.kind) << "(" << c.x << ", " << c.y << ")";
}

// Exchanges a and b and passes other kinds through. Mirroring needs this because a door front's
// kind also says which side of the street it is on.
uint8_t swapped(uint8_t kind, uint8_t a, uint8_t b) { return kind == a ? b : kind == b ? a : kind; }

TEST(WalkMap, MirrorSymmetricOnceTheDoorFrontsAreExchanged) {
  const std::vector<uint8_t> k = map_kinds();
  // Mismatches are counted and checked once at the end, so a shifted map gives two numbers and not
  // a message for each of its cells.
  int rows_off = 0, columns_off = 0;
  for (int y = 0; y < kMapSize; ++y)
    for (int x = 0; x < kMapSize; ++x) {
      // Row y is held against row 255 - y. For example (22, 115) is kDoorFrontC and its partner
      // (22, 140) is kDoorFrontD, equal only after the swap.
      rows_off += kind_at(k, x, y) != swapped(kind_at(k, x, 255 - y), kDoorFrontC, kDoorFrontD);
      // The same across columns: (112, 22) is kDoorFrontA and (143, 22) is kDoorFrontB.
      columns_off += kind_at(k, x, y) != swapped(kind_at(k, 255 - x, y), kDoorFrontA, kDoorFrontB);
    }
  EXPECT_EQ(rows_off, 0);
  EXPECT_EQ(columns_off, 0);
}

TEST(WalkMap, NinetySixDoorsEachWithADoorwayAndFrontTowardsTheStreet) {
  const std::vector<uint8_t> k = map_kinds();
  int doors = 0;
  for (int y = 0; y < kMapSize; ++y)
    for (int x = 0; x < kMapSize; ++x) {
      if (kind_at(k, x, y) != kDoor) continue;
      ++doors;
      // Two doorway cells, then a door front, stepping towards the street.
      const int dx = x == 109 ? 1 : x == 146 ? -1 : 0;
      const int dy = y == 109 ? 1 : y == 146 ? -1 : 0;
      // Exactly one of dx and dy must be non-zero, so a door has to lie on one building line and
      // not where two meet. It is an ASSERT because the steps below make no sense without a single
      // direction.
      ASSERT_NE(dx == 0, dy == 0) << x << ", " << y;
      const uint8_t front = x == 109 ? kDoorFrontA : x == 146 ? kDoorFrontB : y == 109 ? kDoorFrontC : kDoorFrontD;
      EXPECT_EQ(kind_at(k, x + dx, y + dy), kDoorway) << x << ", " << y;
      EXPECT_EQ(kind_at(k, x + 2 * dx, y + 2 * dy), kDoorway) << x << ", " << y;
      // From the door at (146, 22), dx is -1: 145 and 144 are doorway and 143 is kDoorFrontB.
      EXPECT_EQ(kind_at(k, x + 3 * dx, y + 3 * dy), front) << x << ", " << y;
    }
  // This counts cells, not openings: the door around y = 22 covers rows 21 to 23 and counts as
  // three.
  EXPECT_EQ(doors, 96);  // 24 along each side of both streets
}

TEST(WalkMap, OnlyKnownKinds) {
  // The two hurry kinds are left out on purpose: they belong to a changing light, and the bare map
  // must not contain them.
  const std::set<uint8_t> known = {kWall, kRoad, kRoadY, kWalkY, kWalkX, kCorner, kDoorFrontA, kDoorFrontB,
                                   kDoorFrontC, kDoorFrontD, kDoorway, kDoor};
  const std::vector<uint8_t> k = map_kinds();
  for (int i = 0; i < kMapCells; ++i) ASSERT_TRUE(known.count(k[i])) << "cell " << i << " kind " << int(k[i]);
}

// Which strip a pavement point lies on, or -1.
int strip_of(double x, double y) {
  // The order matches the strip number taken from the first draw, so the result can be compared
  // with it directly. Both ends are included because the largest draw, 32767, scales to about 1
  // and lands on the far edge, such as 111 + 8 = 119. The strips do not overlap, so the first
  // match is the only one.
  const struct {
    double x0, x1, y0, y1;
  } strips[8] = {{111, 119, 0, 109},   {136, 144, 0, 109},   {111, 119, 146, 255}, {136, 144, 146, 255},
                 {0, 109, 111, 119},   {0, 109, 136, 144},   {146, 255, 111, 119}, {146, 255, 136, 144}};
  for (int k = 0; k < 8; ++k)
    if (x >= strips[k].x0 && x <= strips[k].x1 && y >= strips[k].y0 && y <= strips[k].y1) return k;
  return -1;
}

TEST(PavementPoint, OnTheEightStripsDrawingStripThenXThenY) {
  rand_seed(99);
  std::set<int> strips;
  for (int i = 0; i < 2000; ++i) {
    double x, y;
    random_pavement_point(&x, &y);
    const int k = strip_of(x, y);
    ASSERT_GE(k, 0) << x << ", " << y;
    strips.insert(k);
  }
  EXPECT_EQ(strips.size(), 8u);

  // Three draws, the first picking the strip by bits 8-10.
  rand_seed(5);
  // Declarators are evaluated from left to right, so these are four successive draws. Reseeding
  // replays them, and getting the fourth one next shows that the point used up exactly three.
  const int r = rand_next(), a = rand_next(), b = rand_next(), after = rand_next();
  rand_seed(5);
  double x, y;
  random_pavement_point(&x, &y);
  EXPECT_EQ(rand_next(), after);
  // For example r = 1280 gives 1280 >> 8 = 5, the strip with x from 0 to 109 and y from 136 to
  // 144.
  const int k = (r >> 8) & 7;
  // Strips 0 to 3 are long in y, the others in x. In each group the last two begin at 146, which
  // is subtracted below to leave 109 times the scaled draw.
  const bool along_y = k < 4;
  EXPECT_EQ(strip_of(x, y), k);
  // x from the second draw, y from the third: the long side of the strip follows them.
  EXPECT_DOUBLE_EQ(along_y ? y - (k >= 2 ? 146 : 0) : x - (k >= 6 ? 146 : 0), 109 * town_unit(along_y ? b : a));
}

TEST(TownStart, WalkersStandOnDistinctCellsThatNameThem) {
  const auto w = started_world();
  std::set<int> cells;
  for (int i = 0; i < kWalkerCount; ++i) {
    const Walker& walker = w->walkers[i];
    const int cell = map_cell(walker.x, walker.y);
    // insert reports false when an earlier walker already holds this cell.
    EXPECT_TRUE(cells.insert(cell).second) << "walker " << i;
    EXPECT_EQ(w->walk_map[cell].occupant, i);
    EXPECT_GE(strip_of(walker.x, walker.y), 0) << "walker " << i;
    EXPECT_TRUE(walker.variant >= 0 && walker.variant <= 3);
    EXPECT_TRUE(walker.anim >= 0 && walker.anim < 4);
    EXPECT_EQ(walker.door_state, 0);
    EXPECT_EQ(walker.crossing_state, 0);
    // Along x on the street along x's pavements and door fronts, else along y.
    const uint8_t kind = w->walk_map[cell].kind;
    if (kind == kWalkX || kind == kDoorFrontC || kind == kDoorFrontD)
      EXPECT_TRUE(walker.heading == 0 || walker.heading == 128) << "walker " << i;
    else
      EXPECT_TRUE(walker.heading == 64 || walker.heading == 192) << "walker " << i;
  }
  int taken = 0;
  // Together with the distinct cells above, an equal count shows that no cell is marked without a
  // walker standing on it.
  for (const WalkCell& c : w->walk_map) taken += c.occupant != kFree;
  EXPECT_EQ(taken, kWalkerCount);
}

TEST(TownStart, SixCarsPerLaneOutsideTheZone) {
  const auto w = started_world();
  // Indexed by lane, which is the car number & 3. Headings are in 256ths of a turn, so 64 is +y,
  // 128 is -x and 192 is -y.
  const struct {
    double fixed;
    uint8_t heading;
    bool along_y;
  } lanes[4] = {{16.5, 64, true}, {15.5, 192, true}, {16.5, 128, false}, {15.5, 0, false}};
  int per_lane[4] = {0, 0, 0, 0};
  for (int lane = 0; lane < kLaneCount; ++lane)
    for (int s = 0; s < kLaneSlots; ++s) {
      const LaneSlot& slot = w->lanes[lane][s];
      // Code 128 lets lanes 2 and 3 into the zone and holds lanes 0 and 1, in line with the lights
      // at the start.
      EXPECT_EQ(slot.signal, s >= 13 && s <= 18 ? 128 : 0) << lane << "/" << s;
      if (slot.occupant == kFree) continue;
      ++per_lane[lane];
      EXPECT_TRUE(s < 13 || s > 18) << lane << "/" << s;
      // Checked with ASSERT because the occupant is used as an index into cars below.
      ASSERT_LT(slot.occupant, kCarCount);
      EXPECT_EQ(slot.occupant & 3, lane);
      const Car& car = w->cars[slot.occupant];
      EXPECT_EQ(lane_slot(lane, car.x, car.y), s);
    }
  for (int lane = 0; lane < kLaneCount; ++lane) EXPECT_EQ(per_lane[lane], 6) << "lane " << lane;
  for (int i = 0; i < kCarCount; ++i) {
    const Car& car = w->cars[i];
    const auto& lane = lanes[i & 3];
    EXPECT_EQ(car.heading, lane.heading) << "car " << i;
    EXPECT_EQ(lane.along_y ? car.x : car.y, lane.fixed) << "car " << i;
    EXPECT_EQ(car.state, 0);
    EXPECT_EQ(car.speed, 0.0);
    // The acceleration is a scaled draw times 5 plus 0.1, so it is never zero and a car can always
    // get moving.
    EXPECT_TRUE(car.accel >= 0.1 && car.accel <= 5.1) << "car " << i;
    EXPECT_TRUE(car.variant >= 0 && car.variant <= 3);
  }
}

TEST(TownStart, LightsCrossingsAndTables) {
  const auto w = started_world();
  EXPECT_EQ(w->light_a, kGreen);
  EXPECT_EQ(w->light_b, kRed);
  EXPECT_EQ(w->light_timer, 0.0);
  EXPECT_EQ(w->light_phase, 0);
  // Both sets of crossings are road until the lights first change.
  for (int y = 111; y <= 117; ++y)
    for (int x = 120; x <= 135; ++x) EXPECT_EQ(w->walk_map[y * kMapSize + x].kind, kRoad);
  for (int y = 120; y <= 135; ++y)
    for (int x = 138; x <= 144; ++x) EXPECT_EQ(w->walk_map[y * kMapSize + x].kind, kRoad);
  // The table step is 3.1415926 / 128, a little short of a 256th of a turn.
  EXPECT_EQ(w->sin_table[0], 0.0);
  EXPECT_EQ(w->cos_table[0], 1.0);
  // Entry 64 is the cosine of 1.5707963, about 2.7e-8 short of a quarter turn, and near zero the
  // cosine equals that shortfall.
  EXPECT_NEAR(w->cos_table[64], 2.7e-8, 0.1e-8);
  // The sine misses 1 by only about 3.6e-16, which a double can still hold; a table in single
  // precision would round to 1 and fail here.
  EXPECT_GT(1.0 - w->sin_table[64], 0.0);
  EXPECT_LT(1.0 - w->sin_table[64], 1e-12);
  EXPECT_NEAR(w->cos_table[128], -1.0, 1e-12);
  EXPECT_LT(w->sin_table[192], -0.999999);
}

TEST(TownStart, SameSequenceSameTown) {
  const auto a = started_world();
  rand_seed(42);  // whatever came before: the start-up seeds for itself
  const auto b = started_world();
  // Raw bytes are compared, so even a difference in the last bit of a position counts.
  EXPECT_EQ(std::memcmp(a->walkers, b->walkers, sizeof a->walkers), 0);
  EXPECT_EQ(std::memcmp(a->cars, b->cars, sizeof a->cars), 0);
  EXPECT_EQ(std::memcmp(a->walk_map, b->walk_map, sizeof a->walk_map), 0);
  // and it leaves the sequence in the same place for whoever draws next
  const int next = rand_next();
  // Starts over in a world already in use. Occupants left from the first start would make walkers
  // draw again for taken cells and shift the sequence.
  town_world_init(b.get());
  EXPECT_EQ(rand_next(), next);
}

TEST(PlaceCar, TheOnlyFreeSlotOutsideTheZoneOfItsLane) {
  auto w = started_world();
  // 99 is no car's number but differs from kFree, so the slot counts as taken. The loop also wipes
  // the mark car 5 left at start-up.
  for (int s = 0; s < kLaneSlots; ++s) w->lanes[1][s].occupant = s == 20 ? kFree : 99;
  w->lanes[1][15].occupant = kFree;  // free, but in the zone
  place_car(w.get(), 5);             // car 5 drives in lane 1
  // With a single slot to choose, the result does not depend on where the random sequence stands.
  EXPECT_EQ(lane_slot(1, w->cars[5].x, w->cars[5].y), 20);
  EXPECT_EQ(w->lanes[1][20].occupant, 5);
  EXPECT_EQ(w->lanes[1][15].occupant, kFree);
  EXPECT_EQ(w->cars[5].x, 15.5);
  EXPECT_EQ(w->cars[5].heading, 192);
  EXPECT_EQ(w->cars[5].speed, 0.0);
}

}  // namespace
