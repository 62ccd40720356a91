// GL cost of one frame of the aeroplane Scene at the full 640 x 480 in a
// hidden context (Mesa llvmpipe here, so a software rasterizer): the light
// blue clear, then the aeroplane, 32 jumpers and 256 blended cloud sprites,
// waited for with glFinish as the frame loop does. Calm clouds are 32 wide,
// those of the pulsing orders between 16 and 32.
//
// The frame runs in two forms side by side: before (second argument 0: the
// aeroplane's and the figures' lists one batch per box) and after (1: one
// batch per list, the show's form). Both draw the same pictures.
#include "runtime/arena.h"
#include "scenes/plane.h"
#include "scenes/town/town_models.h"
#include "screen/multitexture.h"
#include "support/gl_context.h"
#include "text/text_scenes.h"
#include "textures/texture_program.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

namespace {

bool ready() {
  static const bool ok = test_gl_open() && arena_init(kArenaSize) && texture_program_init() &&
                         (build_town_lists(), true) && plane_scene_init();
  return ok;
}

// The handler's two halves on a state of its own, so that the air holds
// 32 jumpers throughout: one joins every 8 frames of the warm-up, then the
// row stands still.
void plane_frame_gl(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int order = static_cast<int>(state.range(0));
  const TownListForm form = state.range(1) ? kListBatchPerModel : kListBatchPerBox;
  build_town_lists_as(form);
  plane_build_lists_as(form);
  PlaneState s = plane_scene_state();
  for (int frame = 0; frame < 256; ++frame) plane_step(&s, order, frame & 63, 1.0 / 60);
  for (auto _ : state) {
    full_viewport(order, 63, 0, 0);
    greetings_scroll(order, 63, 0, 0);
    plane_step(&s, order, 63, 1.0 / 60);
    plane_draw(s, order);
    glFinish();
  }
  state.counters["jumpers"] = s.count;
  build_town_lists();
  plane_build_lists_as(kListBatchPerModel);
}
BENCHMARK(plane_frame_gl)
    ->ArgNames({"order", "after"})
    ->ArgsProduct({{13, 15}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The clear alone, for comparison.
void sky_clear_gl(benchmark::State& state) {
  if (!ready()) {
    state.SkipWithError("no GL context");
    return;
  }
  for (auto _ : state) {
    full_viewport(13, 0, 0, 0);
    greetings_scroll(13, 0, 0, 0);
    glFinish();
  }
}
BENCHMARK(sky_clear_gl)->Unit(benchmark::kMicrosecond);

}  // namespace
