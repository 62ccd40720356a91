// Per-frame cost of the blob grid: the field and the stamp in plain code, and
// the whole three-handler frame drawn into a 256 x 256 viewport of a hidden
// context (Mesa llvmpipe here, so a software rasterizer), waited for with
// glFinish as the frame loop does.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <array>

#include "runtime/arena.h"
#include "scenes/figure_grid.h"
#include "support/gl_context.h"

namespace {

void BM_BlobField(benchmark::State& state) {
  std::array<uint8_t, kGridCells> cells{};
  BlobAngles angles;
  for (auto _ : state) {
    blob_angles_advance(&angles, 1.0 / 60);
    blob_field_fill(cells.data(), angles);
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_BlobField);

void BM_GridFrameGl(benchmark::State& state) {
  static const bool ready = test_gl_open() && arena_init(kArenaSize) && figure_grid_init();
  if (!ready) {
    state.SkipWithError("no GL context");
    return;
  }
  glViewport(0, 0, 256, 256);
  for (auto _ : state) {
    figure_grid_blobs(1, 0, 0, 1.0 / 60);
    figure_grid_stamp(1, 0, 0, 1.0 / 60);
    figure_grid_draw(1, 0, 0, 1.0 / 60);
    glFinish();
  }
}
BENCHMARK(BM_GridFrameGl)->Unit(benchmark::kMicrosecond);

}  // namespace
