// The morphing surface without GL: slide-in, animation, light, texturing
// choice and the shape's vertices.
#include "scenes/surface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SurfaceSlide, MovesOnlyPastRow47AndStopsAtZero) {
  struct Case {
    float x, y;  // before
    int row;
    double dt;
    float want_x, want_y;
  };
  const Case cases[] = {
      {10, 10, 47, 0.25, 10, 10},       // still on row 47
      {10, 10, 48, 0.25, 7.5f, 7.5f},   // 10 units a second from row 48
      {10, 10, 63, 0.0, 10, 10},        // no time, no move
      {0.5f, 2, 63, 0.25, 0, 0},        // would pass 0: stops there
      {0, 0, 50, 1.0, 0, 0},            // stays at rest
      {-3, -1, 0, 0.0, 0, 0},           // below 0 is lifted on any row
  };
  for (const Case& c : cases) {
    SurfaceState s = surface_start();
    s.px = c.x;
    s.py = c.y;
    surface_slide(&s, c.row, c.dt);
    EXPECT_FLOAT_EQ(s.px, c.want_x) << "row " << c.row << " from " << c.x;
    EXPECT_FLOAT_EQ(s.py, c.want_y) << "row " << c.row << " from " << c.y;
    EXPECT_FLOAT_EQ(s.pz, -10) << "row " << c.row;
  }
}

TEST(SurfaceSlide, StartsOutOfSightAndReachesTheCentreInOneSecond) {
  SurfaceState s = surface_start();
  EXPECT_FLOAT_EQ(s.px, 10);
  EXPECT_FLOAT_EQ(s.py, 10);
  EXPECT_FLOAT_EQ(s.pz, -10);
  for (int frame = 0; frame < 60; ++frame) surface_slide(&s, 48 + frame / 4, 1.0 / 60);
  EXPECT_NEAR(s.px, 0, 1e-4);
  EXPECT_NEAR(s.py, 0, 1e-4);
}

TEST(SurfaceAnimate, PhaseTumbleAndWobble) {
  struct Case {
    float rot, ph;  // before
    double dt;
    float want_rot, want_ph, want_w;
  };
  const float pi = 3.141592f;
  const Case cases[] = {
      {0, 0, 0.25, 22.5f, 1.178097f, 0},           // w from the rot drawn: 0
      {90, 1, 0.0, 90, 1, pi},                     // w swings to pi at 90 degrees
      {270, 1, 0.0, 270, 1, -pi},                  // and to -pi at 270
      {350, 6.0f, 0.25, 12.5f, 0.894913f, std::sin(350 * 0.017453289f) * pi},  // both wrap
      {0, 0, 10.0, 180, 3.141592f, 0},             // a long frame wraps more than once
      {360, 6.283184f, 0.0, 360, 6.283184f, 0},    // a full turn is not above one turn
  };
  for (const Case& c : cases) {
    SurfaceState s = surface_start();
    s.rot = c.rot;
    s.ph = c.ph;
    surface_animate(&s, c.dt);
    EXPECT_NEAR(s.rot, c.want_rot, 1e-4) << "rot " << c.rot << " dt " << c.dt;
    EXPECT_NEAR(s.ph, c.want_ph, 1e-4) << "rot " << c.rot << " dt " << c.dt;
    EXPECT_NEAR(s.w, c.want_w, 1e-5) << "rot " << c.rot << " dt " << c.dt;
  }
}

TEST(SurfaceLight, BrightBeforeOrder4DimmerWithAmbientFrom4) {
  struct Case {
    int order;
    float ambient, diffuse;
  };
  const Case cases[] = {{0, 0, 1}, {3, 0, 1}, {4, 0.2f, 0.7f}, {5, 0.2f, 0.7f}};
  for (const Case& c : cases) {
    const SurfaceLight& l = surface_light(c.order);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(l.ambient[i], c.ambient) << "order " << c.order;
      EXPECT_FLOAT_EQ(l.diffuse[i], c.diffuse) << "order " << c.order;
    }
    EXPECT_FLOAT_EQ(l.ambient[3], 1);
    EXPECT_FLOAT_EQ(l.diffuse[3], 1);
  }
}

TEST(SurfaceTexturing, PlainAndTexturedIgnoreTheBeat) {
  BeatToggle beat;
  for (int row : {0, 4, 11, 12}) {
    EXPECT_EQ(surface_texturing(kLookPlain, &beat, 2, row), 0) << row;
    EXPECT_EQ(surface_texturing(kLookTextured, &beat, 2, row), 1) << row;
  }
  EXPECT_EQ(beat.toggle, 0);  // their frames left the beat look alone
}

TEST(SurfaceTexturing, BeatLookFlipsOncePerNewBeatRow) {
  // Beat rows of order 4 (as of 2): 4, 11, 14, 20, ...; of order 5: ... 58, 59.
  const struct {
    int order, row, textured;
  } frames[] = {
      {4, 0, 0},   // first call off the list: untextured
      {4, 0, 0},
      {4, 3, 0},
      {4, 4, 1},   // first listed row: on
      {4, 4, 1},   // same row again: no second flip
      {4, 5, 1},   // stays on until the next listed row
      {4, 11, 0},  // off
      {4, 14, 1},
      {5, 58, 0},  // orders of list 3
      {5, 59, 1},
  };
  BeatToggle beat;
  for (const auto& f : frames)
    EXPECT_EQ(surface_texturing(kLookBeatTextured, &beat, f.order, f.row), f.textured) << f.order << ":" << f.row;
}

TEST(SurfaceShape, RadiusStaysWithin0And4) {
  for (float ph : {0.0f, 1.3f, 5.9f})
    for (float w : {-3.141592f, 0.0f, 2.0f})
      for (int i = 0; i <= kSurfaceSteps; ++i)
        for (int j = 0; j <= kSurfaceSteps; ++j) {
          const float r = surface_radius(i * kSurfaceDTheta, j * kSurfaceDPhi, ph, w);
          EXPECT_GE(r, 0.0f);
          EXPECT_LE(r, 4.0f);
        }
}

TEST(SurfaceShape, TopRingMeetsTheAxisAtHeightsThatVaryWithTheta) {
  const float ph = 0.7f, w = 0.4f;
  float lowest = 4, highest = 0;
  for (int i = 0; i < kSurfaceSteps; ++i) {
    const float theta = i * kSurfaceDTheta;
    const SurfaceVertex v = surface_vertex(theta, 0, ph, w);
    EXPECT_FLOAT_EQ(v.position[0], 0) << i;
    EXPECT_FLOAT_EQ(v.position[2], 0) << i;
    EXPECT_FLOAT_EQ(v.position[1], surface_radius(theta, 0, ph, w)) << i;
    lowest = std::fmin(lowest, v.position[1]);
    highest = std::fmax(highest, v.position[1]);
  }
  EXPECT_GT(highest - lowest, 0.5f);
}

TEST(SurfaceShape, QuadCornersFollowTheGridAndCloseAroundTheAxis) {
  const float ph = 2.0f, w = -1.0f;
  SurfaceVertex q[4];
  surface_quad(5, 7, ph, w, q);
  const float theta = 5 * kSurfaceDTheta, phi = 7 * kSurfaceDPhi;
  const float corners[4][2] = {{theta, phi},
                               {theta + kSurfaceDTheta, phi},
                               {theta + kSurfaceDTheta, phi + kSurfaceDPhi},
                               {theta, phi + kSurfaceDPhi}};
  for (int c = 0; c < 4; ++c) {
    const SurfaceVertex v = surface_vertex(corners[c][0], corners[c][1], ph, w);
    for (int a = 0; a < 3; ++a) EXPECT_FLOAT_EQ(q[c].position[a], v.position[a]) << "corner " << c;
  }
  // The last quad of a ring ends where the first begins; the last ring ends
  // at the bottom pole.
  SurfaceVertex first[4], last[4];
  for (int j = 0; j < kSurfaceSteps; ++j) {
    surface_quad(0, j, ph, w, first);
    surface_quad(kSurfaceSteps - 1, j, ph, w, last);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(last[1].position[a], first[0].position[a], 1e-5) << "ring " << j;
      EXPECT_NEAR(last[2].position[a], first[3].position[a], 1e-5) << "ring " << j;
    }
  }
  surface_quad(9, kSurfaceSteps - 1, ph, w, last);
  EXPECT_NEAR(last[2].position[0], 0, 1e-5);
  EXPECT_NEAR(last[2].position[2], 0, 1e-5);
  EXPECT_LT(last[2].position[1], 0);
}

TEST(SurfaceShape, TextureCoordinatesSpanHalfTurns) {
  const struct {
    float theta, phi, s, t;
  } cases[] = {
      {0, 0, 1, 0.5f},                     // top pole, start of the ring
      {3.1415927f, 1.5707964f, 0.5f, 0.853553f},  // half way round, equator
      {6.2831855f, 3.1415927f, 0, 1},      // end of the ring, bottom pole
  };
  for (const auto& c : cases) {
    const SurfaceVertex v = surface_vertex(c.theta, c.phi, 0, 0);
    EXPECT_NEAR(v.texcoord[0], c.s, 1e-5) << c.theta;
    EXPECT_NEAR(v.texcoord[1], c.t, 1e-5) << c.phi;
  }
}

TEST(SurfaceShape, NormalsAreFiniteAndFaceOutwards) {
  // The radius is a function of direction, so the outward side is the side
  // of the position vector. The pole vertices lie on the axis, where only
  // finiteness is asked.
  for (float ph : {0.0f, 3.0f})
    for (float w : {0.0f, -2.5f})
      for (int i = 0; i < kSurfaceSteps; ++i)
        for (int j = 0; j < kSurfaceSteps; ++j) {
          SurfaceVertex q[4];
          surface_quad(i, j, ph, w, q);
          for (const SurfaceVertex& v : q) {
            for (float n : v.normal) {
              ASSERT_TRUE(std::isfinite(n)) << i << "," << j;
            }
            const float out = v.normal[0] * v.position[0] + v.normal[1] * v.position[1] + v.normal[2] * v.position[2];
            const float off_axis = std::hypot(v.position[0], v.position[2]);
            if (off_axis > 0.05f) {
              EXPECT_GT(out, 0.0f) << i << "," << j;
            }
          }
        }
}

}  // namespace
