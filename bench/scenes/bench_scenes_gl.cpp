// GL cost of the sponge room and the surface in a hidden context (Mesa
// llvmpipe here, so the figures are for a software rasterizer). Each
// iteration waits for the GL to finish, as the init sequence and the frame
// loop do before their swaps.
#include "scenes/sponge_room.h"
#include "scenes/surface.h"
#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
#include "support/gl_context.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

bool ready() {
  static const bool ok = test_gl_open() && sponge_room_init() && surface_init();
  return ok;
}

// The start-up picture: twelve level-3 sponges (96000 cell cubes) in fog,
// the read-back, the mirror and the mipmaps of the room texture; before
// (argument 0: every cell cube) and after (1: only the cubes that can reach
// the quarter of the picture kept, the show's form), side by side. Both
// make the same room texture.
void room_init(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  const bool after = state.range(0);
  for (auto _ : state) {
    if (after)
      sponge_room_init();
    else
      sponge_room_init_every_cell();
    glFinish();
  }
}
BENCHMARK(room_init)->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);

// One frame of a room Scene without its screen pass: the room, then the
// blob over it, into the off-screen region.
void run_frame(benchmark::State& state, SceneHandler scene) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    clear_black(0, 0, 0, 0);
    offscreen_viewport(0, 0, 0, 0);
    scene(4, 50, 0, 1.0 / 60);
    glFinish();
  }
}

void room_only(int order, int row, double time, double dt) { sponge_room(order, row, time, dt); }
void room_and_blob(int order, int row, double time, double dt) {
  sponge_room(order, row, time, dt);
  surface_textured(order, row, time, dt);
}
void nothing(int, int, double, double) {}

BENCHMARK_CAPTURE(run_frame, clear_only, nothing)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_frame, room, room_only)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(run_frame, room_and_surface, room_and_blob)->Unit(benchmark::kMicrosecond);

}  // namespace
