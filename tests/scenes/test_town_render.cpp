// What the town draws, without GL: which models the records pick, when the
// door scene replaces the cars, and the door scene's timing row by row.
#include "scenes/town/town_render.h"

#include "runtime/random.h"
#include "scenes/town/town_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(TownRender, ModelsByTownAndRecord) {
  for (int v = 0; v < 4; ++v) {
    EXPECT_EQ(walker_model_kind(1, v), kGreyWalker) << v;
    EXPECT_EQ(walker_model_kind(0, v), v);
    EXPECT_EQ(car_model(1, v), kGreyCarPaint) << v;
    EXPECT_EQ(car_model(0, v), v);
  }
  const struct {
    double anim;
    int frame;
  } frames[] = {{0.0, 0}, {0.99, 0}, {1.0, 1}, {2.5, 2}, {3.7, 3}, {3.999, 3}};
  for (const auto& f : frames) EXPECT_EQ(walk_frame(f.anim), f.frame) << f.anim;
}

TEST(TownRender, TheDoorSceneReplacesTheCarsFromOrder6Row48ThroughOrder7) {
  const struct {
    int order, row, door;
  } cases[] = {{5, 63, 0}, {6, 0, 0}, {6, 47, 0}, {6, 48, 1}, {6, 63, 1}, {7, 0, 1}, {7, 63, 1}, {8, 0, 0}, {9, 50, 0}};
  for (const auto& c : cases) EXPECT_EQ(door_scene_time(c.order, c.row), c.door) << c.order << ":" << c.row;
}

// The scene as the show plays it: three calls a frame (the fixed street
// camera draws three copies), seven frames of 1/60 s a row.
struct Played {
  DoorScene state;
  DoorScenePose pose;
};

std::vector<Played> play(DoorScene* s, int first_row, int last_row) {
  std::vector<Played> rows;
  for (int row = first_row; row <= last_row; ++row) {
    DoorScenePose pose{};
    for (int frame = 0; frame < 7; ++frame)
      for (int copy = 0; copy < 3; ++copy) pose = door_scene_advance(s, row, 1.0 / 60);
    rows.push_back({*s, pose});
  }
  return rows;
}

TEST(DoorScene, OneRandomNumberPerCall) {
  DoorScene s;
  rand_seed(8);
  const int r = rand_next(), after = rand_next();
  rand_seed(8);
  door_scene_advance(&s, 50, 0.01);
  EXPECT_DOUBLE_EQ(s.tilt, 5.0 - r * 0.00003051850947599719 * 10.0);
  EXPECT_EQ(rand_next(), after);
}

TEST(DoorScene, PlaysRowByRowThroughOrders6And7) {
  DoorScene s;
  const std::vector<Played> order6 = play(&s, 48, 63);
  auto row = [&](int r) -> const Played& { return order6[r - 48]; };

  // Rows 48-52: the car rolls up and waits at the crossing.
  EXPECT_GT(row(48).state.scene_car_x, 96.0);
  EXPECT_LT(row(48).state.scene_car_x, 108.0);
  EXPECT_EQ(row(52).state.scene_car_x, 108.0);
  EXPECT_EQ(row(52).state.victim_y, 113.0);
  for (int r = 48; r <= 57; ++r) {
    EXPECT_FALSE(row(r).pose.door_open) << r;
    EXPECT_TRUE(row(r).pose.victim) << r;
    EXPECT_FALSE(row(r).pose.fallen) << r;
    EXPECT_TRUE(row(r).pose.driver) << r;
    EXPECT_EQ(row(r).pose.victim_frame, row(r).pose.frame) << r;  // walking
    EXPECT_EQ(row(r).state.door_phase, 0.0) << r;
  }
  // From row 53 the victim walks along y up against the car's side.
  EXPECT_GT(row(53).state.victim_y, 113.0);
  EXPECT_EQ(row(57).state.victim_y, 122.0);
  EXPECT_EQ(row(57).state.victim_x, 108.0);
  // Rows 58 and 59: the door swings open, the victim stands.
  for (int r = 58; r <= 59; ++r) {
    EXPECT_TRUE(row(r).pose.door_open) << r;
    EXPECT_EQ(row(r).pose.victim_frame, 1) << r;
  }
  EXPECT_GT(row(58).state.door_phase, 0.0);
  EXPECT_LT(row(58).pose.door_angle, 0.0);
  EXPECT_GT(row(58).pose.door_angle, -90.0);
  EXPECT_EQ(row(59).state.door_phase, 3.141592);  // fully open, and it stays so
  EXPECT_DOUBLE_EQ(row(59).pose.door_angle, std::cos(3.141592) * 45.0 - 45.0);
  // From row 59 the knocked-down victim lies there, sliding away; the driver
  // is out of the car for that row.
  EXPECT_FALSE(row(58).pose.fallen);
  EXPECT_TRUE(row(59).pose.fallen);
  EXPECT_FALSE(row(59).pose.driver);
  EXPECT_GT(row(59).state.fallen_x, 108.0);
  EXPECT_LT(row(59).state.fallen_y, 123.0);
  // Row 60: the door is shut, the car shakes, the standing victim is gone.
  EXPECT_FALSE(row(60).pose.door_open);
  EXPECT_TRUE(row(60).pose.shaking);
  EXPECT_FALSE(row(60).pose.victim);
  EXPECT_TRUE(row(60).pose.driver);
  EXPECT_EQ(row(60).state.scene_car_x, 108.0);
  EXPECT_TRUE(s.tilt >= -5.0 && s.tilt <= 5.0);
  // From row 61 the car drives on along x.
  EXPECT_FALSE(row(61).pose.shaking);
  EXPECT_GT(row(61).state.scene_car_x, 108.0);
  EXPECT_GT(row(63).state.scene_car_x, row(61).state.scene_car_x);
  EXPECT_GT(row(63).state.fallen_x, row(60).state.fallen_x);

  // Order 7 replays the rows with the state order 6 left: the car is back
  // at the crossing, the victim where it was, and the door opens at once.
  const std::vector<Played> order7 = play(&s, 0, 63);
  EXPECT_EQ(order7[0].state.scene_car_x, 108.0);
  EXPECT_EQ(order7[0].state.victim_y, 122.0);
  EXPECT_TRUE(order7[0].pose.victim);
  EXPECT_EQ(order7[58].pose.door_angle, row(59).pose.door_angle);
  EXPECT_TRUE(order7[58].pose.door_open);
}

TEST(DoorScene, TheWalkCycleTurnsTwiceASecond) {
  DoorScene s;
  const struct {
    double dt;
    int frame;
  } steps[] = {{0.25, 0}, {0.25, 1}, {0.5, 2}, {0.5, 3}, {0.5, 0}, {0.75, 1}};
  for (const auto& st : steps) EXPECT_EQ(door_scene_advance(&s, 10, st.dt).frame, st.frame) << s.scene_walk;
}

}  // namespace
