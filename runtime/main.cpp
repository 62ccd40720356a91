// The program's entry: options, the window system, the show, the final prompt.
#include <cstdio>

#include "platform/console.h"
#include "runtime/clock.h"
#include "runtime/offline.h"
#include "runtime/options.h"
#include "runtime/run.h"
#include "runtime/window.h"

int main(int argc, char** argv) {
  Options options;
  if (int status = parse_options(argc, argv, &options, stderr)) return status;
  if (options.mode == RunMode::help) {
    std::fputs(usage_text(), stdout);
    return 0;
  }
  if (options.mode == RunMode::export_textures) return run_export_textures(options.export_dir);

  // A question answered on the command line means a scripted run: failures
  // are reported on stderr only, never in a box nobody can click.
  set_error_boxes_enabled(options.fullscreen_answer < 0);

  register_window_class();
  sort_key_table();
  clock_init();
  RunSettings settings;
  settings.fullscreen_answer = options.fullscreen_answer;
  run_show(settings);
  clock_release();
  unregister_window_class();
  std::fputs("Press any key to exit...\n", stderr);
  console_wait_key();
  return 0;
}
