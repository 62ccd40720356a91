// CPU cost of one frame of the aeroplane scene without GL: the motion step
// with 32 jumpers in the air and all 256 clouds, then the 256 camera-facing
// sprite quads the drawing computes, in a calm and in a pulsing order.
#include "runtime/random.h"
#include "scenes/plane.h"

#include <benchmark/benchmark.h>

namespace {

void plane_frame_logic(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  rand_seed(1);
  PlaneState s;
  plane_state_start(&s);
  s.count = 32;
  int row = 0;
  for (auto _ : state) {
    row = (row + 1) & 63;
    plane_step(&s, order, row, 1.0 / 60);
    s.count = 32;  // keep the air full
    float m[16];
    plane_camera_matrix(plane_camera(s.orbit, order), m);
    const double d = plane_sprite_half_width(s, order), e = plane_sprite_half_height(s, order);
    CloudQuad q;
    for (const CloudPosition& c : s.clouds) {
      cloud_sprite_quad(m, c.x, c.y, c.z, d, e, 1, &q);
      benchmark::DoNotOptimize(q);
    }
  }
}
BENCHMARK(plane_frame_logic)->Arg(13)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace
