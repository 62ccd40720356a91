// The town's frame step without GL: which camera each order and row uses,
// how each camera moves, which wrap copies it needs, and how the handlers
// bend time.
#include "scenes/town/town.h"
#include "scenes/town/town_traffic.h"

#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(TownShot, ByOrderAndRowForATownFirstShownInOrder5) {
  const struct {
    int order, row;
    TownShot shot;
  } cases[] = {
      {5, 48, kShotPreset},  {6, 0, kShotPreset},   {6, 46, kShotPreset},  {6, 47, kShotStreet},
      {6, 63, kShotStreet},  {7, 0, kShotPreset},   {8, 10, kShotPreset},  {9, 0, kShotPreset},
      {10, 47, kShotPreset}, {11, 0, kShotOrbit},   {12, 63, kShotOrbit},  {13, 0, kShotPreset},  // 13 - 5 = 8
      {14, 0, kShotFollow},  {17, 4, kShotFollow},  {19, 63, kShotFollow}, {20, 0, kShotOrbit},
      {21, 0, kShotFollow},  {22, 48, kShotFollow}, {24, 47, kShotFollow}, {24, 48, kShotOrbit},
      {25, 0, kShotOrbit},   {29, 63, kShotOrbit},
  };
  for (const auto& c : cases) EXPECT_EQ(town_shot(c.order, c.row, 5), c.shot) << c.order << ":" << c.row;
  // Before order 6 it is always a preset shot; from 7 on the first order counts.
  EXPECT_EQ(town_shot(3, 0, 3), kShotPreset);
  EXPECT_EQ(town_shot(9, 0, 0), kShotFollow);
  EXPECT_EQ(town_shot(9, 0, 1), kShotPreset);
}

void expect_camera(const TownCamera& c, const TownCamera& want, const char* what) {
  EXPECT_NEAR(c.cam_x, want.cam_x, 1e-9) << what;
  EXPECT_NEAR(c.cam_y, want.cam_y, 1e-9) << what;
  EXPECT_NEAR(c.cam_z, want.cam_z, 1e-9) << what;
  EXPECT_NEAR(c.pitch, want.pitch, 1e-9) << what;
  EXPECT_NEAR(c.yaw, want.yaw, 1e-9) << what;
}

TEST(PresetCamera, CyclesFromPreset3AndFliesFromTheFirstCall) {
  TownFrameState s;
  const struct {
    const char* what;
    int order;
    double dt;
    int preset;
    TownCamera camera;
  } frames[] = {
      {"first call: preset 3, already moved", 5, 0.5, 3, {224.0, -1.0, 128.0, -5.0, 101.25}},  // 0 - 32 wraps
      {"same order flies on", 5, 0.25, 3, {208.0, -1.0, 128.0, -5.0, 106.875}},
      {"new order: preset 0", 6, 0.5, 0, {128.0, -70.0, 224.0, 70.0, 0.0}},
      {"preset 1 turns", 7, 1.0, 1, {64.0, -10.0, 128.0, 22.5, 112.5}},
      {"preset 2", 8, 0.5, 2, {128.0, -70.0, 32.0, 70.0, 90.0}},
      {"flying past 256 wraps once", 8, 3.75, 2, {128.0, -70.0, 16.0, 70.0, 90.0}},  // 32 + 240
      {"and round to preset 3", 9, 0.0, 3, {0.0, -1.0, 128.0, -5.0, 90.0}},
  };
  for (const auto& f : frames) {
    preset_camera(&s, f.dt, f.order);
    EXPECT_EQ(s.preset, f.preset) << f.what;
    expect_camera(s.camera, f.camera, f.what);
  }
  // The turning shots wrap their yaw once past a turn.
  for (int i = 0; i < 12; ++i) preset_camera(&s, 1.0, 9);
  EXPECT_NEAR(s.camera.yaw, 90.0 + 12 * 22.5 - 360, 1e-9);
}

TEST(OrbitCamera, CirclesTheCrossingLookingAtIt) {
  TownFrameState s;
  orbit_camera(&s, 1.0);
  const double a = 11.125 * 0.01745328888888889;
  expect_camera(s.camera, {std::cos(a) * 17 + 128, -10.0, std::sin(a) * 17 + 128, 22.5, 101.125}, "one second");
  s.orbit_angle = 300;
  orbit_camera(&s, 0);
  EXPECT_NEAR(s.camera.yaw, 30.0, 1e-12);  // 300 + 90 less a turn
  s.orbit_angle = 355;
  orbit_camera(&s, 1.0);
  EXPECT_NEAR(s.orbit_angle, 6.125, 1e-12);
  // The eye looks at the centre: along (sin yaw, -cos yaw) from the eye's
  // map point (256 - cam_x, 256 - cam_z) towards map (128, 128).
  const double ex = 256 - s.camera.cam_x, ez = 256 - s.camera.cam_z;
  const double yaw = s.camera.yaw * 3.14159265358979 / 180;
  const double to_x = 128 - ex, to_z = 128 - ez;
  EXPECT_NEAR((std::sin(yaw) * to_x - std::cos(yaw) * to_z) / std::hypot(to_x, to_z), 1.0, 1e-5);
}

TEST(FollowCamera, AFreshWalkerAndTheOtherModeEveryOrder) {
  auto world = std::make_unique<TownWorld>();
  town_world_init(world.get());
  TownFrameState s;
  s.first_order = 5;
  rand_seed(31);
  const int first_pick = rand_next() % kWalkerCount, second_pick = rand_next() % kWalkerCount;
  rand_seed(31);

  town_frame_begin(&s, 14);
  town_camera_step(&s, world.get(), 14, 0, 0.02);
  EXPECT_EQ(s.follow_walker, first_pick);
  EXPECT_EQ(s.follow_mode, 1);  // the first follow shot is from in front
  EXPECT_EQ(s.new_order, 0);
  const Walker& w = world->walkers[first_pick];
  const uint8_t h = w.heading;
  double yaw = h * 1.40625 + 270;
  while (yaw >= 360) yaw -= 360;
  expect_camera(s.camera,
                {256 - (world->cos_table[h] * 5 + w.x), -0.125, 256 - (world->sin_table[h] * 5 + w.y), -20.0, yaw},
                "in front");

  // The same order keeps its walker and draws nothing.
  town_frame_begin(&s, 14);
  town_camera_step(&s, world.get(), 14, 1, 0.02);
  EXPECT_EQ(s.follow_walker, first_pick);

  // An orbit order in between raises the flag but leaves it standing.
  town_frame_begin(&s, 20);
  town_camera_step(&s, world.get(), 20, 0, 0.02);
  EXPECT_EQ(s.new_order, 1);
  EXPECT_EQ(s.follow_walker, first_pick);

  town_frame_begin(&s, 21);
  town_camera_step(&s, world.get(), 21, 0, 0.02);
  EXPECT_EQ(s.follow_walker, second_pick);
  EXPECT_EQ(s.follow_mode, 0);
  const Walker& v = world->walkers[second_pick];
  const uint8_t g = v.heading;
  yaw = g * 1.40625 + 90;
  while (yaw >= 360) yaw -= 360;
  expect_camera(s.camera,
                {256 - (v.x - world->cos_table[g] * 4), -4.0, 256 - (v.y - world->sin_table[g] * 4), 25.0, yaw},
                "behind");
}

// The colour town at 19:00, captured at 10 frames a second: the followed
// walker and, 3.7 cells ahead of it on the same pavement, another walking
// the same way, so that the eye of the shot from in front stood 1.3 cells
// before that walker's chest and its torso filled the picture for 3.5 s.
// The two walk on as the show steps them (the colour town's bursts
// included); everyone else is out of the way.
TEST(FollowCamera, NoWalkerBeforeTheLowEyeWhileOneWalksAhead) {
  auto world = std::make_unique<TownWorld>();
  town_world_init(world.get());
  rand_seed(19);
  const int followed = rand_next() % kWalkerCount;
  const int ahead = (followed + 1) % kWalkerCount;
  rand_seed(19);
  for (WalkCell& cell : world->walk_map) cell.occupant = kFree;
  for (int i = 0; i < kWalkerCount; ++i) {  // on the pavements of the street along y, far off
    Walker& w = world->walkers[i];
    w.x = 112.5 + i % 6;
    w.y = 10.5 + 2 * (i / 6);
    w.heading = 64;
    if (i == followed) w.x = 250.35, w.y = 137.04, w.heading = 0;
    if (i == ahead) w.x = 254.05, w.y = 137.04, w.heading = 0;
    world->walk_map[map_cell(w.x, w.y)].occupant = static_cast<uint8_t>(i);
  }

  TownFrameState s;
  s.first_order = 4;
  s.follow_mode = 0;  // order 19 is a shot from in front
  TownBurst burst;
  constexpr double kRowSeconds = 6 * 787 / 44100.0, kFrame = 0.1;
  int low_frames = 0, frames = 0;
  for (int k = 0; k * kFrame < 36 * kRowSeconds; ++k, ++frames) {
    const int row = static_cast<int>(k * kFrame / kRowSeconds);
    const double dt = town_colour_dt(&burst, 19, row, kFrame);
    town_frame_begin(&s, 19);
    town_walker_step(world.get(), followed, dt);
    town_walker_step(world.get(), ahead, dt);
    town_camera_step(&s, world.get(), 19, row, dt);
    town_burst_decay(&burst, kFrame);
    ASSERT_EQ(s.follow_walker, followed);

    // Below head height, no other walker within two cells of the eye.
    const double ex = 256 - s.camera.cam_x, ey = 256 - s.camera.cam_z;
    if (-5 * s.camera.cam_y >= 10) continue;
    ++low_frames;
    const Walker& w = world->walkers[ahead];
    const double dx = std::remainder(w.x - ex, 256.0), dy = std::remainder(w.y - ey, 256.0);
    EXPECT_GE(std::hypot(dx, dy), 2.0) << "19:" << row << ", the eye at " << ex << ", " << ey;
  }
  // Both walkers are still on their pavement, one ahead of the other.
  EXPECT_EQ(world->walkers[followed].heading, 0);
  EXPECT_EQ(world->walkers[ahead].heading, 0);
  EXPECT_LT(low_frames, frames);

  // Once the way is clear the shot from in front comes back.
  world->walkers[ahead].y += 40;
  town_camera_step(&s, world.get(), 19, 36, 0.1);
  EXPECT_EQ(s.camera.pitch, -20.0);
  EXPECT_EQ(s.camera.cam_y, -0.125);
}

TEST(WrapCopies, EdgesTheEyeCanSee) {
  using Shifts = std::vector<std::pair<double, double>>;
  const struct {
    double cam_x, cam_z, yaw;
    Shifts extra;
  } cases[] = {
      // near the crossing: the two edges ahead, by quadrant
      {128, 128, 45, {{256, 0}, {0, -256}}},
      {128, 128, 0, {{256, 0}, {0, -256}}},
      {128, 128, 90, {{256, 0}, {0, -256}}},
      {128, 128, 90.5, {{256, 0}, {0, 256}}},
      {100, 156, 180, {{256, 0}, {0, 256}}},
      {140, 134.5, 265, {{-256, 0}, {0, 256}}},  // the fixed street camera
      {128, 128, 270.5, {{-256, 0}, {0, -256}}},
      // cam_x in a band: one copy along x
      {170, 10, 100, {{256, 0}}},
      {60, 240, 181, {{-256, 0}}},
      {100, 20, 180, {{256, 0}}},
      // cam_z in a band
      {128, 160, 91, {{0, 256}}},
      {10, 80, 270, {{0, 256}}},
      {10, 80, 10, {{0, -256}}},
      // far along x
      {224, 128, 101, {{-256, 0}, {256, 0}}},
      {224, 128, 200, {{-256, 0}}},
      {0, 128, 90, {{256, 0}}},
      {0, 128, 200, {{256, 0}, {-256, 0}}},
      // far along z with the eye over the street along y
      {128, 224, 0, {{0, -256}}},
      {128, 224, 180, {{0, -256}, {0, 256}}},
      {128, 0, 0, {{0, 256}, {0, -256}}},
      {128, 0, 180, {{0, 256}}},
  };
  for (const auto& c : cases) {
    const TownCopies copies = town_copies({c.cam_x, -1, c.cam_z, 0, c.yaw});
    ASSERT_EQ(copies.count, 1 + static_cast<int>(c.extra.size())) << c.cam_x << ", " << c.cam_z << " yaw " << c.yaw;
    EXPECT_EQ(copies.shift[0][0], 0);
    EXPECT_EQ(copies.shift[0][1], 0);
    for (size_t i = 0; i < c.extra.size(); ++i) {
      EXPECT_EQ(copies.shift[1 + i][0], c.extra[i].first) << c.cam_x << ", " << c.cam_z << " yaw " << c.yaw;
      EXPECT_EQ(copies.shift[1 + i][1], c.extra[i].second) << c.cam_x << ", " << c.cam_z << " yaw " << c.yaw;
    }
  }
}

TEST(TownTime, GreyTownRunsThreeTimesAsFastInOrders11And12) {
  const struct {
    int order;
    double scale;
  } cases[] = {{5, 1}, {10, 1}, {11, 3}, {12, 3}, {13, 1}};
  for (const auto& c : cases) EXPECT_EQ(town_grey_dt(c.order, 0.02), 0.02 * c.scale) << c.order;
}

TEST(TownTime, ColourTownBurstsOnQuarterRowsOfOrders17To20) {
  TownBurst b;
  const struct {
    const char* what;
    int order, row;
    double dt, step, burst_after;
  } frames[] = {
      {"quarter row: seven times", 17, 4, 0.05, 0.35, 5.5},
      {"same row: falling", 17, 4, 0.05, 0.275, 4.0},  // 0.1 s after the jolt
      {"row 5 is no quarter row", 17, 5, 0.05, 0.2, 2.5},
      {"back to normal in 0.2 s", 17, 5, 0.05, 0.125, 1.0},
      {"and no lower", 17, 6, 0.05, 0.05, 1.0},
      {"armed in order 12, where it runs 3 times", 12, 8, 0.05, 0.15, 5.5},
      {"order 21 ignores it", 21, 12, 0.05, 0.05, 5.5},
      {"order 20 uses it", 20, 13, 0.05, 0.275, 4.0},
      {"row 62 is no quarter row", 18, 62, 0.0, 0.0, 4.0},
      {"row 60 is", 18, 60, 0.01, 0.07, 6.7},
  };
  for (const auto& f : frames) {
    EXPECT_NEAR(town_colour_dt(&b, f.order, f.row, f.dt), f.step, 1e-12) << f.what;
    town_burst_decay(&b, f.dt);
    EXPECT_NEAR(b.burst, f.burst_after, 1e-12) << f.what;
  }
}

// The show's frame step on the show's town.
class TownStep : public ::testing::Test {
 protected:
  void SetUp() override {
    town_reset();
  }
  static const TownCamera& camera() { return town_frame_state()->camera; }
};

TEST_F(TownStep, SimulatesThenMovesTheCamera) {
  const TownCopies copies = town_step_update(5, 48, 0.5);
  EXPECT_EQ(town_world()->light_timer, 0.5);
  EXPECT_EQ(town_frame_state()->first_order, 5);
  EXPECT_EQ(town_frame_state()->preset, 3);
  EXPECT_EQ(camera().cam_x, 224.0);  // moved by its velocity in the first call
  // cam_x 224 > 200: the copy behind, and the one ahead since yaw <= 180
  ASSERT_EQ(copies.count, 3);
  EXPECT_EQ(copies.shift[1][0], -256);
  EXPECT_EQ(copies.shift[2][0], 256);
}

TEST_F(TownStep, Order6WatchesTheDoorSceneFromRow47) {
  const struct {
    int order, row;
    int preset;
    bool street;
  } frames[] = {
      {5, 48, 3, false}, {6, 0, 0, false}, {6, 46, 0, false}, {6, 47, 0, true}, {6, 60, 0, true}, {7, 0, 1, false},
  };
  for (const auto& f : frames) {
    const TownCopies copies = town_step_update(f.order, f.row, 0.1);
    EXPECT_EQ(town_frame_state()->preset, f.preset) << f.order << ":" << f.row;
    const bool street = camera().cam_x == 140.0 && camera().cam_z == 134.5 && camera().yaw == 265.0 &&
                        camera().cam_y == -1.0 && camera().pitch == 0.0;
    EXPECT_EQ(street, f.street) << f.order << ":" << f.row;
    if (f.street) {
      EXPECT_EQ(copies.count, 3);  // so the door scene moves three times a frame
    }
  }
}

TEST_F(TownStep, Order13IsStillAPresetShotOrder14Follows) {
  town_step_update(5, 48, 0.1);
  town_step_update(13, 0, 0.1);
  const int preset = town_frame_state()->preset;
  EXPECT_EQ(town_frame_state()->new_order, 1);
  town_step_update(14, 0, 0.1);
  EXPECT_EQ(town_frame_state()->preset, preset);
  EXPECT_EQ(town_frame_state()->new_order, 0);
  EXPECT_EQ(camera().pitch, -20.0);  // in front of its walker
}

}  // namespace
