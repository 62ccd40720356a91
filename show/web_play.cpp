// The live show on a web page: the page starts a run once its visitor has
// answered the start question, and the browser's frame callback drives the
// run's steps (show/run.h) one per frame: one init routine behind the
// loading bar, then the show's frames, then the end, which the page is told
// of. Nothing waits: the browser presents each frame when its callback
// returns.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "music/music.h"
#include "music/player.h"
#include "platform/web/audio_web.h"
#include "platform/web/page_web.h"
#include "runtime/clock.h"
#include "runtime/display_rules.h"
#include "runtime/quit.h"
#include "runtime/window.h"
#include "show/run.h"

namespace {

// A frame callback that comes later than this after the last one (a hidden
// tab, a stalled page) moves the show's time on by this much only: the
// music's clock stood still meanwhile, and the pictures wait with it.
constexpr double kLongestFrameSeconds = 0.1;

struct WebPlay {
  bool set_up = false;   // the window system, the key table, the clock
  bool running = false;  // between invite_play and the end
  double frame_ms = 0;   // the browser's timestamp of the frame being drawn
  double last_ms = -1;   // of the last frame of the show; -1 before the first
  double shown = 0;      // seconds of the show's time so far
};

WebPlay play;

// Frames paced by the browser: the target time of a frame is the show's time
// at the browser's timestamp for it.
void web_start() {
  play.shown = 0;
  play.last_ms = play.frame_ms;
}

double web_target() { return play.shown; }

void no_wait() {}

void web_finish() {}

const FrameDriver web_frame_driver = {web_start, web_target, no_wait, swap_buffers, web_finish, nullptr};

EM_JS(void, page_show_ended, (int status), {
  if (Module.inviteShowEnded) Module.inviteShowEnded(status);
});

// The picture at 4:3 in the page, black bars around it, whole multiples
// pixel-sharp: the window's rules, with the browser doing the scaling.
void place_picture() {
  int width = 0, height = 0;
  if (!page_viewport(&width, &height)) return;
  const PresentPlan plan = present_plan(width, height);
  page_place_canvas(plan.picture.x, plan.picture.y, plan.picture.width, plan.picture.height, plan.linear);
}

EM_BOOL frame(double time_ms, void*) {
  play.frame_ms = time_ms;
  if (play.last_ms >= 0) {
    const double seconds = (time_ms - play.last_ms) / 1000.0;
    play.shown += seconds < kLongestFrameSeconds ? (seconds > 0 ? seconds : 0) : kLongestFrameSeconds;
    play.last_ms = time_ms;
  }
  place_picture();
  // The sound is rendered here, ahead of what the page's output has played.
  if (player_song()) player_catch_up();
  if (run_step()) return EM_TRUE;
  const int status = run_finish();
  play.running = false;
  page_show_ended(status);
  return EM_FALSE;
}

}  // namespace

extern "C" {

// Starts the show: `fullscreen` is the answer to the start question (the
// page has asked for full screen itself, within the visitor's click), `sound`
// nonzero plays through the page's sound output when it has one, silently
// otherwise. 0 while a show is running already.
EMSCRIPTEN_KEEPALIVE int invite_play(int fullscreen, int sound) {
  if (play.running) return 0;
  if (!play.set_up) {
    // The page's first picture (main's) goes with its window: each run makes
    // its own, and a second context on the same canvas would draw nothing.
    destroy_gl_window();
    register_window_class();
    sort_key_table();
    clock_init();
    page_listen_to_keys();
    play.set_up = true;
  }
  set_error_boxes_enabled(false);  // a failure is the page's one line
  // Keys pressed before (the release of the Escape that ended the last show)
  // are not this show's.
  for (pump_messages(); quit_requested(); pump_messages()) clear_quit_request();
  music_render_on_main_thread(true);
  if (sound && web_audio_available()) player_select_device(&web_audio_device);
  else music_use_silent_output();
  RunSettings settings;
  settings.fullscreen_answer = fullscreen ? 1 : 0;
  settings.frame_driver = &web_frame_driver;
  play.running = true;
  play.last_ms = -1;
  run_begin(settings);
  emscripten_request_animation_frame_loop(frame, nullptr);
  return 1;
}

// The SongPosition of the last frame drawn; -1 before the show's first.
EMSCRIPTEN_KEEPALIVE int invite_last_position() { return run_last_position(); }

}  // extern "C"
