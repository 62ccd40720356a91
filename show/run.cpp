#include "show/run.h"

#include <GL/gl.h>

#include <cstdio>
#include <iterator>

#include "data/show_texts.h"
#include "music/music.h"
#include "music/music_control.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/pacing.h"
#include "runtime/quit.h"
#include "runtime/random.h"
#include "runtime/song_position.h"
#include "runtime/window.h"
#include "screen/mosaic.h"
#include "screen/overlays.h"
#include "screen/passes.h"
#include "show/init_sequence.h"
#include "show/startup_timings.h"
#include "show/timeline.h"
#include "text/text_scenes.h"
#include "textures/texture_icon.h"
#include "textures/texture_program.h"

namespace {

RunEnd last_end = RunEnd::startup_failed;
int last_position = -1;

// The music counts as playing as soon as player_start has rendered its ring,
// so the wait for it is short; it is bounded all the same (in polls a
// millisecond apart) and hears quit requests (Escape, a closed window,
// SIGTERM), so that no module can hold the run.
constexpr int kMusicStartWaitMs = 5000;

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
#ifndef __EMSCRIPTEN__
  // A browser composites the canvas once its frame callback returns; a finish
  // there would only stall the page.
  glFinish();
#endif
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

// Where the run stands between two steps.
enum class Stage { set_up, init, music_start, music_wait, frames, ended };

// The run in progress: what it has made, how far it got, and how it ended.
struct RunState {
  RunSettings settings;
  Made made;
  Failure failure;
  Stage stage = Stage::ended;
  RunEnd end = RunEnd::startup_failed;
  const InitTable* init_table = nullptr;
  const Timeline* timeline = nullptr;
  const FrameDriver* driver = nullptr;
  int routine = 0;        // the index of the next init routine
  int music_polls = 0;    // waits for the music so far
  int cursor = 0;         // the Timeline's entry being shown
  double previous_target = 0.0;
  bool printed_timings = false;
};

RunState state;

// Ends the steps with `end`; everything made so far waits for run_finish.
void stop_at(RunEnd end) {
  state.end = end;
  state.stage = Stage::ended;
}

void fail(const char* line, bool box = false) {
  std::snprintf(state.failure.line, sizeof state.failure.line, "%s", line);
  state.failure.box = box;
  stop_at(RunEnd::startup_failed);
}

// The arena, the tables, the fullscreen answer and the window.
void set_up_step() {
  const RunSettings& settings = state.settings;
  if (!arena_init(kArenaSize)) return fail("invite: out of memory\n");
  state.made.arena = true;
  state.init_table = settings.init_routines ? build_init_table_from(settings.init_routines) : build_init_table();
  state.timeline = state.init_table ? parse_timeline() : nullptr;
  if (!state.timeline) return fail("invite: out of memory\n");
  startup_timings_mark("set-up");

  const int fullscreen = settings.fullscreen_answer >= 0
                             ? settings.fullscreen_answer
                             : ask_yes_no("Do you want a fullscreen headache?", show_text::kCaption);
  state.driver = settings.frame_driver ? settings.frame_driver : &live_frame_driver;
  // The window's own lines ("CreateWindow() failed." and the reason) are
  // written where they arise.
  if (!create_gl_window(show_text::kCaption, kWidth, kHeight, kColourBits, settings.hidden_window))
    return stop_at(RunEnd::startup_failed);
  state.made.window = true;
  // Neither the full-screen form's swap (black) nor the loading bar's swaps
  // wait for the display.
  set_swap_sync(false);
  set_fullscreen(fullscreen);
  startup_timings_mark("window and context");
  state.stage = state.init_table->count > 0 ? Stage::init : Stage::music_start;
}

// Start-up: one init routine, then the loading bar.
void init_routine_step() {
  if (quit_requested()) return stop_at(RunEnd::quit);
  select_frame();
  const int done = init_step(state.init_table);
  if (done < 0) {
    // The fixed line users know from the show's documentation.
    char line[sizeof state.failure.line];
    std::snprintf(line, sizeof line, "Init routine %d failed\n", state.routine);
    return fail(line, true);
  }
  glFlush();
  // Nobody sees a hidden window's loading bar: an offline run saves the
  // swaps (on a software rasteriser each is a copy of the whole window).
  if (!state.settings.hidden_window) swap_buffers();
  pump_messages();
  startup_timings_mark("loading bar swaps");
  if (done == state.init_table->count) state.stage = Stage::music_start;
  else state.routine = done;
}

// One look at the music; once it plays (or a quit was requested), the
// clock starts and the frames follow.
void music_wait_step() {
  if (!music_is_playing()) {
    if (state.music_polls >= kMusicStartWaitMs) return fail("invite: the music does not start playing\n");
    pump_messages();
    if (!quit_requested()) {
      sleep_us(1000);
      ++state.music_polls;
      return;
    }
  }
  startup_timings_mark("music start");
  clock_reset_base();
  state.driver->start();
  state.made.paced = true;
  state.previous_target = state.driver->target();
  state.cursor = 0;
  if (quit_requested()) return stop_at(RunEnd::quit);
  state.stage = Stage::frames;
}

// The music is the clock: time 0 is the moment it is first seen playing.
// A start that fails (no memory for the playback buffers) ends the run
// instead of waiting forever.
void music_start_step() {
  set_swap_sync(true);  // the show's frames wait for the display again
  if (quit_requested()) return stop_at(RunEnd::quit);
  show_window_icon(state.settings);
  if (!music_start()) return fail("invite: the music does not start playing\n");
  state.music_polls = 0;
  state.stage = Stage::music_wait;
  music_wait_step();  // the wait's first look at the music is part of this step
}

// One frame of the show. The show ends at the Timeline's closing entry, or
// earlier when the module ends first: past its end the song starts over, and
// the Timeline would wait for a position that does not come.
void frame_step() {
  if (state.timeline->scenes[state.cursor].handler_count == 0) return stop_at(RunEnd::show_end);
  if (music_has_ended()) return stop_at(RunEnd::module_end);
  run_frame(*state.driver, state.timeline, &state.cursor, &state.previous_target);
  if (!state.printed_timings) {  // with --timings: the start-up's line
    startup_timings_mark("first frame");
    startup_timings_print(stderr);
    state.printed_timings = true;
  }
  if (quit_requested()) return stop_at(RunEnd::quit);
  if (state.driver->done && state.driver->done()) return stop_at(RunEnd::driver_done);
}

}  // namespace

void run_begin(const RunSettings& settings) {
  last_end = RunEnd::startup_failed;
  last_position = -1;
  init_sequence_reset();
  // The handlers' state that no init routine makes, and the random sequence
  // the routines and handlers draw from, as a fresh process starts them: a
  // second run in one process (the web page's "play again") is the first
  // one again.
  rand_seed(1);
  overlays_reset();
  passes_reset();
  mosaic_reset();
  text_scenes_reset();
  state = RunState{};
  state.settings = settings;
  state.stage = Stage::set_up;
}

bool run_step() {
  // What a step does at each stage; an ended run does nothing.
  static void (*const kSteps[])() = {set_up_step, init_routine_step, music_start_step, music_wait_step, frame_step};
  static_assert(std::size(kSteps) == static_cast<size_t>(Stage::ended), "one step for each stage before the end");
  if (state.stage != Stage::ended) kSteps[static_cast<int>(state.stage)]();
  return state.stage != Stage::ended;
}

int run_finish() {
  // The one way out: the music is always shut down (a song loaded by the
  // first init routine, the device it opened), then what was made, in the
  // reverse order; the window last, which restores the display mode.
  music_shutdown();
  const Made made = state.made;
  state.made = Made{};
  if (made.paced) pacing_release();
  if (made.arena) arena_release();
  if (made.window) destroy_gl_window();
  if (state.failure.box)
    show_error_box(state.failure.line, show_text::kCaption, music_failure_hint());
  else if (state.failure.line[0])
    std::fputs(state.failure.line, stderr);
  state.failure = Failure{};
  return ended(state.end);
}

int run_show(const RunSettings& settings) {
  run_begin(settings);
  while (run_step()) {
  }
  return run_finish();
}
