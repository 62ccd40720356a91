// Start-up: from the run's beginning to the first frame of the show on
// screen, as the live show starts (a shown window, the loading bar swapped
// after every init routine), with the start-up worker and without it. Needs
// a display (xvfb-run); the music plays into the silent output.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "music/music.h"
#include "runtime/clock.h"
#include "runtime/window.h"
#include "show/run.h"
#include "show/startup_work.h"

namespace {

int after_first_frame() { return 1; }

// One start-up as the entry runs it, to the first frame. True when it got there.
bool start_up(bool worker) {
  FrameDriver first_frame_only = live_frame_driver;
  first_frame_only.done = after_first_frame;
  RunSettings settings;
  settings.fullscreen_answer = 0;
  settings.frame_driver = &first_frame_only;
  if (worker) startup_work_begin();
  register_window_class();
  clock_init();
  const int status = run_show(settings);
  startup_work_finish();
  clock_release();
  unregister_window_class();
  if (status != 0 || run_end() != RunEnd::driver_done)
    std::fprintf(stderr, "start-up: status %d, end %d\n", status, static_cast<int>(run_end()));
  return status == 0 && run_end() == RunEnd::driver_done;
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  music_use_silent_output();
  // Once per process, the first start-up also brings up the rasteriser's
  // code generator: not counted in either form.
  static const bool warmed = start_up(false);
  if (!warmed) state.SkipWithError("the show did not reach its first frame");
  for (auto _ : state)
    if (!start_up(state.range(0) != 0)) state.SkipWithError("the show did not reach its first frame");
}

BENCHMARK(BM_StartupToFirstFrame)->ArgName("worker")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
