// CPU cost of the town without GL: the world's start-up (map, walkers, cars,
// heading tables) and one frame step (lights, 96 walkers, 24 cars and the
// camera) as the handlers run it every town frame.
#include "scenes/town/town.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void town_world_start(benchmark::State& state) {
  auto world = std::make_unique<TownWorld>();
  for (auto _ : state) {
    town_world_init(world.get());
    benchmark::DoNotOptimize(world->walkers[0].x);
  }
}
BENCHMARK(town_world_start)->Unit(benchmark::kMicrosecond);

// One 60 Hz frame step in a shot of each kind; the town keeps running from
// frame to frame as in the show.
void town_frame_step(benchmark::State& state, int order, int row) {
  town_reset();
  town_step_update(5, 48, 0);  // the town's first frame is in order 5
  for (auto _ : state) benchmark::DoNotOptimize(town_step_update(order, row, 1.0 / 60));
}
BENCHMARK_CAPTURE(town_frame_step, preset_order_5, 5, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame_step, street_order_6, 6, 50)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame_step, orbit_order_11, 11, 10)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(town_frame_step, follow_order_17, 17, 10)->Unit(benchmark::kMicrosecond);

}  // namespace
