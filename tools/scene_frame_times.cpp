// Frame times of the whole show per Scene, as the capture mode renders it.
//
//   scene_frame_times [FPS] [--png]
//
// Runs the show through the capture mode at FPS frames a second (default
// 60) without writing any frame, and times every frame from one to the
// next: the Scene's handlers, glFinish, the window messages and the
// soundtrack blocks the frame needs (no read-back, no PNG, no encoder).
// With --png every frame is also read back and compressed as a PNG frame
// of a capture is (to /dev/null), on the same thread.
// Prints per Scene of the built-in Timeline its frame count, the median,
// 95th percentile and largest frame time in milliseconds and the mean
// processor time of a frame (all threads of the process), then the whole
// run's wall time against the show's length, and the processor means as
// rows of the table that balances a capture shared between processes
// (show/parallel_capture.cpp's kFrameCosts: measure it under
// LP_NUM_THREADS=0 with --png, as its children run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/png_write.h"

#include "runtime/song_position.h"
#include "show/capture.h"
#include "show/timeline_table.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<int> scene_starts;          // SongPosition of each Scene
std::vector<std::vector<double>> times;  // milliseconds, per Scene
std::vector<double> cpu;                 // processor milliseconds, per Scene
Clock::time_point last;
std::clock_t last_cpu = 0;
bool started = false;

void read_timeline() {
  const int n = static_cast<int>(sizeof kTimelineStream / sizeof kTimelineStream[0]);
  for (int i = 0; i < n;) {
    const int start = kTimelineStream[i], count = kTimelineStream[i + 1];
    if (count == 0) break;  // the closing entry
    scene_starts.push_back(start);
    i += 2 + count;
    i += 1 + kTimelineStream[i];  // the extra handlers
  }
  times.resize(scene_starts.size());
  cpu.resize(scene_starts.size());
}

int scene_of(int position) {
  int scene = 0;
  while (scene + 1 < static_cast<int>(scene_starts.size()) && scene_starts[scene + 1] <= position) ++scene;
  return scene;
}

// Called after each frame is drawn: the time since the last call belongs to
// the frame just drawn.
void on_frame(long long, int position, bool) {
  const Clock::time_point now = Clock::now();
  const std::clock_t now_cpu = std::clock();
  const int scene = scene_of(position);
  // Every frame but the show's very first (which follows the start-up).
  if (started) {
    times[scene].push_back(std::chrono::duration<double, std::milli>(now - last).count());
    cpu[scene] += 1000.0 * static_cast<double>(now_cpu - last_cpu) / CLOCKS_PER_SEC;
  }
  started = true;
  last = now;
  last_cpu = now_cpu;
}

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t k = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(k, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  const bool png = argc > 1 && std::strcmp(argv[argc - 1], "--png") == 0;
  const int fps = argc > (png ? 2 : 1) ? std::atoi(argv[1]) : 60;
  if (fps < 1 || fps > 240 || argc > (png ? 3 : 2)) {
    std::fprintf(stderr, "usage: %s [FPS] [--png]\n", argv[0]);
    return 2;
  }
  read_timeline();
  // Every frame of the show drawn, none read back: a capture to memory
  // that wants no frame. (A stretch past the show's end would draw none:
  // frames before a stretch are only stepped.)
  CaptureOptions options;
  options.fps = fps;
  options.on_frame = on_frame;
  options.wants = [](long long, int) { return false; };
  if (png) {
    options.wants = nullptr;
    options.on_pixels = [](long long, int, const unsigned char* rgba) {
      png_write_opaque("/dev/null", rgba, 640, 480, 640 * 4, true);
    };
  }
  const Clock::time_point t0 = Clock::now();
  run_capture(options);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();

  std::printf("| Scene | start | frames | median ms | p95 ms | max ms | mean cpu ms |\n|---|---|---|---|---|---|---|\n");
  long long frames = 0;
  for (size_t i = 0; i < times.size(); ++i) {
    const std::vector<double>& t = times[i];
    frames += static_cast<long long>(t.size());
    const double worst = t.empty() ? 0 : *std::max_element(t.begin(), t.end());
    std::printf("| %zu | %s | %zu | %.1f | %.1f | %.1f | %.1f |\n", i, song_position_text(scene_starts[i]).text,
                t.size(), quantile(t, 0.5), quantile(t, 0.95), worst, t.empty() ? 0.0 : cpu[i] / t.size());
  }
  const double show = static_cast<double>(frames) / fps;
  std::printf("%lld frames, %.1f s of show in %.1f s with start-up: %.2f x real time\n", frames, show, wall,
              wall > 0 ? show / wall : 0.0);
  std::printf("processor time by Scene:\n");
  for (size_t i = 0; i < times.size(); ++i) {
    std::printf("{song_position_make(%d, %d), %.1f},%s", song_position_order(scene_starts[i]),
                song_position_row(scene_starts[i]),
                times[i].empty() ? 0.0 : cpu[i] / times[i].size(), i % 3 == 2 ? "\n" : " ");
  }
  std::printf("\n");
  return 0;
}
