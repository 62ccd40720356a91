// Capture speed: frames per second of wall time for the first two orders of
// the show, into PNG frames and into a lossless video. The whole run is
// timed, start-up included, as a capture runs it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "runtime/song_position.h"
#include "show/capture.h"

namespace {

void capture_to(benchmark::State& state, const char* suffix) {
  const std::string out = std::string("/tmp/invite-bench-capture") + suffix;
  int frames = 0;
  for (auto _ : state) {
    std::string clear = "rm -rf '" + out + "'";
    (void)std::system(clear.c_str());
    CaptureOptions options;
    options.out = out.c_str();
    options.fps = 60;
    options.to_position = song_position_make(2, 0);
    options.on_frame = [](long long, int, bool) {};
    if (run_capture(options) != 0) state.SkipWithError("capture failed");
    frames = static_cast<int>(2 * 64 * 6 * 787 * 60 / 44100);  // about 8.6 s of show at 60 fps
  }
  state.counters["frames_per_s"] = benchmark::Counter(frames, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CapturePng(benchmark::State& state) { capture_to(state, ""); }
void BM_CaptureMkv(benchmark::State& state) { capture_to(state, ".mkv"); }

BENCHMARK(BM_CapturePng)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CaptureMkv)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
