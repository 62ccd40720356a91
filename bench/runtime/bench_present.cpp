// The present step: the 640 x 480 frame blown up into the window's back
// buffer with its bars, at the sizes a viewer meets, on whatever renderer the
// context gets (Mesa's llvmpipe here). Reported per present and as a share of
// one frame of the show at 30 frames a second (60 Hz, every second refresh).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/video.h"
#include "runtime/present.h"
#include "runtime/window.h"

namespace {

bool open_window() {
  static bool opened = false;
  if (opened) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  register_window_class(true);
  opened = create_gl_window("invite", 640, 480, 32, true) == 1;
  return opened;
}

void BM_Present(benchmark::State& state) {
  if (!open_window() || !frame_is_offscreen()) {
    state.SkipWithError("no window with an off-screen frame");
    return;
  }
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  video_move(0, 0, w, h);
  pump_messages();
  swap_buffers();  // the window's buffers take the new size
  int dw = 0, dh = 0;
  video_drawable_size(&dw, &dh);
  if (dw != w || dh != h) {
    state.SkipWithError("the window did not take the size");
    return;
  }
  select_frame();
  glClearColor(0.5f, 0.5f, 0.5f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  for (auto _ : state) {
    frame_present(w, h);
    glFinish();  // the blits are done, as the show's swap needs them
  }
  const double frame_seconds = 2.0 / 60.0;
  state.counters["share_of_frame"] =
      benchmark::Counter(frame_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Present)
    ->Args({1920, 1080})  // full HD full screen: 2.25x, linear, bars left and right
    ->Args({1280, 960})   // the window on a full HD desktop: 2x nearest
    ->Args({3840, 2160})  // 4K full screen: 4.5x, linear
    ->Args({640, 480})    // one to one
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
