// The program's entry: options, the window system, the show, the final prompt.
#include <cstdio>

#include "music/music.h"
#include "music/music_init.h"
#include "platform/console.h"
#include "platform/host_process.h"
#include "runtime/clock.h"
#include "runtime/quit.h"
#include "runtime/song_position.h"
#include "runtime/version.h"
#include "runtime/window.h"
#include "show/capture.h"
#include "show/offline.h"
#include "show/options.h"
#include "show/parallel_capture.h"
#include "show/run.h"
#include "show/show_end.h"
#include "show/startup_timings.h"
#include "show/startup_work.h"

namespace {

// The live show: entry steps, the run, the final prompt.
int run_live(const Options& options) {
  // A question answered on the command line means a scripted run: failures
  // are reported on stderr only, never in a box nobody can click.
  set_error_boxes_enabled(options.fullscreen_answer < 0);
  if (options.no_sound) music_use_silent_output();
  set_mode_switch_forced(options.mode_switch);

  register_window_class();
  sort_key_table();
  clock_init();
  RunSettings settings;
  settings.fullscreen_answer = options.fullscreen_answer;
  // 1 when the show could not start, so that a script can tell a show that
  // ran from one that never opened.
  int status = run_show(settings);
  if (run_end() == RunEnd::module_end) {
    const int at = run_last_position();  // -1: it ended within the first block
    const SongPositionText where = song_position_text(at);
    if (at < 0) std::fputs("invite: the module ended before the show's first frame\n", stderr);
    else std::fprintf(stderr, "invite: the module ended at %s, before the end of the show\n", where.text);
  } else if (run_end() == RunEnd::show_end && options.module_path) {
    // A module file may play on past the show's pictures: which end came.
    std::fprintf(stderr, "invite: the show ended at %s, before the module's end\n",
                 song_position_text(kShowEndPosition).text);
  }
  clock_release();
  unregister_window_class();
  // Escape ended the show, not the wait: only a signal from now on does.
  clear_quit_request();
  console_prompt_key("Press any key to exit...\n", quit_requested);
  return status;
}

int run_capture_mode(const Options& options) {
  CaptureOptions capture;
  capture.out = options.output;
  capture.fps = options.fps;
  capture.from_position = options.from_position < 0 ? 0 : options.from_position;
  capture.to_position = options.to_position;
  int status;
  if (capture_stretch_from_environment(&capture)) status = run_capture_stretch(capture);
  // --timings times the start-up of one process.
  else if (options.jobs == 1 || (options.jobs == 0 && options.timings)) status = run_capture(capture);
  else status = run_parallel_capture(capture, options.jobs, options.module_path);
  unregister_window_class();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C, SIGTERM and SIGHUP (a closed console, a logoff on Windows) are
  // quit requests: the run ends at its next check and cleans up (the display
  // mode, a capture's file) as Escape does.
  host_process_start(request_quit);
  Options options;
  if (int status = parse_options(argc, argv, &options, stderr)) return status;
  if (options.timings) startup_timings_enable();
  if (options.mode == RunMode::help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (options.mode == RunMode::version) {
    std::fputs(version_text(), stdout);
    return 0;
  }
  if (options.module_path)
    if (int status = music_use_module_file(options.module_path)) return status;

  switch (options.mode) {
    case RunMode::export_textures:
      return run_export_textures(options.output);
    case RunMode::wav:
      // The show's song stops where the show does; a module file has no
      // pictures to end with and plays to its own end.
      if (options.to_position >= 0) return music_render_wav(options.output, options.to_position);
      return music_render_wav(options.output, options.module_path ? -1 : kShowEndPosition);
    case RunMode::export_module:
      // The show's song plays on, muted, after the show's end (its order
      // table keeps its full length); the file stops where the show stops.
      return music_export_module(options.output, song_position_order(kShowEndPosition));
    case RunMode::capture:
    case RunMode::show:
    case RunMode::help:
    case RunMode::version:
      break;
  }
  // The texture program computes while the window and the context come up.
  startup_work_begin();
  const int status = options.mode == RunMode::capture ? run_capture_mode(options) : run_live(options);
  startup_work_finish();  // a run that ended before its init routines
  return status;
}
