// GL cost of one screen pass per frame, in a hidden context (Mesa llvmpipe
// here, so the figures are for a software rasterizer). Each iteration draws
// a stand-in scene into the off-screen region, runs the pass and waits for
// the GL to finish, as the frame loop does before its swap; the stand-in
// alone is measured too, to subtract.
#include "runtime/arena.h"
#include "screen/mosaic.h"
#include "screen/multitexture.h"
#include "screen/pass_fixture.h"  // the tests' stand-in scene
#include "screen/passes.h"
#include "screen/pattern_textures.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

bool ready() {
  static const bool ok = test_gl_open() && multitexture_init() && arena_init(kArenaSize) && pattern_textures_init();
  return ok;
}

void no_pass(int, int, double, double) {}

// The mosaic at its worst: every tile a single texel (65536 quads).
void tiles_of_one_texel(int, int, double, double) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  pass_projection();
  capture_frame(capture_texture());
  draw_tile_mosaic(capture_texture(), 1, 1);
  glPopAttrib();
}

void run_pass(benchmark::State& state, void (*pass)(int, int, double, double)) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    scene_of_grey(0.6f);  // a cheap stand-in scene
    pass(0, 0, 0, 0);
    glFinish();
  }
}

BENCHMARK_CAPTURE(run_pass, scene_only, no_pass)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_pass, screen_dots, screen_dots)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_pass, screen_colour_strokes, screen_colour_strokes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_pass, screen_tiles_16, screen_tiles)->Unit(benchmark::kMicrosecond);  // dt 0: phase 0, 16 x 16 tiles
BENCHMARK_CAPTURE(run_pass, screen_tiles_1, tiles_of_one_texel)->Unit(benchmark::kMicrosecond);

}  // namespace
