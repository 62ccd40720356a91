// Overlay level logic, frame by frame, without GL.
#include "screen/overlays.h"

#include <gtest/gtest.h>

#include <span>

namespace {

// One call of an overlay: its arguments, the alpha it draws with and the
// level it keeps for the next frame.
struct Frame {
  int order, row;
  double dt;
  float drawn, after;
};

// Runs the frames in order on one fresh overlay state.
void run_frames(OverlayKind kind, std::span<const Frame> frames) {
  OverlayState s;
  for (size_t i = 0; i < frames.size(); ++i) {
    const Frame& f = frames[i];
    EXPECT_FLOAT_EQ(overlay_step(kind, &s, f.order, f.row, f.dt), f.drawn) << "frame " << i;
    EXPECT_FLOAT_EQ(s.level, f.after) << "frame " << i;
  }
}

TEST(Overlays, FlashRhythmFiresOnNewRhythmRows) {
  const Frame frames[] = {
      // order row  dt    drawn  after
      {0, 0, 0.0, 1.0f, 1.0f},   // first call: row 0 is new and a rhythm row; dt 0 keeps it
      {0, 0, 0.1, 1.0f, 0.8f},   // drawn at the level, then falls by 2 x dt
      {0, 0, 0.1, 0.8f, 0.6f},   // same row: no second flash
      {0, 1, 0.1, 0.6f, 0.4f},   // row 1 is no rhythm row
      {0, 2, 1.0, 0.4f, 0.0f},   // clamped at 0
      {0, 2, 0.0, 0.0f, 0.0f},
      {0, 6, 0.25, 1.0f, 0.5f},  // the next rhythm row
      {0, 54, 0.1, 0.5f, 0.3f},  // none after row 48
  };
  run_frames(kFlashRhythm, frames);
}

TEST(Overlays, FlashRow48FiresOncePerPassThroughRow48) {
  const Frame frames[] = {
      {0, 47, 0.1, 0.0f, 0.0f},
      {0, 48, 0.1, 1.0f, 0.925f},  // the triggering frame is drawn at full
      {0, 48, 0.1, 0.925f, 0.85f},
      {0, 48, 10.0, 0.85f, 0.0f},  // many frames on row 48: still one flash
      {0, 48, 0.1, 0.0f, 0.0f},
      {1, 0, 0.1, 0.0f, 0.0f},
      {1, 48, 0.0, 1.0f, 1.0f},    // the next pass through row 48
  };
  run_frames(kFlashRow48, frames);
}

TEST(Overlays, FlashBeatFollowsTheOrdersBeatList) {
  const Frame frames[] = {
      {0, 12, 0.1, 0.0f, 0.0f},    // order 0 has no list
      {1, 12, 0.1, 0.0f, 0.0f},    // same row 12 in a new order: not a new row, not looked at
      {1, 13, 0.1, 0.0f, 0.0f},
      {1, 27, 0.1, 1.0f, 0.6f},    // list 1; falls by 4 x dt
      {1, 28, 0.1, 0.6f, 0.2f},
      {1, 29, 0.1, 0.2f, 0.0f},
      {2, 12, 0.1, 0.0f, 0.0f},    // list 2 has no 12
      {2, 14, 0.1, 1.0f, 0.6f},
  };
  run_frames(kFlashBeat, frames);
}

TEST(Overlays, FadesRestartAtEveryNewOrder) {
  const Frame fast[] = {
      {3, 10, 0.1, 0.0f, 0.2f},   // first call: the order is new, level 0
      {3, 11, 0.1, 0.2f, 0.4f},   // same order keeps rising
      {3, 12, 0.0, 0.4f, 0.4f},   // dt 0 keeps the level
      {3, 13, 5.0, 0.4f, 1.0f},   // clamped at 1
      {3, 14, 0.1, 1.0f, 1.0f},   // stays black until the order changes
      {4, 0, 0.1, 0.0f, 0.2f},    // a new order drops it to 0 before drawing
  };
  run_frames(kFadeBlackFast, fast);
  const Frame slow[] = {
      {7, 0, 0.0, 0.0f, 0.0f},
      {7, 1, 0.8, 0.0f, 0.5f},    // 0.625 per second: black after 1.6 s
      {7, 2, 0.8, 0.5f, 1.0f},
      {6, 2, 0.4, 0.0f, 0.25f},   // any different order restarts it, also an earlier one
  };
  run_frames(kFadeBlackSlow, slow);
}

TEST(Overlays, LevelsStayWithinZeroAndOne) {
  for (int k = 0; k < kOverlayKinds; ++k) {
    OverlayState s;
    for (double dt : {0.0, 1e-9, 0.5, 1e6, 1e300}) {
      for (int row = 0; row < 64; ++row) {
        const float drawn = overlay_step(static_cast<OverlayKind>(k), &s, row / 8, row, dt);
        EXPECT_GE(drawn, 0.0f);
        EXPECT_LE(drawn, 1.0f);
        EXPECT_GE(s.level, 0.0f);
        EXPECT_LE(s.level, 1.0f);
      }
    }
  }
}

}  // namespace
