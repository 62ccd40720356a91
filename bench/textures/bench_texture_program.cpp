// The built-in texture program without GL, on one core, and its costliest
// operators on their own. Target for the whole program: under 100 ms.
#include <benchmark/benchmark.h>

#include "textures/texture_program.h"

namespace {

// Times the whole built-in texture program, then single instructions handed to run_texture_program
// as eight bytes. The first benchmark swaps in an uploader that ignores its pixels and returns 1,
// and resets the program inside the timed loop, so the reset counts. The second resets once and
// runs a noise instruction before its loop, so neither is timed.
unsigned no_gl_upload(const unsigned char*) { return 1; }

void BM_BuiltinTextureProgram(benchmark::State& state) {
  texture_set_uploader(no_gl_upload);
  for (auto _ : state) {
    texture_program_reset();
    benchmark::DoNotOptimize(run_builtin_texture_program());
  }
  // The uploader setting outlasts this function, so it is cleared for the benchmarks that follow.
  texture_set_uploader(nullptr);
  state.SetLabel("67 instructions, 8 uploads without GL");
}
BENCHMARK(BM_BuiltinTextureProgram)->Unit(benchmark::kMillisecond);

// One instruction of the built-in program, run repeatedly on filled slots.
void BM_Operator(benchmark::State& state, TextureInstruction ins) {
  texture_program_reset();
  // Byte order is opcode, d, a, b, p0 to p3: blur_52 becomes 14, 1, 0, 0, 52, 0, 0, 0.
  const unsigned char bytes[8] = {ins.opcode, ins.d, ins.a, ins.b, ins.p0, ins.p1, ins.p2, ins.p3};
  // Same opcode as value_noise_16, but with 0 instead of 1 in the second byte.
  const unsigned char noise[8] = {2, 0, 0, 0, 3, 1, 2, 0};
  run_texture_program(noise, 8);
  for (auto _ : state) benchmark::DoNotOptimize(run_texture_program(bytes, 8));
}
BENCHMARK_CAPTURE(BM_Operator, cells_32_points, TextureInstruction{18, 1, 0, 0, 32, 128, 128, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, plasma_fractal, TextureInstruction{16, 1, 0, 0, 16, 255, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, value_noise_16, TextureInstruction{2, 1, 0, 0, 3, 255, 169, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, blur_52, TextureInstruction{14, 1, 0, 0, 52, 0, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, hsv_adjust, TextureInstruction{12, 1, 0, 0, 128, 128, 255, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, sine_warp, TextureInstruction{5, 1, 0, 0, 186, 190, 0, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Operator, blend, TextureInstruction{17, 1, 0, 0, 2, 110, 0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
