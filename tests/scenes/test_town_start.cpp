// The town's start-up pinned to the raw generator sequence: seed 12345678,
// then per walker its clothes, walk phase, pavement point (strip, x, y, again
// while the cell is taken) and heading, then per car its acceleration,
// paint and place along its lane. The sequence here is computed from its
// definition, not through the show's generator.
#include "scenes/town/town_world.h"

#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

struct Sequence {
  uint32_t s;
  int next() {
    s = s * 214013u + 2531011u;
    return static_cast<int>((s >> 16) & 32767);
  }
};

double unit(int r) { return r * 0.00003051850947599719; }

// The eight pavement strips: x and y from the second and third draws.
void pavement_point(Sequence* g, double* x, double* y) {
  const int k = (g->next() >> 8) & 7;
  const double a = unit(g->next()), b = unit(g->next());
  const double strip[8][4] = {  // x0, x span, y0, y span
      {111, 8, 0, 109},   {136, 8, 0, 109},   {111, 8, 146, 109}, {136, 8, 146, 109},
      {0, 109, 111, 8},   {0, 109, 136, 8},   {146, 109, 111, 8}, {146, 109, 136, 8},
  };
  *x = strip[k][0] + strip[k][1] * a;
  *y = strip[k][2] + strip[k][3] * b;
}

TEST(TownStart, WalkersAndCarsFollowTheRawSequenceFromTheSeed) {
  std::vector<uint8_t> kinds(kMapCells);
  town_map_kinds(kinds.data());

  Sequence g = {12345678};
  Walker walkers[kWalkerCount];
  std::set<int> taken;
  for (Walker& w : walkers) {
    w.variant = g.next() & 3;
    w.anim = unit(g.next()) * 4.0;
    int cell;
    do {
      pavement_point(&g, &w.x, &w.y);
      cell = static_cast<int>(w.y) * 256 + static_cast<int>(w.x);
    } while (taken.count(cell));
    taken.insert(cell);
    const uint8_t kind = kinds[cell];
    const int r = g.next();
    if (kind == kWalkX || kind == kDoorFrontC || kind == kDoorFrontD)
      w.heading = r & 1 ? 0 : 128;  // along the street along x
    else
      w.heading = r & 1 ? 64 : 192;
  }
  // Car 0 drives in lane 0 (+y, x = 16.5): acceleration, paint, then places
  // along the lane until one lies outside the crossing zone (slots 13-18).
  const double accel = unit(g.next()) * 5.0 + 0.1;
  const int variant = g.next() & 3;
  double y;
  do {
    y = unit(g.next()) * 32.0;
  } while ((static_cast<int>(y) & 31) >= 13 && (static_cast<int>(y) & 31) <= 18);

  rand_seed(777);  // town_world_init seeds the sequence itself
  auto world = std::make_unique<TownWorld>();
  town_world_init(world.get());

  const Walker& w0 = world->walkers[0];
  EXPECT_EQ(w0.variant, walkers[0].variant);
  EXPECT_EQ(w0.anim, walkers[0].anim);
  EXPECT_EQ(w0.x, walkers[0].x);
  EXPECT_EQ(w0.y, walkers[0].y);
  EXPECT_EQ(w0.heading, walkers[0].heading);
  const Car& c0 = world->cars[0];
  EXPECT_EQ(c0.accel, accel);
  EXPECT_EQ(c0.variant, variant);
  EXPECT_EQ(c0.y, y);
  EXPECT_EQ(c0.x, 16.5);
  EXPECT_EQ(c0.heading, 64);
  EXPECT_EQ(c0.speed, 0.0);
  EXPECT_EQ(c0.state, 0);

  // Every other walker too: the order of the draws holds all the way.
  for (int i = 1; i < kWalkerCount; ++i) {
    EXPECT_EQ(world->walkers[i].x, walkers[i].x) << "walker " << i;
    EXPECT_EQ(world->walkers[i].y, walkers[i].y) << "walker " << i;
    EXPECT_EQ(world->walkers[i].heading, walkers[i].heading) << "walker " << i;
  }
}

}  // namespace
