// The town drawn in a real context into the 256 x 256 region and read back:
// where the ground, the facades, the walkers, cars and lights land for a
// given camera, grey against colour, the shifted copies, the door scene and
// the handlers' time.
#include "scenes/town/town.h"
#include "scenes/town/town_models.h"

#include "runtime/arena.h"
#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kView = 256;

using Pixels = std::vector<uint8_t>;

struct Box {
  int count = 0;
  int x0 = kView, x1 = -1, y0 = kView, y1 = -1;  // rows from the bottom
};

class TownGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_TRUE(arena_init(kArenaSize));
    ASSERT_TRUE(texture_program_init());  // the town's five textures
    ASSERT_EQ(town_init(), 1);
  }
  static void TearDownTestSuite() { arena_release(); }

  void SetUp() override {
    ASSERT_TRUE(test_gl_open());
    town_reset();
  }

  // Everything that moves, put far beyond the far plane.
  static void park_everyone() {
    TownWorld* w = town_world();
    for (Walker& walker : w->walkers) walker.x = 900;
    for (Car& car : w->cars) car.x = 900 / 8.0;
  }

  // The eye at map (mx, my), `height` world units up.
  static void look(double mx, double my, double height, double pitch, double yaw) {
    town_frame_state()->camera = {256 - mx, -height / 5, 256 - my, pitch, yaw};
  }

  static Pixels frame(int grey, int order = 8, int row = 0, double shift_x = 0, double shift_y = 0) {
    clear_black(0, 0, 0, 0);
    offscreen_viewport(0, 0, 0, 0);
    draw_town(*town_world(), town_frame_state()->camera, town_door_scene(), shift_x, shift_y, grey, order, row,
              0);
    return test_read_pixels(0, 0, kView, kView);
  }

  static const uint8_t* at(const Pixels& p, int x, int y) { return &p[(y * kView + x) * 4]; }
  static int level(const Pixels& p, int x, int y) {
    const uint8_t* q = at(p, x, y);
    return (q[0] + q[1] + q[2]) / 3;
  }
  static int mean_level(const Pixels& p, int x0, int x1, int y0, int y1) {
    int sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += level(p, x, y);
    return sum / ((x1 - x0) * (y1 - y0));
  }
  static int spread(const uint8_t* q) { return std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]}); }

  // Where two frames differ.
  static Box changed(const Pixels& a, const Pixels& b) {
    Box box;
    for (int y = 0; y < kView; ++y)
      for (int x = 0; x < kView; ++x) {
        const uint8_t *p = at(a, x, y), *q = at(b, x, y);
        if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 12) continue;
        ++box.count;
        box.x0 = std::min(box.x0, x);
        box.x1 = std::max(box.x1, x);
        box.y0 = std::min(box.y0, y);
        box.y1 = std::max(box.y1, y);
      }
    return box;
  }
};

// Standing in the street along y, looking down it towards the crossing:
// road below, a facade on each side, nothing above.
TEST_F(TownGl, StreetViewRoadBelowFacadesBesideDarkAbove) {
  park_everyone();
  look(128, 200, 10, 0, 0);
  const Pixels p = frame(1);
  // Mean levels: the road beside its centre line, the walls at the sides
  // (windows and all), the sky at the top.
  const int road = mean_level(p, 40, 80, 0, 20), left = mean_level(p, 0, 40, 64, 256),
            right = mean_level(p, 216, 256, 64, 256), sky = mean_level(p, 112, 144, 240, 256);
  EXPECT_GT(road, 5);
  EXPECT_GT(left, road + 15);  // the light facade texture against the dark road
  EXPECT_GT(right, road + 15);
  EXPECT_EQ(sky, 0);
  // The walls close in towards the middle of the view, both sides alike.
  int wall_left = 0, wall_right = 0;
  for (int x = 0; x < kView / 2; ++x) {
    wall_left += level(p, x, 200) > 0;
    wall_right += level(p, kView - 1 - x, 200) > 0;
  }
  EXPECT_GT(wall_left, 20);
  EXPECT_LT(wall_left, kView / 2);
  EXPECT_NEAR(wall_left, wall_right, 3);
}

// A walker straight ahead lands in the middle column, feet on the ground
// line; a nearer one is larger, one to the left lands left.
TEST_F(TownGl, WalkersLandWhereTheCameraPutsThem) {
  park_everyone();
  look(128, 180, 10, 0, 0);  // looking towards -y, 10 up
  const Pixels empty = frame(0);
  Walker& w = town_world()->walkers[0];
  w.y = 160;  // 100 world units ahead
  w.x = 128;
  w.heading = 0;
  const Box ahead = changed(empty, frame(0));
  ASSERT_GT(ahead.count, 20);
  EXPECT_NEAR((ahead.x0 + ahead.x1) / 2.0, 128, 3);
  // 10 units below the eye over 100 ahead at a 45 degree view: row 128 - 10/41.4 x 128.
  EXPECT_NEAR(ahead.y0, 97, 3);
  EXPECT_NEAR(ahead.y1, 128, 3);  // the top of the head, 10 up: level with the eye
  w.y = 170;
  const Box nearer = changed(empty, frame(0));
  EXPECT_GT(nearer.count, 3 * ahead.count);
  w.x = 124;  // 20 world units to the left
  w.y = 160;
  const Box left = changed(empty, frame(0));
  EXPECT_LT((left.x0 + left.x1) / 2.0, 128 - 30);
}

TEST_F(TownGl, CarsLandInTheirLaneAndTheGreyTownIsGrey) {
  park_everyone();
  look(128, 200, 10, 0, 0);
  const Pixels empty_grey = frame(1), empty_colour = frame(0);
  Car& car = town_world()->cars[1];  // lane 1, x = 15.5 lane units: map 124, left of the middle
  car.x = 15.5;
  car.y = 20;
  car.variant = 0;  // red paint
  const Pixels grey = frame(1), colour = frame(0);
  const Box in_grey = changed(empty_grey, grey), in_colour = changed(empty_colour, colour);
  ASSERT_GT(in_grey.count, 100);
  EXPECT_LT(in_grey.x1, 128 + 4);
  EXPECT_LT((in_grey.x0 + in_grey.x1) / 2.0, 128 - 10);
  int red = 0, coloured_in_grey = 0;
  for (int y = in_colour.y0; y <= in_colour.y1; ++y)
    for (int x = in_colour.x0; x <= in_colour.x1; ++x) {
      const uint8_t* c = at(colour, x, y);
      red += c[0] > 60 && c[0] > 2 * c[1] && c[0] > 2 * c[2];
      coloured_in_grey += spread(at(grey, x, y)) > 3;
    }
  EXPECT_GT(red, in_colour.count / 4);
  EXPECT_EQ(coloured_in_grey, 0);
}

// The whole town from the orbit: every pixel of the grey town is grey (the
// town's textures are grey to within a level), the colour town has colour.
TEST_F(TownGl, GreyTownGreyColourTownColoured) {
  orbit_camera(town_frame_state(), 3.0);
  const Pixels grey = frame(1), colour = frame(0);
  int lit = 0, grey_off = 0, coloured = 0;
  for (size_t i = 0; i < grey.size(); i += 4) {
    lit += grey[i] + grey[i + 1] + grey[i + 2] > 0;
    grey_off += spread(&grey[i]) > 3;
    coloured += spread(&colour[i]) > 40;
  }
  EXPECT_GT(lit, kView * kView / 2);  // ground and walls fill most of the view
  EXPECT_EQ(grey_off, 0);
  EXPECT_GT(coloured, 200);  // walkers, cars and the lights' lamps
}

// Lights 1 and 2 show light_b towards the traffic along y, lights 3 and 4
// light_a towards the traffic along x; the lit lamp is the bright one.
TEST_F(TownGl, LightsShowEachStreetItsOwnState) {
  park_everyone();
  TownWorld* w = town_world();
  w->light_a = kRed;
  w->light_b = kGreen;
  const struct {
    const char* what;
    double mx, my, yaw;
    bool red_lit;
  } views[] = {
      {"light 1 from the traffic along y", 137, 100, 180, false},
      {"light 3 from the traffic along x", 100, 119, 90, true},
  };
  for (const auto& v : views) {
    look(v.mx, v.my, 26.5, 0, v.yaw);  // level with the heads, 93.5 away
    const Pixels p = frame(0);
    const uint8_t* top = at(p, 128, 139);     // the red lamp, top of the head
    const uint8_t* bottom = at(p, 128, 117);  // the green lamp, bottom
    if (v.red_lit) {
      EXPECT_GT(top[0], 150) << v.what;
      EXPECT_LT(bottom[1], 60) << v.what;
    } else {
      EXPECT_LT(top[0], 60) << v.what;
      EXPECT_GT(bottom[1], 150) << v.what;
    }
    EXPECT_LT(top[1], 20) << v.what;  // red lamps have no green, lit or not
  }
}

// A copy shifted by 256 cells is the town moved by 1280 world units: the
// eye moved with it sees the same picture.
TEST_F(TownGl, AShiftedCopyIsTheWholeTownMovedByOneTownWidth) {
  orbit_camera(town_frame_state(), 7.0);
  const Pixels home = frame(0);
  const struct {
    double sx, sy;
  } shifts[] = {{256, 0}, {-256, 0}, {0, 256}, {0, -256}};
  for (const auto& s : shifts) {
    TownCamera& c = town_frame_state()->camera;
    const TownCamera saved = c;
    c.cam_x -= s.sx;  // the eye stands at 256 - cam_x
    c.cam_z -= s.sy;
    const Pixels copy = frame(0, 8, 0, s.sx, s.sy);
    c = saved;
    const Box d = changed(home, copy);
    EXPECT_LT(d.count, kView * kView / 200) << s.sx << ", " << s.sy;
  }
}

TEST_F(TownGl, TheDoorSceneTakesTheCarsPlaceInOrder7) {
  park_everyone();
  look(116, 121.5, 5, 0, 265);  // the fixed street camera, towards the door scene
  const Pixels order8 = frame(1, 8, 0);
  const Pixels order7 = frame(1, 7, 0);
  EXPECT_GT(changed(order8, order7).count, 300);  // the door-scene car, its driver and the victim
  // A car in view in order 8 is not drawn in order 7.
  Car& car = town_world()->cars[3];  // lane 3 at y 15.5: map 124
  car.x = 12.5;                      // map 100, between the eye and the door-scene car
  door_scene_reset();
  const Pixels car7 = frame(1, 7, 0);
  door_scene_reset();
  EXPECT_EQ(changed(order7, car7).count, 0);
  EXPECT_GT(changed(order8, frame(1, 8, 0)).count, 100);
}

TEST_F(TownGl, LeavesNoStateBehind) {
  clear_black(0, 0, 0, 0);
  offscreen_viewport(0, 0, 0, 0);
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  town_grey(5, 48, 0, 0.02);
  town_colour(17, 4, 0, 0.02);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  glDisable(GL_BLEND);
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_FOG, GL_LIGHTING, GL_LIGHT1, GL_TEXTURE_2D, GL_COLOR_MATERIAL})
    EXPECT_FALSE(glIsEnabled(cap)) << cap;
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TownGl, ListsAndTextures) {
  const TownLists& l = town_lists();
  for (int i = 0; i < kTownTextureCount; ++i) EXPECT_EQ(l.town_textures[i], texture_id(i)) << i;
  std::vector<unsigned> names(l.car_lists, l.car_lists + kCarListCount);
  names.push_back(l.door_list);
  for (int v = 0; v < kWalkerKinds; ++v) {
    EXPECT_EQ(l.walker_lists[v][3], l.walker_lists[v][1]) << v;
    for (int f = 0; f < 3; ++f) names.push_back(l.walker_lists[v][f]);
  }
  for (int s = 0; s < kLightStates; ++s) {
    names.push_back(l.head_lists[s]);
    names.push_back(l.grey_head_lists[s]);
  }
  names.push_back(l.pole_list);
  names.push_back(l.grey_pole_list);
  names.push_back(l.facade_list);
  for (unsigned n : names) EXPECT_TRUE(glIsList(n)) << n;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  for (int k = 0; k < 4; ++k)
    for (int f = 0; f < 4; ++f) EXPECT_EQ(pedestrian_lists()[k * 4 + f], l.walker_lists[k][f]);
}

// The handlers' time reaches the traffic and the door scene.
TEST_F(TownGl, HandlersScaleTheTownsTime) {
  clear_black(0, 0, 0, 0);
  offscreen_viewport(0, 0, 0, 0);
  const struct {
    SceneHandler handler;
    int order, row;
    double scale;
  } cases[] = {
      {town_grey, 5, 48, 1}, {town_grey, 11, 0, 3}, {town_colour, 12, 1, 3},
      {town_colour, 17, 4, 7}, {town_colour, 21, 8, 1},
  };
  for (const auto& c : cases) {
    const double before = town_world()->light_timer;
    c.handler(c.order, c.row, 0, 0.01);
    EXPECT_NEAR(town_world()->light_timer - before, 0.01 * c.scale, 1e-12) << c.order << ":" << c.row;
  }
  // In order 6 from row 47 the street camera draws three copies, so the door
  // scene moves three times a frame.
  town_grey(6, 50, 0, 0.01);
  EXPECT_NEAR(town_door_scene()->scene_car_x, 96.0 + 3 * 10 * 0.01, 1e-12);
}

}  // namespace
