// The threshold pass handlers in a real context, read back.
#include "screen/passes.h"

#include "runtime/random.h"
#include "screen/pattern_textures.h"
#include "pass_fixture.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// clamp((captured - pattern) x 4) for a white capture, over the whole window.
void expect_white_through(const std::vector<uint8_t>& pattern, const char* what) {
  const auto px = test_read_pixels(0, 0, 640, 480);
  for (int top = 0; top < 480; ++top)
    for (int x = 0; x < 640; ++x) {
      // The pattern repeats every 256 pixels with its row 0 at the window's top: pixel x 300, top
      // 260 is checked against column 44, row 4.
      const uint8_t* p = &pattern[((top % 256) * 256 + x % 256) * 4];
      const uint8_t* got = &px[((479 - top) * 640 + x) * 4];
      // A pattern level of 200 gives (255 - 200) x 4 = 220; levels of 191 and below all saturate
      // at 255.
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_NEAR(got[ch], std::min(255, (255 - p[ch]) * 4), 2) << what << " x " << x << " top " << top;
    }
}

TEST_F(PassFixture, DotPassesShowTheWavesThroughAWhiteImage) {
  std::vector<uint8_t> grey(kPatternBytes), colour(kPatternBytes);
  wave_images(grey.data(), colour.data());
  scene_of_grey(1);
  screen_dots(0, 0, 0, 0);
  expect_white_through(grey, "grey");
  scene_of_grey(1);
  screen_colour_dots(0, 0, 0, 0);
  expect_white_through(colour, "colour");
}

TEST_F(PassFixture, BlackStaysBlack) {
  // A captured 0 minus any pattern level clamps to 0, so the result holds wherever the stroke
  // passes place their pattern.
  for (auto pass : {screen_dots, screen_colour_dots, screen_strokes, screen_colour_strokes}) {
    scene_of_grey(0);
    pass(0, 0, 0, 0);
    const auto px = test_read_pixels(0, 0, 640, 480);
    for (size_t i = 0; i < px.size(); i += 4) ASSERT_EQ(px[i] | px[i + 1] | px[i + 2], 0) << i / 4;
  }
}

TEST_F(PassFixture, OnlyStrokePassesDrawFromTheSharedSequenceOnceAFrame) {
  rand_seed(7);
  // Braced initialisers run left to right, so sequence[n] is the number that follows n draws from
  // seed 7.
  const int sequence[2] = {rand_next(), rand_next()};
  const struct {
    void (*pass)(int, int, double, double);
    int draws;
  } cases[] = {{screen_strokes, 1}, {screen_colour_strokes, 1}, {screen_dots, 0}, {screen_colour_dots, 0}};
  for (const auto& c : cases) {
    scene_of_grey(0.5f);
    rand_seed(7);
    c.pass(0, 0, 0, 0);
    EXPECT_EQ(rand_next(), sequence[c.draws]);
  }
}

TEST_F(PassFixture, DotsBeatFlipsTheLookOnBeatRows) {
  std::vector<uint8_t> grey(kPatternBytes), colour(kPatternBytes);
  wave_images(grey.data(), colour.data());
  // Order 4 uses beat list 2: 4, 11, 14, ...
  const struct {
    // The frames depend on their order, as the look carries over between calls: row 4 flips to
    // colour, its repeat does not flip again, 11 flips back to grey and 14 to colour.
    int row;
    bool colour;
  } frames[] = {{0, false}, {4, true}, {4, true}, {5, true}, {11, false}, {12, false}, {14, true}};
  for (const auto& f : frames) {
    scene_of_grey(1);
    screen_dots_beat(4, f.row, 0, 0);
    expect_white_through(f.colour ? colour : grey, "row");
    // A failed ASSERT leaves only the helper, so the loop has to stop here itself; this also names
    // the row.
    if (HasFatalFailure()) FAIL() << "row " << f.row;
  }
}

}  // namespace
