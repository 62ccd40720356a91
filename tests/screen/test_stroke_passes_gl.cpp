// Pattern indices of the stroke passes, from the first frame of the process.
#include "screen/passes.h"

#include "pass_fixture.h"

#include <algorithm>
#include <vector>

namespace {

// Replaces the stroke patterns with flat levels, so that whatever the jitter
// a white image comes out at (255 - level) x 4, which names the pattern.
void flatten_stroke_patterns() {
  std::vector<uint8_t> flat(kPatternBytes);
  for (int k = 0; k < 8; ++k) {
    std::fill(flat.begin(), flat.end(), static_cast<uint8_t>(200 + 4 * k));
    glBindTexture(GL_TEXTURE_2D, pattern_texture(static_cast<PatternImage>(kLineGrey0 + k)));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, flat.data());
  }
}

// The stroke pattern the last pass used: grey 0..3 as 0..3, coloured 0..3
// as 4..7. Pattern k comes out at (255 - (200 + 4 k)) x 4 = 220 - 16 k.
int pattern_shown() {
  const int out = test_pixel(320, 240).r;
  return (220 - out + 8) / 16;
}

TEST_F(PassFixture, StrokePassesAdvanceTheirOwnPatternOnlyWhenDrawn) {
  flatten_stroke_patterns();
  const struct {
    void (*pass)(int, int, double, double);
    int order, row;
    int shown;  // grey 0..3, coloured 4..7
  } frames[] = {
      {screen_strokes, 0, 0, 1},          // the first frame uses pattern 1
      {screen_strokes, 0, 0, 2},
      {screen_colour_strokes, 0, 0, 5},   // the coloured set has its own index
      {screen_strokes, 0, 0, 3},
      {screen_strokes, 0, 0, 0},          // wraps after 3
      {screen_strokes_beat, 5, 0, 1},     // order 5, row 0: no beat, grey
      {screen_strokes_beat, 5, 0, 2},
      {screen_strokes_beat, 5, 4, 6},     // beat row: coloured, its index goes on
      {screen_strokes_beat, 5, 4, 7},     // same row: no second flip
      {screen_strokes_beat, 5, 5, 4},
      {screen_strokes_beat, 5, 11, 3},    // beat row: grey again; it kept its index meanwhile
      {screen_colour_strokes, 0, 0, 5},
  };
  for (const auto& f : frames) {
    scene_of_grey(1);
    f.pass(f.order, f.row, 0, 0);
    EXPECT_EQ(pattern_shown(), f.shown) << f.order << ":" << f.row;
  }
}

}  // namespace
