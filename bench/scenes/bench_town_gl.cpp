// GL cost of the town in a hidden 640 x 480 context (Mesa llvmpipe here, so
// the figures are for a software renderer): the init routine, which builds
// the world and compiles every model and facade list, and one town frame of
// each kind of shot. Each iteration waits for the GL to finish, as the init
// sequence and the frame loop do before their swaps.
//
// Every frame runs in two forms side by side: before (argument 0: one batch
// per box, every model of every copy drawn) and after (1: one batch per
// model, what cannot reach the screen skipped), the show's form. Both draw
// the same pictures.
#include "runtime/arena.h"
#include "runtime/scene.h"
#include "scenes/town/town.h"
#include "scenes/town/town_models.h"
#include "screen/multitexture.h"
#include "screen/passes.h"
#include "show/timeline.h"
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

// The town from its start with the lists and the skipping of one form.
void start_town(int after) {
  town_reset();
  build_town_lists_as(after ? kListBatchPerModel : kListBatchPerBox);
  town_set_culling(after);
}

// One frame of a town Scene without its screen pass, into the off-screen
// region (most town Scenes) or the whole window (the orbit at the end).
void town_frame(benchmark::State& state, SceneHandler handler, int order, int row, SceneHandler viewport) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int after = static_cast<int>(state.range(0));
  start_town(after);
  handler(5, 48, 0, 0);  // the town's first frame is in order 5
  for (auto _ : state) {
    viewport(0, 0, 0, 0);
    clear_black(0, 0, 0, 0);
    handler(order, row, 0, 1.0 / 60);
    glFinish();
  }
  start_town(1);
}
void offscreen(int order, int row, double time, double dt) { offscreen_viewport(order, row, time, dt); }
void whole_window(int order, int row, double time, double dt) { full_viewport(order, row, time, dt); }

BENCHMARK_CAPTURE(town_frame, preset_grey_order_5, town_grey, 5, 50, offscreen)
    ->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, door_scene_order_6, town_grey, 6, 50, offscreen)
    ->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, orbit_order_11, town_colour, 11, 10, whole_window)
    ->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, follow_order_17, town_colour, 17, 10, offscreen)
    ->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame, orbit_order_25, town_colour, 25, 10, whole_window)
    ->ArgName("after")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
