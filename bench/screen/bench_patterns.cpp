// Start-up cost of the pattern images, without GL (single-threaded work).
#include "runtime/random.h"
#include "screen/patterns.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void ignore_image(void*, PatternImage, const uint8_t* rgba) { benchmark::DoNotOptimize(rgba); }

// Everything pattern_textures_init computes before its uploads.
void BM_PatternSeries(benchmark::State& state) {
  std::vector<uint8_t> first(kPatternBytes), second(kPatternBytes);
  for (auto _ : state) {
    pattern_series(first.data(), second.data(), ignore_image, nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PatternSeries)->Unit(benchmark::kMillisecond);

void BM_WaveImages(benchmark::State& state) {
  std::vector<uint8_t> grey(kPatternBytes), colour(kPatternBytes);
  for (auto _ : state) {
    wave_images(grey.data(), colour.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WaveImages)->Unit(benchmark::kMillisecond);

// One stroke pattern, continuing the sequence from the series' seed.
void BM_LinePattern(benchmark::State& state, void (*pattern)(uint8_t*)) {
  std::vector<uint8_t> image(kPatternBytes);
  rand_seed(0xDEADBEEF);
  for (auto _ : state) {
    pattern(image.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(BM_LinePattern, grey, line_pattern_grey)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LinePattern, colour, line_pattern_colour)->Unit(benchmark::kMillisecond);

}  // namespace
