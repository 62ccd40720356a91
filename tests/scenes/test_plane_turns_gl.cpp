// The aeroplane's parts and the jumpers turned the way the scene means them,
// drawn unlit in a real context and read back: both wings 8 below the body,
// their roots against it and their swept tips away from it, mirror images of
// each other; a jumper turned by its spin about the vertical and tipped by
// 180 - spin about x.
#include "scenes/plane.h"

#include "data/plane_pictures.h"
#include "runtime/arena.h"
#include "scenes/town/town_models.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kView = 256;
constexpr double kHalf = 80;  // the ortho view spans -80..80 world units

class PlaneTurnsGl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(test_gl_open());
    ASSERT_TRUE(arena_init(kArenaSize));
    ASSERT_TRUE(texture_program_init());
    build_town_lists();
    ASSERT_EQ(plane_scene_init(), 1);
  }
  static void TearDownTestSuite() { arena_release(); }

  // Unlit, depth-tested, nothing culled, into a square with an orthographic
  // view; `turn_x` degrees about x first: 90 looks straight down on the
  // aeroplane (screen x = world x, screen y = -world z), 0 looks along -z
  // from in front of it (screen y = world y).
  static void begin(double turn_x) {
    glViewport(0, 0, kView, kView);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalf, kHalf, -kHalf, kHalf, -200, 200);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(turn_x, 1, 0, 0);
  }
  static std::vector<uint8_t> end() {
    glPopAttrib();
    return test_read_pixels(0, 0, kView, kView);
  }

  // The pixel over world (a, b) of the view: a along screen x, b along
  // screen y.
  static int px(double a) { return static_cast<int>((a + kHalf) / (2 * kHalf) * kView); }
  static const uint8_t* at(const std::vector<uint8_t>& p, double a, double b) {
    return &p[(px(b) * kView + px(a)) * 4];
  }
  static bool red(const uint8_t* q) { return q[0] > 100 && q[1] < 30 && q[2] < 40; }
  static bool grey(const uint8_t* q) { return q[0] > 150 && q[0] == q[1] && q[1] == q[2]; }
  static bool empty(const uint8_t* q) { return q[0] == 0 && q[1] == 0 && q[2] == 0; }
};

TEST_F(PlaneTurnsGl, WingsAreMirrorImagesWithTheirRootsAtTheBodyAndTipsSweptBack) {
  begin(90);
  plane_draw_aeroplane(0);
  const std::vector<uint8_t> top = end();

  // Mirror images across the body's middle plane z = 0.
  int off = 0;
  for (int y = 0; y < kView; ++y)
    for (int x = 0; x < kView; ++x)
      for (int k = 0; k < 3; ++k) off += top[(y * kView + x) * 4 + k] != top[((kView - 1 - y) * kView + x) * 4 + k];
  EXPECT_EQ(off, 0);

  // Screen y is -z. The red stripe of a wing's root (picture rows 0-2) shows
  // just beyond the body's sides (z 5..7) over the front part of the wing;
  // the tip, picture rows 31-32 at z 63..67, lies over x 8..22, behind the
  // middle (the nose is at -x); over the front the far span is empty.
  for (const double side : {1.0, -1.0}) {
    EXPECT_TRUE(red(at(top, -10, -6 * side))) << "root, side " << side;
    EXPECT_TRUE(grey(at(top, 13, -64 * side))) << "tip, side " << side;
    EXPECT_TRUE(empty(at(top, -15, -64 * side))) << "ahead of the tip, side " << side;
    EXPECT_TRUE(empty(at(top, 0, -70 * side))) << "beyond the tip, side " << side;
  }
}

TEST_F(PlaneTurnsGl, WingsHang8BelowTheBodysMiddle) {
  // Seen from in front, the span is a slab 2 thick from y -9 to -7 on both
  // sides, beyond the fuselage (10 high, -10..10, tail fin on top).
  begin(0);
  glRotated(90, 0, 1, 0);  // look along the fuselage, nose towards the viewer
  plane_draw_aeroplane(0);
  const std::vector<uint8_t> front = end();
  for (const double side : {1.0, -1.0}) {
    EXPECT_FALSE(empty(at(front, 40 * side, -8))) << side;
    EXPECT_TRUE(empty(at(front, 40 * side, -6.5))) << side;
    EXPECT_TRUE(empty(at(front, 40 * side, -9.5))) << side;
  }
}

// What a jumper of spin `spin` draws, turned as the scene means it: about
// the vertical by spin + 90, then about x by 180 - spin.
void reference_jumper(const Jumper& j) {
  const PlaneLists lists = plane_scene_lists();
  glPushMatrix();
  glTranslated(j.x, j.y, 0);
  glRotated(j.spin + 90, 0, 1, 0);
  glRotated(180 - j.spin, 1, 0, 0);
  glCallList(jumper_open(j) ? lists.canopy : lists.chute);
  glColor4f(0, 0, 0, 1);
  glBegin(GL_LINES);
  for (const RiggingLine& l : jumper_open(j) ? kCanopyRigging : kChuteRigging) {
    glVertex3fv(l.from);
    glVertex3fv(l.to);
  }
  glEnd();
  glTranslated(0, 8, 0);
  glRotated(90, 0, 1, 0);
  glCallList(pedestrian_lists()[jumper_figure(j)]);
  glPopMatrix();
}

TEST_F(PlaneTurnsGl, JumpersTurnBySpinPlus90AndTipBy180MinusSpin) {
  const struct {
    double spin, age;
  } cases[] = {{0, 1}, {37.5, 1}, {90, 1}, {-61, 1}, {200, 1}, {0, 0.2}};
  for (const auto& c : cases)
    for (const double turn_x : {0.0, 90.0}) {
      Jumper j;
      j.x = 3;
      j.y = -2;
      j.kind = 2;
      j.phase = 0.5;
      j.spin = c.spin;
      j.age = c.age;
      begin(turn_x);
      plane_draw_jumper(j);
      const std::vector<uint8_t> drawn = end();
      begin(turn_x);
      reference_jumper(j);
      const std::vector<uint8_t> expected = end();
      int lit = 0;
      for (size_t i = 0; i < expected.size(); i += 4) lit += expected[i] | expected[i + 1] | expected[i + 2];
      EXPECT_GT(lit, 50) << "spin " << c.spin;
      EXPECT_TRUE(drawn == expected) << "spin " << c.spin << " age " << c.age << " view " << turn_x;
    }
}

}  // namespace
