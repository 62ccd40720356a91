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

struct CaptureOptions {
  const char* out = nullptr;  // directory, or a .mp4 / .mkv file
  int fps = 60;
  int from_position = 0;      // first SongPosition written
  int to_position = -1;       // first SongPosition not written; -1: the show's end
  // Called for every frame drawn, written or not, with its number and the
  // SongPosition it was drawn at (tests); may be null.
  void (*on_frame)(long long frame, int position, bool written) = nullptr;
};

// Runs the capture (bringing up the window system for a hidden window,
// off screen without a display); the exit status: 0 on success, 1 after a
// message on stderr naming the cause.
int run_capture(const CaptureOptions& options);

// The audio frames (44.1 kHz) that have been played by show time k / fps.
long long capture_audio_frames_at(long long k, int fps);
