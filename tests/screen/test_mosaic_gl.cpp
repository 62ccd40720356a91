// screen_tiles in a real context, frame by frame from the start of the process.
#include "screen/mosaic.h"

#include "pass_fixture.h"
#include "runtime/random.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Tile {
  int x, y, x2, y2;
};

void collect(void* context, int x, int y, int x2, int y2) {
  static_cast<std::vector<Tile>*>(context)->push_back({x, y, x2, y2});
}

// The region as a scene might draw it: red = texel column, green = texel
// row from the top, blue 128.
void draw_gradient_scene() {
  std::vector<uint8_t> img(256 * 256 * 4);
  for (int r = 0; r < 256; ++r)  // GL rows, from the bottom
    for (int x = 0; x < 256; ++x) {
      uint8_t* p = &img[(r * 256 + x) * 4];
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(255 - r), p[2] = 128, p[3] = 255;
    }
  scene_of_image(img);
}

// Every tile is one flat colour, that of its top-left texel (to within the
// linear filter's blend with the next texel).
void expect_flat_tiles(const std::vector<Tile>& tiles) {
  const auto px = test_read_pixels(0, 0, 640, 480);
  for (const Tile& t : tiles) {
    // Pixels whose centres lie strictly inside the tile (a centre on an
    // edge may go either way), in rows from the top.
    const int left = static_cast<int>(std::floor(t.x * 2.5 - 0.5)) + 1;
    const int right = std::min(640, static_cast<int>(std::ceil(t.x2 * 2.5 - 0.5)));
    const int top = static_cast<int>(std::floor(t.y * 1.875 - 0.5)) + 1;
    const int bottom = std::min(480, static_cast<int>(std::ceil(t.y2 * 1.875 - 0.5)));
    if (left >= right || top >= bottom) continue;  // too small to own a pixel
    const uint8_t* first = &px[((479 - top) * 640 + left) * 4];
    ASSERT_NEAR(first[0], t.x, 1) << "tile " << t.x << "," << t.y;
    ASSERT_NEAR(first[1], t.y, 1) << "tile " << t.x << "," << t.y;
    for (int row = top; row < bottom; ++row)
      for (int col = left; col < right; ++col) {
        const uint8_t* p = &px[((479 - row) * 640 + col) * 4];
        ASSERT_TRUE(p[0] == first[0] && p[1] == first[1] && p[2] == first[2])
            << "tile " << t.x << "," << t.y << " pixel " << col << "," << row;
      }
  }
}

// The layout screen_tiles must draw from `seed` at a phase.
std::vector<Tile> layout_at(double phase, uint32_t seed) {
  int w, h;
  tiles_max_sizes(phase, &w, &h);
  std::vector<Tile> tiles;
  rand_seed(seed);
  mosaic_layout(w, h, collect, &tiles);
  return tiles;
}

int next_after_layout(double phase, uint32_t seed) {
  layout_at(phase, seed);
  return rand_next();
}

TEST_F(PassFixture, ScreenTilesFollowsItsPhase) {
  const double pi = 3.141592653589793;
  const struct {
    double dt;
    double phase;  // after the frame's step
    bool check_pixels;
  } frames[] = {
      {0.0, 0.0, true},           // first frame, dt 0: phase 0, tiles up to 16 x 16
      {0.0, 0.0, false},          // dt 0 keeps it
      {pi / 8, pi, true},         // half a turn: max_w 0, clamped to 1 texel wide
      {0.0, pi, false},
      {1e300, tiles_phase_step(pi, 1e300), false},  // a huge step is brought back into range
  };
  uint32_t seed = 500;
  for (const auto& f : frames) {
    draw_gradient_scene();
    rand_seed(++seed);
    screen_tiles(0, 0, 0, f.dt);
    // The handler drew exactly the layout of the expected phase.
    const int next = rand_next();
    EXPECT_EQ(next, next_after_layout(f.phase, seed)) << "dt " << f.dt;
    if (f.check_pixels) expect_flat_tiles(layout_at(f.phase, seed));
  }
}

}  // namespace
