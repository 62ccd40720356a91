// Where a capture goes: numbered PNG frames plus soundtrack.wav in a
// directory, or a video file (.mp4: H.264 with AAC, fragmented; .mkv:
// lossless FFV1 with FLAC) encoded by one ffmpeg, picture and sound at once.
#pragma once
#include <cstddef>
#include <cstdint>

struct CaptureWriter;

constexpr int kCaptureWidth = 640, kCaptureHeight = 480;
constexpr int kCaptureAudioRate = 44100;

// One stretch of a capture shared between processes.
enum class CaptureStretchVideo {
  none,      // OUT as it is
  for_mkv,   // OUT is a NUT file of the stretch: the .mkv's pictures, raw sound
  for_mp4,   // OUT is a NUT file of the stretch: the .mp4 encoder's lossless
             // input (YUV 4:2:0), raw sound
};
struct CaptureStretch {
  int first_number = 0;             // the number of its first PNG frame
  const char* sound_path = nullptr;  // a PNG directory's soundtrack elsewhere
  int png_workers = 0;              // 0: by the machine's processors
  CaptureStretchVideo video = CaptureStretchVideo::none;
};

// What a capture's OUT names, by its name: a file whose name ends in .mp4
// or .mkv (after at least one other character) is that video; an existing
// directory, or a name whose last part has no extension ("frames",
// "frames/"), a directory of PNG frames; anything else no kind a capture
// knows.
enum class CaptureOutputKind { directory, mp4, mkv, unknown };
CaptureOutputKind capture_output_kind(const char* out);

// Opens OUT: a .mp4 or .mkv by capture_output_kind is a video file, anything
// else a directory (made when missing). Null with the reason in `error` when OUT
// cannot be written or ffmpeg cannot be started.
CaptureWriter* capture_writer_open(const char* out, int fps, char* error, size_t error_size,
                                   const CaptureStretch& stretch = CaptureStretch{});

// One 640 x 480 RGBA frame, rows bottom first as glReadPixels gives them.
// Copied: the caller may reuse its buffer at once. False after a write or
// encoder failure (the frames before it stay valid).
bool capture_writer_frame(CaptureWriter* writer, const uint8_t* rgba_bottom_up);

// Interleaved 16-bit stereo frames of the soundtrack, in order.
bool capture_writer_audio(CaptureWriter* writer, const int16_t* stereo, int frames);

// Finishes everything (the PNG queue, the encoder) and releases the writer;
// a video is whole and playable once it returns true, however early the
// capture stopped, and finishing takes only the encoder's last frames, not
// a pass over the file. False when anything failed, with one line in
// `error`: the cause and what is kept. Frames on disk from frame 0 without a
// gap are kept and named (frames past a gap are removed); a video whose
// encoder failed is removed.
bool capture_writer_close(CaptureWriter* writer, char* error, size_t error_size);

// Stops the writer and removes everything it made (frames, soundtrack,
// video parts, and OUT when it made that directory): a capture that wrote
// nothing worth keeping.
void capture_writer_discard(CaptureWriter* writer);

// Frames handed over so far.
int capture_writer_frame_count(const CaptureWriter* writer);

// Joins the stretches of a video capture (NUT files opened with
// CaptureStretch::video, named in order in `list`, a concat list of ffmpeg:
// "file 'PATH'" lines) into the video OUT: for a .mkv the pictures copied,
// for a .mp4 encoded, and the sound encoded, so that OUT decodes to the
// pictures and sound one writer of the whole would have made. False with the
// reason in `error`; no OUT is left then.
bool capture_writer_join_video(const char* list, const char* out, char* error, size_t error_size);
