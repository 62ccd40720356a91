#include "show/run.h"

#include <GL/gl.h>

#include <cstdio>

#include "data/show_texts.h"
#include "music/music.h"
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
#include "textures/texture_icon.h"
#include "textures/texture_program.h"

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
  const bool drawn = !driver.draws || !scene.unseen || driver.draws(position);
  SceneHandler* const handlers = drawn ? scene.handlers : scene.unseen;
  for (int i = 0; i < scene.handler_count; ++i)
    handlers[i](song_position_order(position), song_position_row(position), target, dt);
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

namespace {

// What the run has made so far, for its one clean-up.
struct Made {
  bool arena = false;
  bool window = false;
  bool paced = false;
};

// One failure line, shown after the clean-up (in a box where boxes are
// allowed: a failing init routine).
struct Failure {
  char line[160] = "";
  bool box = false;
};

// The package's icon on the window too, from the same texture, once the
// texture program has made it; the desktop shows it in its task list.
void show_window_icon(const RunSettings& settings) {
  constexpr int kIconSize = 64;
  const unsigned char* texture = texture_copy(kIconTexture);
  if (settings.hidden_window || !texture) return;
  static unsigned char icon[kIconSize * kIconSize * 4];
  texture_icon(texture, kIconSize, icon);
  set_window_icon(icon, kIconSize);
}

// Start-up, then the frames: how the run ended. Everything it makes is
// noted in `made` and undone by run_show alone, whatever stage it ended at.
RunEnd run_stages(const RunSettings& settings, Made* made, Failure* failure) {
  if (!arena_init(kArenaSize)) {
    std::snprintf(failure->line, sizeof failure->line, "invite: out of memory\n");
    return RunEnd::startup_failed;
  }
  made->arena = true;
  const InitTable* init_table =
      settings.init_routines ? build_init_table_from(settings.init_routines) : build_init_table();
  const Timeline* timeline = init_table ? parse_timeline() : nullptr;
  if (!timeline) {
    std::snprintf(failure->line, sizeof failure->line, "invite: out of memory\n");
    return RunEnd::startup_failed;
  }
  startup_timings_mark("set-up");

  const int fullscreen = settings.fullscreen_answer >= 0
                             ? settings.fullscreen_answer
                             : ask_yes_no("Do you want a fullscreen headache?", show_text::kCaption);
  const FrameDriver& driver = settings.frame_driver ? *settings.frame_driver : live_frame_driver;
  // The window's own lines ("CreateWindow() failed." and the reason) are
  // written where they arise.
  if (!create_gl_window(show_text::kCaption, kWidth, kHeight, kColourBits, settings.hidden_window))
    return RunEnd::startup_failed;
  made->window = true;
  set_fullscreen(fullscreen);
  startup_timings_mark("window and context");

  // Start-up: one init routine per frame, the loading bar after each, its
  // swaps without waiting for the display.
  set_swap_sync(false);
  for (int k = 0; init_table->count > 0;) {
    if (quit_requested()) return RunEnd::quit;
    select_frame();
    int done = init_step(init_table);
    if (done < 0) {
      // The fixed line users know from the show's documentation.
      std::snprintf(failure->line, sizeof failure->line, "Init routine %d failed\n", k);
      failure->box = true;
      return RunEnd::startup_failed;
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
  set_swap_sync(true);
  if (quit_requested()) return RunEnd::quit;
  show_window_icon(settings);

  // The music is the clock: time 0 is the moment it is first seen playing.
  // A start that fails (no memory for the playback buffers) ends the run
  // instead of waiting forever.
  if (!music_start() || !wait_for_music()) {
    std::snprintf(failure->line, sizeof failure->line, "invite: the music does not start playing\n");
    return RunEnd::startup_failed;
  }
  startup_timings_mark("music start");
  clock_reset_base();
  driver.start();
  made->paced = true;
  double previous_target = driver.target();

  // The show ends at the Timeline's closing entry, or earlier when the
  // module ends first: past its end the song starts over, and the Timeline
  // would wait for a position that does not come.
  int cursor = 0;
  if (quit_requested()) return RunEnd::quit;
  for (bool printed_timings = false;;) {
    if (timeline->scenes[cursor].handler_count == 0) return RunEnd::show_end;
    if (music_has_ended()) return RunEnd::module_end;
    run_frame(driver, timeline, &cursor, &previous_target);
    if (!printed_timings) {  // with --timings: the start-up's line
      startup_timings_mark("first frame");
      startup_timings_print(stderr);
      printed_timings = true;
    }
    if (quit_requested()) return RunEnd::quit;
    if (driver.done && driver.done()) return RunEnd::driver_done;
  }
}

}  // namespace

int run_show(const RunSettings& settings) {
  last_end = RunEnd::startup_failed;
  last_position = -1;
  init_sequence_reset();
  Made made;
  Failure failure;
  const RunEnd end = run_stages(settings, &made, &failure);
  // The one way out: the music is always shut down (a song loaded by the
  // first init routine, the device it opened), then what was made, in the
  // reverse order; the window last, which restores the display mode.
  music_shutdown();
  if (made.paced) pacing_release();
  if (made.arena) arena_release();
  if (made.window) destroy_gl_window();
  if (failure.box)
    show_error_box(failure.line, show_text::kCaption, music_failure_hint());
  else if (failure.line[0])
    std::fputs(failure.line, stderr);
  return ended(end);
}
