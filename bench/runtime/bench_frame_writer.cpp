// One capture frame written as a PNG file: the opaque writer the capture
// uses (RGB, unfiltered, libdeflate level 1) against the RGBA writer at
// zlib level 1 with libpng's adaptive filters, which captures used before.
// The picture is a smooth gradient under a band of noise and flat stripes,
// a mix of what the show's frames hold.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_write.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

const std::vector<unsigned char>& frame() {
  static const std::vector<unsigned char> pixels = [] {
    std::vector<unsigned char> p(size_t{kWidth} * kHeight * 4);
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        unsigned char* q = &p[(size_t{static_cast<size_t>(y)} * kWidth + x) * 4];
        seed = seed * 1664525u + 1013904223u;
        const bool noisy = y > 200 && y < 260;
        q[0] = static_cast<unsigned char>(noisy ? seed >> 24 : x * 255 / kWidth);
        q[1] = static_cast<unsigned char>(noisy ? seed >> 16 : y * 255 / kHeight);
        q[2] = static_cast<unsigned char>((x / 32) % 2 ? 200 : 40);
        q[3] = 255;
      }
    return p;
  }();
  return pixels;
}

std::string scratch_path() { return "/tmp/invite_bench_frame_" + std::to_string(getpid()) + ".png"; }

void BM_FrameOpaque(benchmark::State& state) {
  const std::string path = scratch_path();
  for (auto _ : state)
    if (!png_write_opaque(path.c_str(), frame().data(), kWidth, kHeight, kWidth * 4, true)) {
      state.SkipWithError("the frame cannot be written");
      break;
    }
  std::remove(path.c_str());
}
BENCHMARK(BM_FrameOpaque)->Unit(benchmark::kMillisecond);

void BM_FrameRgbaLevel1(benchmark::State& state) {
  const std::string path = scratch_path();
  for (auto _ : state)
    if (!png_write_rgba(path.c_str(), frame().data(), kWidth, kHeight, kWidth * 4, true, 1)) {
      state.SkipWithError("the frame cannot be written");
      break;
    }
  std::remove(path.c_str());
}
BENCHMARK(BM_FrameRgbaLevel1)->Unit(benchmark::kMillisecond);

}  // namespace
