// The web page's offline modes, for its tests: the soundtrack, the texture
// export and frames at song positions, made by the same code as the native
// `--wav`, `--export-textures` and `--capture`, with their results in the
// page's memory (the in-memory file system, or pixels handed to the page)
// instead of files on a disk. The page calls these by name (Module._web_*).
#include <emscripten/emscripten.h>

#include <cstddef>
#include <iterator>

#include "music/music_init.h"
#include "runtime/window.h"
#include "show/capture.h"
#include "show/offline.h"
#include "show/show_end.h"
#include "show/startup_timings.h"
#include "show/timeline_table.h"

namespace {

// The page's side of a capture: Module.offline.wants(frame, position) picks
// the frames it reads; Module.offline.pixels(frame, position, address) takes
// the 640 x 480 RGBA rows, bottom first, before the next frame is drawn.
EM_JS(int, page_wants_frame, (int frame, int position), {
  return Module.offline && Module.offline.wants(frame, position) ? 1 : 0;
});
EM_JS(void, page_take_pixels, (int frame, int position, const unsigned char* rgba), {
  if (Module.offline) Module.offline.pixels(frame, position, rgba);
});

bool wants(long long frame, int position) { return page_wants_frame(static_cast<int>(frame), position) != 0; }

void take_pixels(long long frame, int position, const unsigned char* rgba) {
  page_take_pixels(static_cast<int>(frame), position, rgba);
}

}  // namespace

extern "C" {

// `--wav /soundtrack.wav`: the exit status; the file is in the in-memory
// file system.
EMSCRIPTEN_KEEPALIVE int web_render_wav() { return music_render_wav("/soundtrack.wav", kShowEndPosition); }

// `--export-textures /textures`: the exit status; the PNG files are in the
// in-memory file system.
EMSCRIPTEN_KEEPALIVE int web_export_textures() { return run_export_textures("/textures"); }

// `--capture --fps FPS --to TO_POSITION` with the frames handed to the page
// (see page_wants_frame); -1 for the show's end. The exit status.
EMSCRIPTEN_KEEPALIVE int web_capture(int fps, int to_position) {
  CaptureOptions options;
  options.fps = fps;
  options.to_position = to_position;
  options.wants = wants;
  options.on_pixels = take_pixels;
  const int status = run_capture(options);
  unregister_window_class();
  return status;
}

// `--timings` for the next capture: its start-up's line on stderr.
EMSCRIPTEN_KEEPALIVE void web_startup_timings() { startup_timings_enable(); }

// The built-in Timeline's Scenes, closing entry included: their count, and
// the SongPosition each starts at (the closing entry's is the show's end).
EMSCRIPTEN_KEEPALIVE int web_scene_count() {
  int count = 0;
  for (size_t at = 0; at < std::size(kTimelineStream); ++count) {
    const int handlers = kTimelineStream[at + 1];
    if (handlers == 0) return count + 1;
    at += 2 + static_cast<size_t>(handlers);
    at += 1 + static_cast<size_t>(kTimelineStream[at]);
  }
  return count;
}

EMSCRIPTEN_KEEPALIVE int web_scene_start(int scene) {
  size_t at = 0;
  for (int k = 0; k < scene && at < std::size(kTimelineStream); ++k) {
    const int handlers = kTimelineStream[at + 1];
    if (handlers == 0) return -1;
    at += 2 + static_cast<size_t>(handlers);
    at += 1 + static_cast<size_t>(kTimelineStream[at]);
  }
  return at < std::size(kTimelineStream) ? kTimelineStream[at] : -1;
}

}  // extern "C"
