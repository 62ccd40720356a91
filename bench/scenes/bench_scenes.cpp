// CPU cost of the scenes' geometry, without GL: the cell list of one
// level-3 sponge (twelve of them are drawn at start-up) and the vertices of
// one frame of the morphing surface (48 x 48 quads, computed every frame).
#include "scenes/sponge_room.h"
#include "scenes/surface.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void sponge_cell_list(benchmark::State& state) {
  std::vector<SpongeCell> cells(kSpongeCellLimit);
  for (auto _ : state) benchmark::DoNotOptimize(sponge_cells(0, 2, cells.data(), kSpongeCellLimit));
}
BENCHMARK(sponge_cell_list)->Unit(benchmark::kMicrosecond);

void surface_frame_vertices(benchmark::State& state) {
  SurfaceVertex quad[4];
  float ph = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSurfaceSteps; ++i)
      for (int j = 0; j < kSurfaceSteps; ++j) {
        surface_quad(i, j, ph, 0.5f, quad);
        benchmark::DoNotOptimize(quad);
      }
    ph += 0.01f;
  }
}
BENCHMARK(surface_frame_vertices)->Unit(benchmark::kMicrosecond);

}  // namespace
