#include "show/capture.h"

#include <GL/gl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "music/music.h"
#include "music/music_init.h"
#include "music/player.h"
#include "music/replayer.h"
#include "platform/virtual_audio.h"
#include "runtime/capture_writer.h"
#include "runtime/clock.h"
#include "runtime/present.h"
#include "runtime/song_position.h"
#include "runtime/window.h"
#include "show/run.h"
#include "show/show_end.h"

namespace {

using WallClock = std::chrono::steady_clock;

struct Capture {
  CaptureOptions options;
  CaptureWriter* writer = nullptr;
  long long frame = 0;    // k: the frame being drawn, presented at k / fps
  bool written = false;   // whether frame k went to the writer
  int written_count = 0;
  int first_position = -1, last_position = -1;
  int seen_position = -1;  // of the last frame drawn, written or not
  long long audio_frames = 0;
  bool failed = false;
  bool bound_reached = false;  // kCaptureFrameBound frames written
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t{kCaptureWidth} * kCaptureHeight * 4);
  WallClock::time_point started, last_progress;
  bool progress = false;
};

Capture capture;

// The virtual show clock: nanoseconds of frame time.
int64_t virtual_counter() { return capture.frame * 1000000000LL / capture.options.fps; }
int64_t virtual_frequency() { return 1000000000LL; }
void virtual_sleep(int) {}
const ClockSource virtual_clock = {virtual_counter, virtual_frequency, virtual_sleep};

// Written frames lie in the stretch asked for and before the show's end: the
// frame that reaches the end draws nothing and is not part of the show.
bool in_stretch(int position) {
  if (capture.frame < capture.options.first_frame) return false;
  if (capture.options.end_frame >= 0 && capture.frame >= capture.options.end_frame) return false;
  return position >= capture.options.from_position && position < kShowEndPosition &&
         (capture.options.to_position < 0 || position < capture.options.to_position);
}

// Hands the played stretch of the ring, audio frames [from, to) since the
// start, to the writer. The ring is a whole number of frames long; the device
// plays it over and over.
void write_played_audio(long long from, long long to) {
  if (!capture.writer) return;
  const int16_t* ring = player_block_pcm(0);
  const long long ring_frames = player_ring_length();
  if (!ring || ring_frames <= 0) return;
  while (from < to && !capture.failed) {
    long long at = from % ring_frames;
    long long n = std::min(to - from, ring_frames - at);
    if (!capture_writer_audio(capture.writer, ring + at * 2, static_cast<int>(n))) capture.failed = true;
    capture.audio_frames += n;
    from += n;
  }
}

// On a terminal: the show time drawn and its song position (order:row), the
// share of the stretch done and the time left, four times a second; the
// last line has the totals.
void show_progress(bool final_line) {
  if (!capture.progress) return;
  auto now = WallClock::now();
  if (!final_line && now - capture.last_progress < std::chrono::milliseconds(250)) return;
  capture.last_progress = now;
  const double wall = std::chrono::duration<double>(now - capture.started).count();
  const double rate = wall > 0 ? capture.frame / wall : 0;
  const double shown = static_cast<double>(capture.frame) / capture.options.fps;
  if (final_line) {
    capture_progress_final(shown, capture.seen_position, capture.written_count, wall, rate);
    return;
  }
  const int position = capture.seen_position < 0 ? 0 : capture.seen_position;
  const int end = capture.options.to_position >= 0 ? capture.options.to_position : kShowEndPosition;
  // The share by orders of 64 rows, the show's own; close enough for others.
  auto orders = [](int p) { return song_position_order(p) + song_position_row(p) / 64.0; };
  const double done = std::min(1.0, orders(end) > 0 ? orders(position) / orders(end) : 0);
  capture_progress_line(shown, position, done, capture.written_count, rate, wall);
}

// Output frames of one row at a speed (ticks a row, at least 1) and BPM.
long long song_row_frames(int speed, int bpm, int rate) {
  return static_cast<long long>(frames_per_tick(bpm, rate)) * (speed < 1 ? 1 : speed);
}

// Said once, as the first frame is drawn: the song is loaded by then.
void warn_below_row_rate() {
  const Song* song = music_song();
  if (!song) return;
  capture_warn_row_rate(stderr, capture.options.fps, song->default_speed, song->default_bpm, player_output_rate(),
                        player_block_length());
}

void capture_start() {
  capture.frame = 0;
  warn_below_row_rate();
  player_catch_up();
}

double capture_target() { return static_cast<double>(capture.frame) / capture.options.fps; }

void capture_wait() {}

void capture_present() {
  const int position = song_position();
  capture.seen_position = position;
  capture.written = in_stretch(position) && !capture.failed;
  if (capture.options.on_frame) capture.options.on_frame(capture.frame, position, capture.written);
  if (!capture.written) return;
  // A frame in memory that the caller does not want is counted, not read.
  const bool to_memory = !capture.writer;
  if (!to_memory || !capture.options.wants || capture.options.wants(capture.frame, position)) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    frame_select_read();  // the 640 x 480 frame, never a scaled window
    glReadPixels(0, 0, kCaptureWidth, kCaptureHeight, GL_RGBA, GL_UNSIGNED_BYTE, capture.pixels.data());
    // The window shows colour only; the back buffer's alpha is whatever the
    // handlers left in it, so the frames are written opaque.
    for (size_t i = 3; i < capture.pixels.size(); i += 4) capture.pixels[i] = 255;
    if (to_memory) {
      if (capture.options.on_pixels) capture.options.on_pixels(capture.frame, position, capture.pixels.data());
    } else if (!capture_writer_frame(capture.writer, capture.pixels.data())) {
      capture.failed = true;
      return;
    }
  }
  if (capture.first_position < 0) capture.first_position = position;
  capture.last_position = position;
  capture.written_count += 1;
  if (capture.written_count >= kCaptureFrameBound) capture.bound_reached = true;
}

void capture_finish() {
  const long long from = capture_audio_frames_at(capture.frame, capture.options.fps);
  const long long to = capture_audio_frames_at(capture.frame + 1, capture.options.fps);
  // The sound heard while frame k is on screen is the soundtrack of that
  // frame; it is taken from the ring before the blocks it lies in are
  // rendered anew.
  if (capture.written) write_played_audio(from, to);
  virtual_audio_advance(static_cast<uint32_t>((to - from) * 4));
  capture.frame += 1;
  player_catch_up();
  show_progress(false);
}

int capture_done() {
  if (capture.options.end_frame >= 0 && capture.frame >= capture.options.end_frame) return 1;
  return capture.failed || capture.bound_reached ||
         (capture.options.to_position >= 0 && song_position() >= capture.options.to_position);
}

// Frames before the stretch are made without drawing them: nothing reads
// them back, and every Scene's picture is that frame's alone.
int capture_draws(int position) {
  return capture.frame >= capture.options.first_frame && position >= capture.options.from_position;
}

const FrameDriver capture_driver = {capture_start,  capture_target, capture_wait, capture_present,
                                    capture_finish, capture_done,   capture_draws};

}  // namespace

long long capture_audio_frames_at(long long k, int fps) { return k * kCaptureAudioRate / fps; }

namespace {

// "m:ss.s" of `seconds`.
using ClockText = char[32];
const char* clock_text(double seconds, ClockText text) {
  const long tenths = seconds > 0 ? static_cast<long>(seconds * 10 + 0.5) : 0;
  std::snprintf(text, sizeof(ClockText), "%ld:%02d.%d", tenths / 600, static_cast<int>(tenths / 10 % 60),
                static_cast<int>(tenths % 10));
  return text;
}

}  // namespace

void capture_progress_line(double shown, int position, double done, int written, double rate, double wall) {
  const double left = done > 0 ? wall * (1 - done) / done : 0;
  ClockText at, left_text;
  std::fprintf(stderr, "\rcapture: %s at %s, %3.0f%% done, %d frames (%.1f frames/s), %s left   ",
               clock_text(shown, at), song_position_text(position).text, done * 100, written, rate,
               clock_text(left, left_text));
}

void capture_progress_final(double shown, int position, int written, double wall, double rate) {
  ClockText at, took;
  std::fprintf(stderr, "\rcapture: %d frames written, %s of show drawn up to %s, in %s (%.1f frames/s)      \n",
               written, clock_text(shown, at), song_position_text(position).text, clock_text(wall, took), rate);
}

double capture_row_fps(int speed, int bpm, int rate, int block_frames) {
  if (rate < 1 || block_frames < 1) return 0;
  long long blocks = song_row_frames(speed, bpm, rate) / block_frames;  // whole blocks ending in a row, at the fewest
  if (blocks < 1) blocks = 1;  // rows shorter than a block are skipped by the live show too
  return static_cast<double>(rate) / static_cast<double>(blocks * block_frames);
}

int capture_warn_row_rate(FILE* out, int fps, int speed, int bpm, int rate, int block_frames) {
  const double needed = capture_row_fps(speed, bpm, rate, block_frames);
  if (fps >= needed) return 0;
  std::fprintf(out,
               "invite: capture: at %d fps the capture will differ from the live show: the song plays %.1f rows a "
               "second and what acts on each new row (beat words, flashes, toggles, jumpers, the panel's steps) "
               "sees every row only at %d fps or more\n",
               fps, static_cast<double>(rate) / static_cast<double>(song_row_frames(speed, bpm, rate)),
               static_cast<int>(std::ceil(needed)));
  return 1;
}

bool capture_within_bound(const CaptureOptions& options) {
  const int end = options.to_position >= 0 && options.to_position < kShowEndPosition ? options.to_position
                                                                                    : kShowEndPosition;
  const uint64_t audio_bound = static_cast<uint64_t>(kCaptureFrameBound) * kCaptureAudioRate / options.fps;
  uint64_t audio_frames = 0;
  if (!music_stretch_frames("invite: capture", options.from_position, end, audio_bound, &audio_frames)) return false;
  if (audio_frames <= audio_bound) return true;
  std::fprintf(stderr,
               "invite: capture: the stretch asked for would pass the capture's bound of %lld frames (%d GiB of "
               "640 x 480 frames: %.0f minutes of show at %d fps); an earlier --to or a lower --fps makes it "
               "shorter\n",
               kCaptureFrameBound, static_cast<int>(kCaptureByteBound >> 30),
               static_cast<double>(kCaptureFrameBound) / options.fps / 60, options.fps);
  return false;
}

int run_capture(const CaptureOptions& options) {
  capture = Capture{};
  capture.options = options;
  capture.started = capture.last_progress = WallClock::now();
  if (!capture_within_bound(options)) return 1;
  char error[512];
  capture.writer =
      options.out ? capture_writer_open(options.out, options.fps, error, sizeof error, options.stretch) : nullptr;
  if (options.out && !capture.writer) {
    std::fprintf(stderr, "invite: capture: %s\n", error);
    return 1;
  }
  // The window is never shown; without a display it is drawn off screen.
  register_window_class(true);
  sort_key_table();
  set_error_boxes_enabled(false);
  capture.progress = isatty(STDERR_FILENO);

  music_use_virtual_output(nullptr);
  music_render_on_main_thread(true);
  clock_use_source(&virtual_clock);

  RunSettings settings;
  settings.fullscreen_answer = 0;
  settings.frame_driver = &capture_driver;
  settings.hidden_window = true;
  const int run_status = run_show(settings);
  const RunEnd end = run_end();
  const int end_at = run_last_position();

  clock_use_source(nullptr);
  music_render_on_main_thread(false);
  show_progress(true);
  if (run_status != 0 || (capture.written_count == 0 && !capture.failed)) {
    // Nothing worth keeping: no soundtrack of no frames is left behind. A
    // run that could not start has already said why.
    if (capture.writer) capture_writer_discard(capture.writer);
    capture.writer = nullptr;
    if (run_status != 0) return 1;
    if (end == RunEnd::quit)
      std::fprintf(stderr, "invite: capture: stopped by a quit request before its first frame\n");
    else if (end == RunEnd::module_end)
      std::fprintf(stderr, "invite: capture: the module ended at %s, before the stretch asked for\n",
                   song_position_text(end_at).text);
    else
      std::fprintf(stderr, "invite: capture: no frame of the show lies in the stretch asked for\n");
    return 1;
  }
  bool closed = !capture.writer || capture_writer_close(capture.writer, error, sizeof error);
  capture.writer = nullptr;
  // The whole capture's time: its writer's finish (the PNG queue, the
  // encoder's last frames) included.
  const double wall = std::chrono::duration<double>(WallClock::now() - capture.started).count();
  if (!closed) {
    std::fprintf(stderr, "invite: capture: %s\n", error);  // the cause and what is kept
    return 1;
  }
  const int first = capture.first_position, last = capture.last_position;
  const char* where = options.out ? options.out : "memory";
  if (end == RunEnd::quit) {
    std::fprintf(stderr, "invite: capture: stopped by a quit request; the %d frames written (%s to %s) are in %s\n",
                 capture.written_count, song_position_text(first).text, song_position_text(last).text, where);
    return 1;
  }
  if (capture.bound_reached) {
    std::fprintf(stderr, "invite: capture: stopped at the capture's bound of %lld frames; the frames written (%s to %s) are in %s\n",
                 kCaptureFrameBound, song_position_text(first).text, song_position_text(last).text, where);
    return 1;
  }
  char early[96] = "";
  if (end == RunEnd::module_end) {
    const int asked = options.to_position >= 0 ? options.to_position : kShowEndPosition;
    std::snprintf(early, sizeof early, "; the module ended at %s, before %s", song_position_text(end_at).text,
                  song_position_text(asked).text);
  } else if (end == RunEnd::show_end && music_module_file_chosen()) {
    std::snprintf(early, sizeof early, "; the show ended at %s, before the module's end",
                  song_position_text(kShowEndPosition).text);
  }
  std::fprintf(stderr, "capture: %d frames (%s to %s), %.2f s of sound, in %.1f s (%.1f frames/s) -> %s%s\n",
               capture.written_count, song_position_text(first).text, song_position_text(last).text,
               static_cast<double>(capture.audio_frames) / kCaptureAudioRate, wall,
               wall > 0 ? capture.frame / wall : 0.0, where, early);
  return 0;
}
