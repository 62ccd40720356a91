// The aeroplane scene without GL: the pictures, the cloud texture, the
// tables drawn at start-up, the jumpers, the clouds, the pulse and the camera.
#include "scenes/plane.h"

#include "data/plane_pictures.h"
#include "runtime/arena.h"
#include "runtime/random.h"
#include "textures/texture_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr double kUnit = 0.00003051850947599719;  // 1 / 32767

// ---- pictures -------------------------------------------------------------------

struct PictureCase {
  const char* name;
  const char* const* picture;
  int cols, rows;
  std::set<int> values;  // every cell value the picture holds
};

const PictureCase kPictures[] = {
    {"body", kPlaneBody, 43, 10, {255, 199, 186, 83}},
    {"sides", kPlaneSides, 43, 10, {255, 199, 83}},
    {"wing", kPlaneWing, 22, 33, {255, 199, 186}},
    {"canopy", kPlaneCanopy, 16, 3, {255, 127}},
    {"pilot chute", kPlaneChute, 4, 2, {128}},
};

std::vector<uint8_t> cells_of(const PictureCase& p) {
  std::vector<uint8_t> cells(p.cols * p.rows, 0);
  EXPECT_EQ(plane_picture_cells(p.picture, p.cols, p.rows, cells.data()), 1) << p.name;
  return cells;
}

TEST(PlanePictures, SizesAndCellValues) {
  for (const PictureCase& p : kPictures) {
    for (int r = 0; r < p.rows; ++r) EXPECT_EQ(std::strlen(p.picture[r]), static_cast<size_t>(p.cols)) << p.name << r;
    const std::vector<uint8_t> cells = cells_of(p);
    EXPECT_EQ(std::set<int>(cells.begin(), cells.end()), p.values) << p.name;
  }
}

TEST(PlanePictures, PaletteKeysTheGreyAndTheRedOnly) {
  ASSERT_EQ(kPlanePalette[0], 2);
  const uint8_t entries[2][4] = {{199, 224, 224, 224}, {186, 120, 8, 16}};
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(kPlanePalette[1 + e * 4 + k], entries[e][k]) << e << k;
  // The nose, canopy and chute keys are no palette keys: they show as their
  // own grey.
  for (int grey : {83, 127, 128})
    for (int e = 0; e < 2; ++e) EXPECT_NE(kPlanePalette[1 + e * 4], grey);
}

TEST(PlanePictures, SymbolsAndRejectedPictures) {
  const struct {
    char symbol;
    int value;
  } symbols[] = {{'.', 255}, {'#', 199}, {'r', 186}, {'n', 83}, {'k', 127}, {'p', 128}, {'x', -1}, {' ', -1}};
  for (const auto& s : symbols) EXPECT_EQ(plane_symbol_value(s.symbol), s.value) << s.symbol;

  uint8_t out[6];
  const char* good[] = {"#.r", "nkp"};
  ASSERT_EQ(plane_picture_cells(good, 3, 2, out), 1);
  const uint8_t expected[6] = {199, 255, 186, 83, 127, 128};  // row 0 first
  EXPECT_EQ(std::memcmp(out, expected, 6), 0);
  const char* short_row[] = {"#.r", "nk"};
  const char* long_row[] = {"#.r", "nkpp"};
  const char* unknown[] = {"#.r", "nxp"};
  EXPECT_EQ(plane_picture_cells(short_row, 3, 2, out), 0);
  EXPECT_EQ(plane_picture_cells(long_row, 3, 2, out), 0);
  EXPECT_EQ(plane_picture_cells(unknown, 3, 2, out), 0);
}

TEST(PlanePictures, WindowsOfTheSidesOpenOntoTheHollowBodyRow) {
  const std::vector<uint8_t> body = cells_of(kPictures[0]);
  const std::vector<uint8_t> sides = cells_of(kPictures[1]);
  auto at = [](const std::vector<uint8_t>& g, int r, int c) { return g[r * kBodyColumns + c]; };
  int windows = 0;
  for (int c = 0; c < kBodyColumns; ++c) {
    // A window: a gap in row 5 of the sides between filled rows 4 and 6.
    if (at(sides, 5, c) != 255 || at(sides, 4, c) == 255 || at(sides, 6, c) == 255) continue;
    ++windows;
    EXPECT_EQ(at(body, 5, c), 255) << "window at column " << c << " looks onto the hull";
  }
  EXPECT_EQ(windows, 10);
}

// ---- the cloud texture ------------------------------------------------------------

TEST(CloudTexture, WhiteWithTheBlueChannelAsAlpha) {
  std::vector<uint8_t> rgba(kCloudTextureSize * kCloudTextureSize * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7 + i / 4);
  const std::vector<uint8_t> before = rgba;
  cloud_texture_from(rgba.data());
  for (size_t p = 0; p < rgba.size(); p += 4) {
    ASSERT_EQ(rgba[p] & rgba[p + 1] & rgba[p + 2], 255) << p / 4;
    ASSERT_EQ(rgba[p + 3], before[p + 2]) << p / 4;
  }
}

unsigned no_upload(const unsigned char*) { return 1; }

TEST(CloudTexture, MadeFromTexture7IsSoft) {
  ASSERT_EQ(arena_init(kArenaSize), 1);
  texture_set_uploader(no_upload);
  ASSERT_EQ(texture_copies_init(), 1);
  run_builtin_texture_program();
  std::vector<uint8_t> texture7(texture_copy(7), texture_copy(7) + kCloudTextureSize * kCloudTextureSize * 4);
  std::vector<uint8_t> sprite = texture7;
  cloud_texture_from(sprite.data());
  std::set<int> coverage;
  for (size_t p = 0; p < sprite.size(); p += 4) {
    EXPECT_EQ(sprite[p + 3], texture7[p + 2]);
    coverage.insert(sprite[p + 3]);
  }
  // Soft edges: many levels of coverage, down to nearly clear.
  EXPECT_GT(coverage.size(), 100u);
  EXPECT_LT(*coverage.begin(), 16);
  texture_program_reset();
  texture_set_uploader(nullptr);
  arena_release();
}

TEST(PlaneInit, FailsWithoutTexture7sCopy) {
  // Before the texture program's buffers exist there is nothing to make the
  // sprite from: the init reports failure instead of writing through null.
  texture_program_reset();
  ASSERT_EQ(texture_copy(7), nullptr);
  EXPECT_EQ(plane_scene_init(), 0);
}

// ---- the tables drawn at start-up -------------------------------------------------

TEST(PlaneStart, TablesContinueTheSharedSequenceCloudsThenJumpers) {
  rand_seed(1234);
  for (int i = 0; i < 5; ++i) rand_next();  // whoever ran before
  std::vector<int> draws(kCloudCount * 3 + kJumperCount * 3);
  for (int& d : draws) d = rand_next();
  const int next = rand_next();

  rand_seed(1234);
  for (int i = 0; i < 5; ++i) rand_next();
  PlaneState s;
  s.count = 7;
  s.orbit = 2;
  plane_state_start(&s);
  EXPECT_EQ(rand_next(), next);  // 870 draws, no reseeding

  for (int i = 0; i < kCloudCount; ++i) {
    EXPECT_DOUBLE_EQ(s.clouds[i].x, draws[i * 3] * kUnit * 256 - 128) << i;
    EXPECT_DOUBLE_EQ(s.clouds[i].y, draws[i * 3 + 1] * kUnit * 30 - 15) << i;
    EXPECT_DOUBLE_EQ(s.clouds[i].z, draws[i * 3 + 2] * kUnit * 256 - 128) << i;
  }
  for (int j = 0; j < kJumperCount; ++j) {
    const int* d = &draws[kCloudCount * 3 + j * 3];
    const Jumper& jj = s.jumpers[j];
    EXPECT_EQ(jj.kind, d[0] % 4) << j;
    EXPECT_DOUBLE_EQ(jj.phase, d[1] * kUnit * 3) << j;
    EXPECT_DOUBLE_EQ(jj.spin_rate, d[2] * kUnit * 45 - 22.5) << j;
    EXPECT_EQ(jj.x, -8);
    EXPECT_EQ(jj.y, -8);
    EXPECT_EQ(jj.age, 0);
    EXPECT_EQ(jj.spin, 0);
  }
  // Everything else back at its start.
  EXPECT_EQ(s.count, 0);
  EXPECT_EQ(s.orbit, 0);
  EXPECT_EQ(s.pitch_angle, 0);
  EXPECT_EQ(s.seen.last_row, -1);
  EXPECT_EQ(s.sw, 16);
  EXPECT_EQ(s.sh, 16);
  EXPECT_EQ(s.cv, 1);
}

// ---- jumpers --------------------------------------------------------------------

// Feeds frames of (order, row) with dt and checks the active count after each.
TEST(PlaneJumpers, ANewFigureEveryEighthRowOnce) {
  const struct {
    int order, row, count;
  } frames[] = {
      {13, 0, 1},   // the first call sees row 0 as new
      {13, 0, 1},   // the same row on the next frame adds none
      {13, 1, 1},  {13, 4, 1}, {13, 7, 1},
      {13, 8, 2},  {13, 8, 2}, {13, 16, 3},
      {13, 56, 4}, {14, 0, 5},  // the next order starts on row 0
      {14, 0, 5},  {15, 0, 5},  // a new order on the row seen last adds none
      {15, 9, 5},  {15, 8, 6},
  };
  PlaneState s;
  for (const auto& f : frames) {
    plane_step(&s, f.order, f.row, 1.0 / 60);
    EXPECT_EQ(s.count, f.count) << f.order << ":" << f.row;
  }
}

TEST(PlaneJumpers, CountWrapsAtTheTableSize) {
  PlaneState s;
  s.count = 33;
  s.seen.last_row = 63;
  plane_step(&s, 16, 0, 0);
  EXPECT_EQ(s.count, 0);
  s.count = 40;  // whatever it holds, it is bounded every frame
  plane_step(&s, 16, 0, 0);
  EXPECT_EQ(s.count, 6);
}

TEST(PlaneJumpers, PilotChuteForHalfASecondThenCanopyDriftAndSpin) {
  // Age is advanced before it is tested, so a frame that crosses 0.5 is
  // moved entirely at the canopy's speeds.
  const struct {
    double age, dt;
    bool open;
    double dx, dy, dspin;  // spin rate 10 degrees a second
  } cases[] = {
      {0.0, 0.1, false, 2.0, -5.0, 0},
      {0.39, 0.1, false, 2.0, -5.0, 0},  // 0.49: still under the pilot chute
      {0.4, 0.1, true, 3.0, -2.5, 1.0},  // 0.5: the canopy opens
      {0.45, 0.1, true, 3.0, -2.5, 1.0},
      {2.0, 0.5, true, 15.0, -12.5, 5.0},
      {0.3, 0.0, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Jumper j;
    j.age = c.age;
    j.spin_rate = 10;
    jumper_step(&j, c.dt);
    EXPECT_DOUBLE_EQ(j.age, c.age + c.dt);
    EXPECT_EQ(jumper_open(j), c.open) << c.age;
    EXPECT_NEAR(j.x, -8 + c.dx, 1e-12) << c.age;
    EXPECT_NEAR(j.y, -8 + c.dy, 1e-12) << c.age;
    EXPECT_NEAR(j.spin, c.dspin, 1e-12) << c.age;
  }
  Jumper j;
  j.age = 0.49;
  EXPECT_FALSE(jumper_open(j));
  j.age = 0.5;
  EXPECT_TRUE(jumper_open(j));
}

TEST(PlaneJumpers, FigureFramesCycleTwiceASecond) {
  Jumper j;
  j.kind = 2;
  std::vector<int> seen;
  for (int frame = 0; frame < 120; ++frame) {  // one second at 120 frames a second
    seen.push_back(jumper_figure(j));
    jumper_step(&j, 1.0 / 120);
    ASSERT_GE(j.phase, 0);
    ASSERT_LT(j.phase, 4);
  }
  std::vector<int> changes = {seen[0]};
  for (int f : seen)
    if (f != changes.back()) changes.push_back(f);
  EXPECT_EQ(changes, (std::vector<int>{8, 9, 10, 11, 8, 9, 10, 11}));
  const struct {
    int kind;
    double phase;
    int list;
  } lists[] = {{0, 0, 0}, {0, 3.99, 3}, {3, 0.5, 12}, {3, 3.5, 15}, {1, 2.0, 6}};
  for (const auto& l : lists) {
    j.kind = l.kind;
    j.phase = l.phase;
    EXPECT_EQ(jumper_figure(j), l.list);
  }
}

TEST(PlaneJumpers, OnlyActiveOnesMoveFromTheirFirstFrame) {
  PlaneState s;
  s.seen.last_row = 63;
  plane_step(&s, 13, 0, 0.1);  // the first figure jumps and moves at once
  EXPECT_EQ(s.count, 1);
  EXPECT_DOUBLE_EQ(s.jumpers[0].age, 0.1);
  EXPECT_EQ(s.jumpers[1].age, 0);
  EXPECT_EQ(s.jumpers[1].x, -8);
  plane_step(&s, 13, 8, 0.1);
  EXPECT_DOUBLE_EQ(s.jumpers[0].age, 0.2);
  EXPECT_DOUBLE_EQ(s.jumpers[1].age, 0.1);
  EXPECT_EQ(s.jumpers[2].age, 0);
}

// ---- clouds ----------------------------------------------------------------------

TEST(PlaneClouds, StreamAlongXAndWrapPast128) {
  const struct {
    int order;
    double x, dt, after;
  } cases[] = {
      {14, 0, 0.25, 32},
      {14, 120, 0.06640625, 128.5 - 256},  // 128.5 after the move wraps to -127.5
      {14, 120, 0.0625, 128},              // exactly 128 stays
      {14, -128, 0, -128},
      {14, 100, 4.0, 100 + 512 - 512},     // a long frame wraps as often as needed
      {15, 0, 0.25, 32},                   // pulse at rest: factor 1
  };
  for (const auto& c : cases) {
    PlaneState s;
    s.seen.last_row = 1;
    for (CloudPosition& cl : s.clouds) cl = {c.x, 3, -7};
    plane_step(&s, c.order, 1, c.dt);
    EXPECT_DOUBLE_EQ(s.clouds[0].x, c.after) << c.x << " + " << c.dt;
    EXPECT_DOUBLE_EQ(s.clouds[255].x, c.after);
    EXPECT_EQ(s.clouds[0].y, 3);
    EXPECT_EQ(s.clouds[0].z, -7);
  }
}

struct PulseFrame {
  int order, row;
  double dt;
  double sw, cv;          // after the frame (sh follows sw)
  double cloud_move;      // how far the clouds went this frame
  double half_size;       // the sprites drawn this frame
};

void run_pulse(const std::vector<PulseFrame>& frames) {
  PlaneState s;
  for (const PulseFrame& f : frames) {
    s.clouds[0].x = -128;
    plane_step(&s, f.order, f.row, f.dt);
    const std::string at = std::to_string(f.order) + ":" + std::to_string(f.row);
    EXPECT_NEAR(s.sw, f.sw, 1e-9) << at;
    EXPECT_NEAR(s.sh, f.sw, 1e-9) << at;
    EXPECT_NEAR(s.cv, f.cv, 1e-9) << at;
    EXPECT_NEAR(s.clouds[0].x + 128, f.cloud_move, 1e-9) << at;
    EXPECT_NEAR(plane_sprite_half_width(s, f.order), f.half_size, 1e-9) << at;
    EXPECT_NEAR(plane_sprite_half_height(s, f.order), f.half_size, 1e-9) << at;
  }
}

TEST(PlaneClouds, QuarterRowsChangeNothingInOrder14) {
  run_pulse({
      {14, 0, 0.1, 16, 1, 12.8, 16},
      {14, 4, 0.1, 16, 1, 12.8, 16},
      {14, 60, 0, 16, 1, 0, 16},
  });
}

TEST(PlaneClouds, QuarterRowsJoltFromOrder15AndRecover) {
  run_pulse({
      {15, 4, 0, 8, 5, 0, 8},               // the jolt: half size, five times as fast
      {15, 4, 0.1, 11.2, 3, 38.4, 11.2},    // the same row does not restart it
      {15, 5, 0.1, 14.4, 1, 12.8, 14.4},    // the speed is back after 0.2 s
      {15, 6, 0.05, 16, 1, 6.4, 16},        // the size after 0.25 s
      {15, 7, 0.1, 16, 1, 12.8, 16},        // no quarter row, no jolt
      {15, 8, 0.05, 9.6, 4, 25.6, 9.6},     // the jolt decays on its own frame
      {16, 12, 0.5, 16, 1, 64, 16},         // order 16 pulses as well
  });
}

// ---- camera and aeroplane --------------------------------------------------------------

TEST(PlaneCamera, OrbitTenTimesFasterFromOrder15) {
  const struct {
    int order;
    double dt, orbit;
  } cases[] = {{13, 1.0, 0.1}, {14, 0.5, 0.05}, {15, 1.0, 1.0}, {16, 0.5, 0.5}};
  for (const auto& c : cases) {
    PlaneState s;
    plane_step(&s, c.order, 1, c.dt);
    EXPECT_NEAR(s.orbit, c.orbit, 1e-12) << c.order;
    EXPECT_NEAR(s.pitch_angle, c.dt, 1e-12) << c.order;  // the pitch swing keeps its pace
  }
  // Both angles stay within one turn as the show stores it.
  PlaneState s;
  s.orbit = 6.2;
  s.pitch_angle = 6.2;
  plane_step(&s, 15, 1, 0.1);
  EXPECT_NEAR(s.orbit, 6.3 - static_cast<double>(6.283184f), 1e-12);
  EXPECT_NEAR(s.pitch_angle, 6.3 - static_cast<double>(6.283184f), 1e-12);
}

TEST(PlaneCamera, CirclesAndJumpsToTheWiderOrbitAtOrder15) {
  const double pi = 3.141592653589793;
  const struct {
    double orbit;
    int order;
    double x, z, yaw;
  } cases[] = {
      {0, 14, 100, 0, 90},
      {pi / 2, 14, 0, 100, 180},
      {pi, 14, -100, 0, 270},
      {0, 15, 110, 10, 90},       // the jump: 10 further out and 10 across
      {pi / 2, 15, 5, 105, 180},
      {pi, 15, -100, 0, 270},     // where the two circles touch
  };
  for (const auto& c : cases) {
    const PlaneCamera cam = plane_camera(c.orbit, c.order);
    EXPECT_NEAR(cam.x, c.x, 1e-9) << c.orbit << " in " << c.order;
    EXPECT_NEAR(cam.z, c.z, 1e-9) << c.orbit << " in " << c.order;
    // 57.29579143313326 degrees a radian, as the show stores it: a little
    // more than 180 / pi.
    EXPECT_NEAR(cam.yaw, c.yaw, 1e-4) << c.orbit << " in " << c.order;
  }
}

// The world origin, where the aeroplane hangs, in eye space.
void origin_in_eye(const PlaneCamera& cam, double eye[3]) {
  float m[16];
  plane_camera_matrix(cam, m);
  for (int r = 0; r < 3; ++r) eye[r] = m[12 + r];
}

TEST(PlaneCamera, AlwaysFacesTheAeroplaneFromAbove) {
  for (double orbit = 0; orbit < 6.28; orbit += 0.25) {
    double eye[3];
    origin_in_eye(plane_camera(orbit, 13), eye);
    // Straight ahead and 100 along the ground, 12 below the eye: with the
    // eye tilted 15 degrees down it sits above the centre of the view.
    EXPECT_NEAR(eye[0], 0, 1e-4) << orbit;
    EXPECT_NEAR(std::hypot(eye[1], eye[2]), std::hypot(100.0, 12.0), 1e-3) << orbit;
    EXPECT_LT(eye[2], -90) << orbit;
    EXPECT_GT(eye[1], 0) << orbit;
    origin_in_eye(plane_camera(orbit, 15), eye);
    EXPECT_LT(eye[2], -90) << orbit;  // the wider orbit still looks at it
    EXPECT_LT(std::fabs(eye[0]) / -eye[2], 0.15) << orbit;
  }
}

TEST(PlaneCamera, MatrixRowsAreTheCameraAxes) {
  float m[16];
  plane_camera_matrix(plane_camera(0.7, 13), m);
  const double right[3] = {m[0], m[4], m[8]}, up[3] = {m[1], m[5], m[9]};
  EXPECT_NEAR(right[0] * right[0] + right[1] * right[1] + right[2] * right[2], 1, 1e-6);
  EXPECT_NEAR(up[0] * up[0] + up[1] * up[1] + up[2] * up[2], 1, 1e-6);
  EXPECT_NEAR(right[0] * up[0] + right[1] * up[1] + right[2] * up[2], 0, 1e-6);
  EXPECT_NEAR(right[1], 0, 1e-7);            // no roll: right stays level
  EXPECT_NEAR(up[1], std::cos(15 * 3.141592653589793 / 180), 1e-6);  // tilted 15 degrees
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[7], 0);
  EXPECT_EQ(m[11], 0);
  EXPECT_EQ(m[15], 1);
}

TEST(PlanePitch, SwingsBetweenPlusAndMinus22AndAHalfDegrees) {
  const double pi = 3.141592653589793;
  const struct {
    double angle, pitch;
  } cases[] = {{0, 22.5}, {pi / 2, 0}, {pi, -22.5}, {2 * pi, 22.5}};
  for (const auto& c : cases) EXPECT_NEAR(plane_pitch(c.angle), c.pitch, 1e-9) << c.angle;
}

// ---- cloud sprites -------------------------------------------------------------------

TEST(CloudSprite, FadesNearTheAeroplaneAndSkipsItsCentre) {
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const struct {
    double x, y, z, f;
    int drawn;
    double alpha;
  } cases[] = {
      {0, 0, 0, 1, 0, 0},       // centred on the origin: nothing
      {64, 0, 0, 1, 1, 0.5},    // 64 away: half faded
      {0, 0, -32, 1, 1, 0.25},
      {0, 128, 0, 1, 1, 1},     // from 128 on: full
      {90, 90, 90, 1, 1, 1},
      {64, 0, 0, 0.5, 1, 0.25}, // the caller's alpha scales it
  };
  for (const auto& c : cases) {
    CloudQuad q;
    q.alpha = -1;
    ASSERT_EQ(cloud_sprite_quad(identity, c.x, c.y, c.z, 16, 16, c.f, &q), c.drawn) << c.x << c.y << c.z;
    if (c.drawn) {
      EXPECT_NEAR(q.alpha, c.alpha, 1e-12) << c.x << c.y << c.z;
    }
  }
}

TEST(CloudSprite, CornersSpanTheCameraAxesCounterClockwise) {
  float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CloudQuad q;
  ASSERT_EQ(cloud_sprite_quad(identity, 10, 20, 30, 8, 4, 1, &q), 1);
  const double corners[4][3] = {{2, 16, 30}, {18, 16, 30}, {18, 24, 30}, {2, 24, 30}};
  for (int k = 0; k < 4; ++k)
    for (int a = 0; a < 3; ++a) EXPECT_DOUBLE_EQ(q.corner[k][a], corners[k][a]) << k << a;

  // Seen from the scene's camera the quad faces it: its corners lie in the
  // plane through the centre across the view.
  float m[16];
  plane_camera_matrix(plane_camera(1.1, 15), m);
  ASSERT_EQ(cloud_sprite_quad(m, 40, -5, 12, 16, 16, 1, &q), 1);
  const double forward[3] = {m[2], m[6], m[10]};
  for (const auto& c : q.corner) {
    const double d[3] = {c[0] - 40, c[1] + 5, c[2] - 12};
    EXPECT_NEAR(d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2], 0, 1e-5);
    EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 16 * std::sqrt(2.0), 1e-4);
  }
}

}  // namespace
