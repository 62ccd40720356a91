// GL cost of the town in a hidden context (Mesa llvmpipe here, so the
// figures are for a software rasterizer): the init routine, which builds the
// world and compiles every model and facade list, and one town frame into
// the off-screen region. Each iteration waits for the GL to finish, as the
// init sequence and the frame loop do before their swaps.
#include "runtime/arena.h"
#include "runtime/scene.h"
#include "runtime/timeline.h"
#include "scenes/town/town_frame.h"
#include "scenes/town/town_world.h"
#include "screen/multitexture.h"
#include "support/gl_context.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

bool ready() {
  static const bool ok = test_gl_open() && arena_init(kArenaSize) && texture_program_init() && town_init();
  return ok;
}

void town_init_routine(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    town_init();
    glFinish();
  }
}
BENCHMARK(town_init_routine)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame of a town Scene without its screen pass.
void town_frame(benchmark::State& state, SceneHandler handler, int order, int row) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  town_init();
  handler(5, 48, 0, 0);  // the town's first frame is in order 5
  for (auto _ : state) {
    clear_black(0, 0, 0, 0);
    offscreen_viewport(0, 0, 0, 0);
    handler(order, row, 0, 1.0 / 60);
    glFinish();
  }
}
BENCHMARK_CAPTURE(town_frame, grey_preset_order_5, town_grey, 5, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, grey_door_scene_order_6, town_grey, 6, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, colour_orbit_order_11, town_colour, 11, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, colour_follow_order_17, town_colour, 17, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
