// Skipping what cannot reach the screen never changes the picture: the town
// drawn from many cameras, with and without the skipping, byte for byte, in
// the off-screen region and in the whole window, with the copies the frame
// step draws and with the door scene.
#include "scenes/town/town.h"
#include "scenes/town/town_models.h"
#include "scenes/town/town_view.h"

#include "runtime/arena.h"
#include "runtime/random.h"
#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Pixels = std::vector<uint8_t>;

class TownCullGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_TRUE(arena_init(kArenaSize));
    ASSERT_TRUE(texture_program_init());
    ASSERT_EQ(town_init(), 1);
  }
  static void TearDownTestSuite() {
    town_set_culling(1);
    arena_release();
  }

  void SetUp() override {
    ASSERT_TRUE(test_gl_open());
    town_reset();
  }

  // One copy of the show's town from the show's camera.
  static void draw_copy(double shift_x, double shift_y, int grey, int order, int row, double dt) {
    draw_town(*town_world(), town_frame_state()->camera, town_door_scene(), shift_x, shift_y, grey, order, row, dt);
  }

  struct Frame {
    Pixels pixels;
    int models = 0;  // summed over the copies
  };

  // One frame as the frame step draws it: every copy the camera needs, at
  // dt 0 and from the same random state, so the door scene stands still and
  // shakes the same way both times.
  static Frame frame(int culling, int grey, int order, int row, bool whole_window) {
    town_set_culling(culling);
    if (whole_window) {
      full_viewport(0, 0, 0, 0);
    } else {
      offscreen_viewport(0, 0, 0, 0);
    }
    clear_black(0, 0, 0, 0);
    rand_seed(4242);
    Frame f;
    const TownCopies copies = town_copies(town_frame_state()->camera);
    for (int i = 0; i < copies.count; ++i) {
      draw_copy(copies.shift[i][0], copies.shift[i][1], grey, order, row, 0);
      f.models += town_drawn_models();
    }
    f.pixels = whole_window ? test_read_pixels(0, 0, 640, 480) : test_read_pixels(0, 0, 256, 256);
    town_set_culling(1);
    return f;
  }

  // The first differing byte, or -1.
  static long first_difference(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
  }
};

// A small generator of its own, so the cameras do not depend on the show's.
struct Cameras {
  uint32_t s = 2024;
  double unit() {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
  }
  TownCamera next() {
    TownCamera c;
    c.cam_x = unit() * 256;
    c.cam_z = unit() * 256;
    c.cam_y = -(0.1 + unit() * unit() * 90);  // mostly low, some high over the roofs
    c.pitch = unit() * 110 - 30;
    c.yaw = unit() * 360;
    return c;
  }
};

TEST_F(TownCullGl, ManyCamerasSamePictureWithAndWithoutSkipping) {
  // The world a few seconds on, so walkers are spread along the pavements,
  // on crossings and in doors, and cars are on the move.
  for (int i = 0; i < 240; ++i) town_step_update(9, i & 63, 1.0 / 30);
  Cameras cameras;
  int skipped_frames = 0, frames = 0;
  for (int i = 0; i < 72; ++i) {
    town_frame_state()->camera = cameras.next();
    const bool whole_window = i % 4 == 3;
    const int grey = i % 3 == 0;
    const Frame all = frame(0, grey, 9, 0, whole_window);
    const Frame seen = frame(1, grey, 9, 0, whole_window);
    const TownCamera& c = town_frame_state()->camera;
    ASSERT_EQ(first_difference(all.pixels, seen.pixels), -1)
        << "camera " << i << " at (" << c.cam_x << ", " << c.cam_y << ", " << c.cam_z << ") pitch " << c.pitch
        << " yaw " << c.yaw;
    ++frames;
    skipped_frames += seen.models < all.models;
  }
  // The comparison means something only if models were in fact skipped.
  EXPECT_GT(skipped_frames, frames * 3 / 4);
}

TEST_F(TownCullGl, TheShowsOwnShotsSamePictureWithAndWithoutSkipping) {
  // Preset, street, orbit and follow shots as the frame step moves them,
  // looked at every few frames; order 6 from row 48 and order 7 draw the
  // door scene in every copy.
  const struct {
    int order, row, grey, frames;
    bool whole_window;
  } stretches[] = {
      {5, 50, 1, 90, false},  {6, 50, 1, 60, false}, {6, 58, 1, 20, false}, {6, 59, 1, 20, false},
      {6, 60, 1, 20, false},  {7, 10, 1, 60, false}, {11, 10, 0, 60, true}, {17, 10, 0, 90, false},
      {21, 10, 0, 90, false}, {25, 10, 0, 90, true},
  };
  int compared = 0;
  for (const auto& s : stretches)
    for (int k = 0; k < s.frames; ++k) {
      town_step_update(s.order, s.row, 1.0 / 30);
      if (door_scene_time(s.order, s.row)) {
        // The door scene moves only when drawn: move it the way the show does.
        rand_seed(7 + k);
        offscreen_viewport(0, 0, 0, 0);
        for (int i = 0; i < 3; ++i) draw_copy(0, 0, s.grey, s.order, s.row, 1.0 / 30);
      }
      if (k % 10 != 9) continue;
      const Frame all = frame(0, s.grey, s.order, s.row, s.whole_window);
      const Frame seen = frame(1, s.grey, s.order, s.row, s.whole_window);
      ASSERT_EQ(first_difference(all.pixels, seen.pixels), -1) << "order " << s.order << " row " << s.row
                                                               << " frame " << k;
      ++compared;
    }
  EXPECT_GT(compared, 50);
}

// The view volume test itself, against points the camera plainly sees or
// plainly does not.
TEST(TownView, SpheresAheadSeenBehindBeyondAndBesideNot) {
  // The eye at map (128, 200), 10 up, looking towards -Z (yaw 0) along the
  // street along y.
  const TownCamera c = {256 - 128, -2, 256 - 200, 0, 0};
  const TownView v = town_view(c, 45, 1.3333333730697632, 1, 1024);
  const double eye_x = 5 * 128 - 640, eye_z = 5 * 200 - 640;
  double e[3];
  const double ahead[3] = {eye_x, 10, eye_z - 100};
  town_view_eye(v, ahead, e);
  EXPECT_NEAR(e[0], 0, 1e-9);
  EXPECT_NEAR(e[1], 0, 1e-9);
  EXPECT_NEAR(e[2], -100, 1e-9);
  const struct {
    double dx, dy, dz, r;
    int seen;
  } cases[] = {
      {0, 0, -100, 1, 1},     // straight ahead
      {0, 0, 100, 10, 0},     // behind
      {0, 0, 100, 250, 1},    // behind, but reaching round the eye
      {0, 0, -1100, 10, 0},   // beyond the far plane
      {0, 0, -1030, 10, 1},   // reaching back over it
      {200, 0, -100, 10, 0},  // far to the right (the side reaches 55 at 100)
      {60, 0, -100, 10, 1},   // just off the right edge, reaching in
      {0, 80, -100, 10, 0},   // above the top edge (41 at 100)
      {0, -45, -100, 10, 1},  // below the bottom edge, reaching in
  };
  for (const auto& k : cases)
    EXPECT_EQ(town_view_sees_sphere(v, eye_x + k.dx, 10 + k.dy, eye_z + k.dz, k.r), k.seen)
        << k.dx << ", " << k.dy << ", " << k.dz << " r " << k.r;
  // A copy of the town shifted one town behind the eye is out of sight; the
  // one ahead is in it.
  const double behind_lo[3] = {-670, -30, 640 - 30}, behind_hi[3] = {670, 580, 1920 + 30};
  const double ahead_lo[3] = {-670, -30, -1920 - 30}, ahead_hi[3] = {670, 580, -640 + 30};
  EXPECT_EQ(town_view_sees_box(v, behind_lo, behind_hi), 0);
  EXPECT_EQ(town_view_sees_box(v, ahead_lo, ahead_hi), 1);
}

}  // namespace
