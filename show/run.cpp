#include "show/run.h"

#include <GL/gl.h>

#include <cstdio>

#include "data/show_texts.h"
#include "music/music_control.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/pacing.h"
#include "runtime/quit.h"
#include "runtime/song_position.h"
#include "runtime/window.h"
#include "show/init_sequence.h"
#include "show/startup_timings.h"
#include "show/timeline.h"

namespace {

RunEnd last_end = RunEnd::startup_failed;
int last_position = -1;

// The music counts as playing as soon as player_start has rendered its ring,
// so this wait is short; it is bounded all the same and hears quit requests
// (Escape, a closed window, SIGTERM), so that no module can hold the run.
constexpr int kMusicStartWaitMs = 5000;

// True once the music plays or a quit was requested; false after the bound.
bool wait_for_music() {
  for (int waited = 0; !music_is_playing(); ++waited) {
    if (waited >= kMusicStartWaitMs) return false;
    pump_messages();
    if (quit_requested()) return true;
    sleep_us(1000);
  }
  return true;
}

// Ends the run with `end`: the status run_show returns.
int ended(RunEnd end) {
  last_end = end;
  return end == RunEnd::startup_failed ? 1 : 0;
}

constexpr int kWidth = 640, kHeight = 480, kColourBits = 32;

// One frame: the steps in the order the show depends on.
void run_frame(const FrameDriver& driver, const Timeline* timeline, int* cursor, double* previous_target) {
  stamp_frame_start();
  select_frame();
  const int position = song_position();  // read once for the whole frame
  last_position = position;
  *cursor = timeline_advance(timeline, *cursor, position);
  const Scene& scene = timeline->scenes[*cursor];
  const double target = driver.target();
  const double dt = target - *previous_target;
  for (int i = 0; i < scene.handler_count; ++i)
    scene.handlers[i](song_position_order(position), song_position_row(position), target, dt);
  *previous_target = target;
  glFinish();
  pump_messages();
  stamp_after_messages();
  driver.wait();
  stamp_after_wait();
  driver.present();
  stamp_swap();
  driver.finish();
}

// The live show paces its frames to the window's display.
void live_start() {
  pacing_set_rate_source(refresh_rate);
  pacing_init();
}

}  // namespace

const FrameDriver live_frame_driver = {live_start, pacing_target, wait_for_swap, swap_buffers, pacing_update, nullptr};

RunEnd run_end() { return last_end; }
int run_last_position() { return last_position; }

int run_show(const RunSettings& settings) {
  last_end = RunEnd::startup_failed;
  last_position = -1;
  init_sequence_reset();
  if (!arena_init(kArenaSize)) {
    std::fputs("invite: out of memory\n", stderr);
    return ended(RunEnd::startup_failed);
  }
  const InitTable* init_table =
      settings.init_routines ? build_init_table_from(settings.init_routines) : build_init_table();
  const Timeline* timeline = init_table ? parse_timeline() : nullptr;
  if (!timeline) {
    arena_release();
    std::fputs("invite: out of memory\n", stderr);
    return ended(RunEnd::startup_failed);
  }
  startup_timings_mark("set-up");

  const int fullscreen = settings.fullscreen_answer >= 0
                             ? settings.fullscreen_answer
                             : ask_yes_no("Do you want a fullscreen headache?", show_text::kCaption);
  const FrameDriver& driver = settings.frame_driver ? *settings.frame_driver : live_frame_driver;
  if (!create_gl_window(show_text::kCaption, kWidth, kHeight, kColourBits, settings.hidden_window)) {
    arena_release();
    return ended(RunEnd::startup_failed);
  }
  set_fullscreen(fullscreen);
  startup_timings_mark("window and context");

  // Start-up: one init routine per frame, the loading bar after each.
  for (int k = 0; init_table->count > 0;) {
    if (quit_requested()) {
      arena_release();
      destroy_gl_window();
      return ended(RunEnd::quit);
    }
    select_frame();
    int done = init_step(init_table);
    if (done < 0) {
      destroy_gl_window();  // restores the display mode
      arena_release();
      char message[64];
      std::snprintf(message, sizeof message, "Init routine %d failed\n", k);
      show_error_box(message, show_text::kCaption);
      return ended(RunEnd::startup_failed);
    }
    glFlush();
    // Nobody sees a hidden window's loading bar: an offline run saves the
    // swaps (on a software rasteriser each is a copy of the whole window).
    if (!settings.hidden_window) swap_buffers();
    pump_messages();
    startup_timings_mark("loading bar swaps");
    if (done == init_table->count) break;
    k = done;
  }
  if (quit_requested()) {
    arena_release();
    destroy_gl_window();
    return ended(RunEnd::quit);
  }

  // The music is the clock: time 0 is the moment it is first seen playing.
  // It is started as designed; a start that fails (no memory for the
  // playback buffers) ends the run instead of waiting forever.
  if (!music_start() || !wait_for_music()) {
    std::fputs("invite: the music does not start playing\n", stderr);
    music_shutdown();
    arena_release();
    destroy_gl_window();
    return ended(RunEnd::startup_failed);
  }
  startup_timings_mark("music start");
  clock_reset_base();
  driver.start();
  double previous_target = driver.target();

  // The show ends at the Timeline's closing entry, or earlier when the
  // module ends first: past its end the song starts over, and the Timeline
  // would wait for a position that does not come.
  int cursor = 0;
  RunEnd end = RunEnd::quit;
  bool printed_timings = false;
  if (!quit_requested()) {
    for (;;) {
      if (timeline->scenes[cursor].handler_count == 0) {
        end = RunEnd::show_end;
        break;
      }
      if (music_has_ended()) {
        end = RunEnd::module_end;
        break;
      }
      run_frame(driver, timeline, &cursor, &previous_target);
      if (!printed_timings) {  // with --timings: the start-up's line
        startup_timings_mark("first frame");
        startup_timings_print(stderr);
        printed_timings = true;
      }
      if (quit_requested()) break;
      if (driver.done && driver.done()) {
        end = RunEnd::driver_done;
        break;
      }
    }
  }

  music_shutdown();
  pacing_release();
  arena_release();
  destroy_gl_window();
  return ended(end);
}
