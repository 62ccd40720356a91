// Capture speed: frames per second of wall time for the first two orders of
// the show, into PNG frames and into a lossless video; and how fast a
// capture reaches a late start position, whose frames before it are made
// without drawing. The whole run is timed, start-up included, as a capture
// runs it.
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
    if (std::system(clear.c_str()) != 0) state.SkipWithError("cannot clear the output");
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

// Eight rows at 30 fps (25 frames), from the start and from the end of the
// show: the difference is the cost of the frames made, not drawn, before the
// late stretch, which the counters give per frame.
struct Stretch {
  long long made_before = 0;  // frames made (not drawn) before the first written
  double seconds = 0;
};

Stretch capture_stretch(benchmark::State& state, int from, int to) {
  const std::string out = "/tmp/invite-bench-capture-stretch";
  const std::string clear = "rm -rf '" + out + "'";
  if (std::system(clear.c_str()) != 0) state.SkipWithError("cannot clear the output");
  static long long first_written;
  first_written = -1;
  CaptureOptions options;
  options.out = out.c_str();
  options.fps = 30;
  options.from_position = from;
  options.to_position = to;
  options.on_frame = [](long long frame, int, bool written) {
    if (written && first_written < 0) first_written = frame;
  };
  const auto started = std::chrono::steady_clock::now();
  if (run_capture(options) != 0) state.SkipWithError("capture failed");
  Stretch s;
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  s.made_before = first_written;
  return s;
}

void BM_CaptureLateStretch(benchmark::State& state) {
  Stretch early, late;
  for (auto _ : state) {
    late = capture_stretch(state, song_position_make(29, 56), song_position_make(30, 0));
    state.PauseTiming();
    early = capture_stretch(state, song_position_make(0, 0), song_position_make(0, 8));
    state.ResumeTiming();
  }
  state.counters["early_s"] = early.seconds;
  state.counters["frames_before"] = static_cast<double>(late.made_before);
  if (late.made_before > 0) {
    const double per_frame = (late.seconds - early.seconds) / static_cast<double>(late.made_before);
    state.counters["us_per_frame_before"] = per_frame * 1e6;
  }
}

BENCHMARK(BM_CapturePng)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_CaptureMkv)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
// The time is that of `--capture DIR --from 29:56 --to 30:0 --fps 30`.
BENCHMARK(BM_CaptureLateStretch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
