// The capture mode: the show rendered deterministically, frame by frame, to
// PNG frames with a WAV soundtrack or to a video file.
//
// It is the same run as the live show (init sequence, Timeline, handlers,
// music) with the live parts swapped for virtual ones: frame k is presented
// at exactly k / fps seconds of show time, the audio device is a virtual one
// advanced to each frame's time, and the blocks it has finished are rendered
// on the main thread before the frame reads its song position. Presenting a
// frame means reading the back buffer and handing it to the writer.
#pragma once
#include <cstdint>
#include <cstdio>

#include "runtime/capture_writer.h"

// A capture's bound: its frames, each counted at the size of its pixels
// (640 x 480 x 4 bytes, what a PNG frame takes at most but for a few hundred
// bytes of framing; a video frame takes less), may total at most 128 GiB:
// 111,848 frames, 31 minutes of show at 60 fps, 7.8 at 240. The show's own
// song to its end is about 49,400 frames at 240 fps. A stretch whose length
// passes the bound (a module whose pattern loops hold it for hours) is
// refused before anything is written, as its length is known from the
// song's dry run; a capture that reaches the bound anyway stops there and
// keeps its frames, as a quit request does.
constexpr uint64_t kCaptureFrameBytes = 640 * 480 * 4;
constexpr uint64_t kCaptureByteBound = uint64_t{128} << 30;
constexpr long long kCaptureFrameBound = static_cast<long long>(kCaptureByteBound / kCaptureFrameBytes);

struct CaptureOptions {
  const char* out = nullptr;  // directory, or a .mp4 / .mkv file; null: see on_pixels
  int fps = 60;
  int from_position = 0;      // first SongPosition written
  int to_position = -1;       // first SongPosition not written; -1: the show's end
  // Only frames first_frame <= k < end_frame (-1: no bound) are written; the
  // run stops at end_frame. A stretch of a capture shared between processes.
  long long first_frame = 0, end_frame = -1;
  CaptureStretch stretch;     // how the writer numbers and places its output
  // Called for every frame drawn, written or not, with its number and the
  // SongPosition it was drawn at (tests); may be null.
  void (*on_frame)(long long frame, int position, bool written) = nullptr;
  // Without `out` nothing goes to files: each frame of the stretch that
  // `wants` accepts by its number and SongPosition (null: every one) is read back and handed to on_pixels,
  // 640 x 480 RGBA rows bottom first, opaque, valid during the call. The
  // frames are drawn exactly as in a capture to files (the web page's
  // offline mode, tests).
  bool (*wants)(long long frame, int position) = nullptr;
  void (*on_pixels)(long long frame, int position, const unsigned char* rgba) = nullptr;
};

// Runs the capture (bringing up the window system for a hidden window,
// off screen without a display); the exit status: 0 on success, 1 after a
// message on stderr naming the cause.
int run_capture(const CaptureOptions& options);

// The progress line on stderr, rewritten in place: the show time drawn and
// its song position, the share done (0..1), the frames written, the rate
// and the time left at that rate; and the last line, with the totals.
void capture_progress_line(double shown_seconds, int position, double done, int written, double frames_per_second,
                           double wall_seconds);
void capture_progress_final(double shown_seconds, int position, int written, double wall_seconds,
                            double frames_per_second);

// Whether the stretch asked for stays within kCaptureFrameBound frames,
// from the song's dry run (its ticks without a sample rendered); one line
// naming the bound when it does not.
bool capture_within_bound(const CaptureOptions& options);

// The audio frames (44.1 kHz) that have been played by show time k / fps.
long long capture_audio_frames_at(long long k, int fps);

// The lowest frame rate at which a capture sees every row the live show sees.
// The song position is that of the audio block now heard, so a row is the
// position for as many whole blocks as end inside it: at the fewest,
// (frames of a row / block_frames) blocks. Frames further apart than that
// can skip a row, and whatever acts on each new row (beat words, flashes,
// toggles, jumpers, the panel's steps) then shows other things than live.
// About 9.98 at speed 6, 140 BPM, 44100 Hz and 884-frame blocks (9.3 rows a
// second). The show's song keeps its tempo throughout; for a module that
// changes it, this holds for its starting speed and BPM.
double capture_row_fps(int speed, int bpm, int rate, int block_frames);
// Below that rate, writes one line to `out` saying that the capture will
// differ from the live show and why; 1 when it did, 0 otherwise.
int capture_warn_row_rate(FILE* out, int fps, int speed, int bpm, int rate, int block_frames);
