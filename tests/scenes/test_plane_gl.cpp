// The aeroplane scene drawn in a real context and read back: the lists and
// the cloud texture made at start-up, the aeroplane where the camera puts it,
// the jumpers' chutes, the fog and the clouds.
#include "scenes/plane.h"

#include "runtime/arena.h"
#include "scenes/town/town_models.h"
#include "screen/multitexture.h"
#include "support/gl_context.h"
#include "text/text_scenes.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kPi = 3.141592653589793;
const Rgba kSky = {138, 184, 243, 0};  // the greetings scroller's clear

std::vector<uint8_t> texture7_before;

class PlaneGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open(kWidth, kHeight));
    ASSERT_TRUE(arena_init(kArenaSize));
    ASSERT_TRUE(texture_program_init());
    build_town_lists();  // the walkers, as town_init makes them in the show
    texture7_before.assign(texture_copy(7), texture_copy(7) + kCloudTextureSize * kCloudTextureSize * 4);
    ASSERT_EQ(plane_scene_init(), 1);
  }
  static void TearDownTestSuite() { arena_release(); }

  void SetUp() override { ASSERT_TRUE(test_gl_open(kWidth, kHeight)); }

  // The Scene's first two handlers: full window, light blue. The greetings
  // line has not yet scrolled in while dt is 0.
  static void sky() {
    full_viewport(0, 0, 0, 0);
    greetings_scroll(0, 0, 0, 0);
  }

  // A still scene: the aeroplane level, no jumpers, every cloud parked
  // behind the camera of orbit `orbit`.
  static PlaneState still(double orbit) {
    PlaneState s;
    s.orbit = orbit;
    s.pitch_angle = kPi / 2;
    const PlaneCamera c = plane_camera(orbit, 13);
    for (CloudPosition& cl : s.clouds) cl = {-c.x * 1.5, 12, -c.z * 1.5};
    return s;
  }

  // still(0), looking along +x, with jumpers of age `age` hanging at the
  // (x, y) of `places`.
  struct Place {
    double x, y;
  };
  static PlaneState jumpers_at(std::initializer_list<Place> places, double age) {
    PlaneState s = still(0);
    for (const Place& p : places) {
      Jumper& j = s.jumpers[s.count++];
      j.x = p.x;
      j.y = p.y;
      j.age = age;
    }
    return s;
  }

  // Where a world point lands in the window (y from the bottom), and its
  // eye-space depth, for the camera of `s` in a calm order.
  struct Spot {
    int x, y;
    double depth;
  };
  static Spot project(const PlaneState& s, double x, double y, double z) {
    float m[16];
    plane_camera_matrix(plane_camera(s.orbit, 13), m);
    double e[3];
    for (int r = 0; r < 3; ++r) e[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    const double f = 1 / std::tan(22.5 * kPi / 180);
    const double nx = f / 1.3333333730697632 * e[0] / -e[2], ny = f * e[1] / -e[2];
    return {static_cast<int>((nx + 1) / 2 * kWidth), static_cast<int>((ny + 1) / 2 * kHeight), -e[2]};
  }
  static Rgba at(const Spot& p) { return test_pixel(p.x, p.y); }

  static Rgba frame(const PlaneState& s, const Spot& p) {
    sky();
    plane_draw(s, 13);
    return at(p);
  }
};

bool near(Rgba a, Rgba b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(PlaneGl, InitMakesFourListsAndTheCloudTextureFromTexture7) {
  const PlaneLists l = plane_scene_lists();
  const std::set<unsigned> lists = {l.body, l.wing, l.canopy, l.chute};
  EXPECT_EQ(lists.size(), 4u);
  for (unsigned list : lists) EXPECT_TRUE(glIsList(list)) << list;
  ASSERT_NE(l.cloud_texture, 0u);
  EXPECT_NE(l.cloud_texture, texture_id(7));

  // The copy was rewritten in place, and the texture holds exactly it.
  const uint8_t* copy = texture_copy(7);
  for (int p = 0; p < kCloudTextureSize * kCloudTextureSize; ++p) {
    ASSERT_EQ(copy[p * 4] & copy[p * 4 + 1] & copy[p * 4 + 2], 255) << p;
    ASSERT_EQ(copy[p * 4 + 3], texture7_before[p * 4 + 2]) << p;
  }
  std::vector<uint8_t> level0(kCloudTextureSize * kCloudTextureSize * 4);
  glBindTexture(GL_TEXTURE_2D, l.cloud_texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, level0.data());
  EXPECT_EQ(std::vector<uint8_t>(copy, copy + level0.size()), level0);
  GLint wrap_s = 0, wrap_t = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
  EXPECT_EQ(wrap_s, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(wrap_t, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlaneGl, AeroplaneSitsWhereTheCameraPutsIt) {
  // Broadside from either side: the hull's light grey at the origin, the
  // red tail fin (x 33..43 at height 7) on the left or the right of it, and
  // open sky at the top corners.
  const struct {
    double orbit;
    bool fin_on_the_right;
  } views[] = {{kPi / 2, false}, {3 * kPi / 2, true}};
  for (const auto& v : views) {
    const PlaneState s = still(v.orbit);
    const double side = v.orbit < kPi ? -1 : 1;  // the fin's face towards the camera
    const Spot origin = project(s, 0, 0, 0), fin = project(s, 38, 7, 3 * side);
    sky();
    plane_draw(s, 13);
    const Rgba hull = at(origin), red = at(fin);
    EXPECT_GT(hull.r, 200) << v.orbit;
    EXPECT_LE(std::abs(hull.r - hull.b), 4) << v.orbit;  // grey, not sky
    EXPECT_GT(red.r, red.g + 60) << v.orbit;
    EXPECT_GT(red.r, red.b + 60) << v.orbit;
    EXPECT_EQ(fin.x > origin.x, v.fin_on_the_right) << v.orbit;
    EXPECT_GT(fin.y, origin.y) << v.orbit;
    EXPECT_TRUE(near(test_pixel(4, kHeight - 4), kSky, 0));
    EXPECT_TRUE(near(test_pixel(kWidth - 4, kHeight - 4), kSky, 0));
  }
}

TEST_F(PlaneGl, HullIsLitFromTheViewerAndLeavesNoStateBehind) {
  // Broadside, the hull's side faces the camera: its grey 224 lit by 0.2
  // global and 0.2 light ambient and 0.7 diffuse at the camera's 15 degree
  // tilt.
  const PlaneState s = still(kPi / 2);
  sky();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, kWidth, kHeight);
  plane_draw(s, 13);
  const Rgba hull = at(project(s, 0, -3, -5));
  EXPECT_NEAR(hull.r, 224 * (0.4 + 0.7 * std::cos(15 * kPi / 180)), 14);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glDisable(GL_SCISSOR_TEST);
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT1, GL_FOG, GL_BLEND, GL_TEXTURE_2D, GL_CULL_FACE, GL_COLOR_MATERIAL})
    EXPECT_FALSE(glIsEnabled(cap)) << cap;
  GLboolean depth_mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  EXPECT_TRUE(depth_mask);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PlaneGl, PilotChuteUntilHalfASecondThenTheCanopy) {
  // Seen from ahead of the nose, a jumper below the aeroplane: the canopy's
  // crown reaches 5 to either side, the pilot chute only 2. The points are
  // on the faces towards the camera: x - 4 for the canopy, x - 2 for the
  // pilot chute.
  PlaneState s = jumpers_at({{0, -40}}, 0);
  const Spot crown = project(s, -4, -39, -4), centre = project(s, -2, -40, 0);
  s.jumpers[0].age = 0.49;
  EXPECT_TRUE(near(frame(s, crown), kSky, 0));
  EXPECT_FALSE(near(at(centre), kSky, 40));
  s.jumpers[0].age = 0.5;
  EXPECT_FALSE(near(frame(s, crown), kSky, 40));
  s.count = 0;  // inactive jumpers are not drawn
  EXPECT_TRUE(near(frame(s, crown), kSky, 0));
}

TEST_F(PlaneGl, AWalkerHangsBelowTheChuteInItsKindAndFrame) {
  // The figure hangs from 2 to 14 below the jumper's centre. Kind 2 wears a
  // red shirt, kind 0 a pale one; frames 1 and 3 are the same list.
  PlaneState s = jumpers_at({{0, -40}}, 1);
  const Spot top = project(s, -3, -42, 0), bottom = project(s, -3, -54, 0);
  const int x0 = top.x - 30, y0 = bottom.y - 4, w = 60, h = top.y - bottom.y + 8;
  ASSERT_GT(h, 40);
  auto figure = [&](int kind, double phase) {
    s.jumpers[0].kind = kind;
    s.jumpers[0].phase = phase;
    sky();
    plane_draw(s, 13);
    return test_read_pixels(x0, y0, w, h);
  };
  auto red_shirt = [](const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += px[i] > 120 && px[i + 1] < 60;
    return n;
  };
  auto drawn = [](const std::vector<uint8_t>& px) {
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4) n += !(px[i] == kSky.r && px[i + 1] == kSky.g && px[i + 2] == kSky.b);
    return n;
  };
  const std::vector<uint8_t> pale = figure(0, 0.5), red = figure(2, 0.5);
  EXPECT_GT(drawn(pale), 100);
  EXPECT_EQ(red_shirt(pale), 0);
  EXPECT_GT(red_shirt(red), 20);
  EXPECT_NE(figure(2, 0.5), figure(2, 2.5));  // the legs and arms swing
  EXPECT_EQ(figure(2, 1.2), figure(2, 3.9));
  s.count = 0;
  EXPECT_EQ(drawn(figure(2, 0.5)), 0);
}

TEST_F(PlaneGl, FarAwayTheJumpersFadeIntoTheSky) {
  // Two pilot chutes turned the same way, so lit alike: one 160 from the
  // eye, before the fog starts at 256, one about 330 away, partly fogged.
  const PlaneState s = jumpers_at({{50, -60}, {250, 35}}, 0);
  // The face towards the camera is 2 nearer than the chute's centre.
  const Spot near_chute = project(s, 48, -60, 0), far_chute = project(s, 248, 35, 0);
  ASSERT_LT(near_chute.depth, 256);
  ASSERT_GT(far_chute.depth, 300);
  sky();
  plane_draw(s, 13);
  const Rgba clear = at(near_chute), fogged = at(far_chute);
  EXPECT_FALSE(near(clear, kSky, 40));
  const double f = (512 - far_chute.depth) / 256;
  EXPECT_NEAR(fogged.g, f * clear.g + (1 - f) * kSky.g, 6);
  EXPECT_NEAR(fogged.b, f * clear.b + (1 - f) * kSky.b, 6);
  EXPECT_GT(fogged.b, clear.b + 20);
}

TEST_F(PlaneGl, CloudsAreSoftWhiteAndWriteNoDepth) {
  // One cloud in open sky beyond the aeroplane, unfogged and unfaded.
  PlaneState s = still(kPi / 2);
  s.clouds[0] = {0, 20, 150};
  const Spot centre = project(s, 0, 20, 150);
  // Half-size 16 across the view, in pixels (the same either way at 4:3).
  const int half = static_cast<int>(16 / std::tan(22.5 * kPi / 180) * (kHeight / 2) / centre.depth);
  ASSERT_GT(half, 20);
  ASSERT_LT(centre.y + half, kHeight);
  sky();
  plane_draw(s, 13);
  const std::vector<uint8_t> px = test_read_pixels(centre.x - half, centre.y - half, 2 * half, 2 * half);
  std::set<int> levels;
  int brighter = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    // White over blue: every channel at least the sky's, by the same share.
    ASSERT_GE(px[i], kSky.r - 1);
    ASSERT_GE(px[i + 2], kSky.b - 1);
    levels.insert(px[i]);
    brighter += px[i] > kSky.r + 8;
  }
  EXPECT_GT(levels.size(), 20u);  // soft: many levels, no hard mask
  EXPECT_GT(brighter, half * half / 2);
  // Outside the sprite the sky is untouched.
  EXPECT_TRUE(near(test_pixel(centre.x - half - 6, centre.y), kSky, 0));
  EXPECT_TRUE(near(test_pixel(centre.x + half + 6, centre.y), kSky, 0));
  // The cloud left the depth buffer clear.
  float depth = 0;
  glReadPixels(centre.x, centre.y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);
}

TEST_F(PlaneGl, TheSceneRunsOverTheGreetingsClear) {
  // The Scene as the show runs it, with the tables of the init: the clear
  // colour the scroller set survives, and jumpers come on every 8th row.
  for (int row = 0; row < 17; ++row) {
    full_viewport(13, row, 0, 0);
    greetings_scroll(13, row, 0, 0);
    plane_scene(13, row, 0, 1.0 / 60);
  }
  EXPECT_EQ(plane_scene_state().count, 3);
  float clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_NEAR(clear[2], 0.953f, 1e-3);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
