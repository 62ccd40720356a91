#include "runtime/capture_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "platform/directory.h"
#include "platform/png_write.h"

namespace {

constexpr size_t kFrameBytes = size_t{kCaptureWidth} * kCaptureHeight * 4;
enum class Kind { png_directory, mp4, mkv, stretch };

// PNG workers for a machine of `cores` processors: a quarter of them, 1 to
// 4. A 640 x 480 frame takes about 5 ms of one core (RGB, libdeflate level
// 1), so one worker keeps up with three times the show's 60 frames a
// second; every further worker only takes processors from the renderer,
// whose main thread and rasterizer threads set the capture's pace. On 15
// cores a whole-show capture with three workers took 0.80 of the time it
// took with one worker per core but one.
unsigned png_worker_count(unsigned cores) {
  const unsigned count = cores / 4;
  return count < 1 ? 1 : count > 4 ? 4 : count;
}

// A streamed 16-bit stereo WAV file; the sizes are filled in at the end.
// Counted in 64 bits: the RIFF sizes hold 32, and a soundtrack that would
// pass them is refused before its first byte too many is written.
struct WavFile {
  FILE* file = nullptr;
  uint64_t frames = 0;
};
constexpr uint64_t kWavMaxDataBytes = 0xFFFFFFFFu - 36;

void put_u32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

bool wav_header(FILE* f, uint32_t frames) {
  unsigned char h[44];
  std::memcpy(h, "RIFF", 4);
  put_u32(h + 4, 36 + frames * 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_u32(h + 16, 16);
  put_u16(h + 20, 1);  // PCM
  put_u16(h + 22, 2);  // stereo
  put_u32(h + 24, kCaptureAudioRate);
  put_u32(h + 28, kCaptureAudioRate * 4);
  put_u16(h + 32, 4);
  put_u16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put_u32(h + 40, frames * 4);
  return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, f) == sizeof h;
}

bool wav_open(WavFile* wav, const std::string& path) {
  wav->file = std::fopen(path.c_str(), "wb");
  return wav->file && wav_header(wav->file, 0);
}

bool wav_fits(const WavFile* wav, int frames) {
  return (wav->frames + static_cast<uint64_t>(frames)) * 4 <= kWavMaxDataBytes;
}

bool wav_append(WavFile* wav, const int16_t* stereo, int frames) {
  // Little-endian samples, as the host stores them.
  if (!wav->file) return false;
  if (std::fwrite(stereo, 4, static_cast<size_t>(frames), wav->file) != static_cast<size_t>(frames)) return false;
  wav->frames += static_cast<uint64_t>(frames);
  return true;
}

bool wav_close(WavFile* wav) {
  if (!wav->file) return false;
  bool ok = wav_header(wav->file, static_cast<uint32_t>(wav->frames));
  ok = std::fclose(wav->file) == 0 && ok;
  wav->file = nullptr;
  return ok;
}

}  // namespace

CaptureOutputKind capture_output_kind(const char* out) {
  size_t n = std::strlen(out);
  auto ends_with = [&](const char* suffix) {
    const size_t k = std::strlen(suffix);
    return n > k && std::strcmp(out + n - k, suffix) == 0;
  };
  if (ends_with(".mp4")) return CaptureOutputKind::mp4;
  if (ends_with(".mkv")) return CaptureOutputKind::mkv;
  struct stat st;
  if (stat(out, &st) == 0 && S_ISDIR(st.st_mode)) return CaptureOutputKind::directory;
  while (n > 1 && out[n - 1] == '/') --n;  // "frames/" names the directory frames
  size_t part = n;
  while (part > 0 && out[part - 1] != '/') --part;
  const char* dot = static_cast<const char*>(std::memchr(out + part + 1, '.', n > part + 1 ? n - part - 1 : 0));
  return dot == nullptr ? CaptureOutputKind::directory : CaptureOutputKind::unknown;
}

struct CaptureWriter {
  Kind kind = Kind::png_directory;
  std::string out;
  int fps = 60;
  int frames = 0;
  int first_number = 0;  // of the first PNG frame
  CaptureStretchVideo stretch_video = CaptureStretchVideo::none;
  std::string error;  // first failure
  WavFile wav;
  std::string wav_path;
  bool made_directory = false;  // OUT did not exist before
  // PNG directory: which frames are on disk (workers finish out of order).
  std::vector<bool> frame_written;

  // PNG directory: frames are compressed on worker threads.
  std::vector<std::thread> workers;
  std::mutex lock;
  std::condition_variable queue_changed;
  std::deque<std::pair<int, std::vector<uint8_t>>> queue;
  std::vector<std::vector<uint8_t>> spare;
  size_t queue_limit = 4;
  bool closing = false;
  std::atomic<bool> failed{false};

  // Video: one ffmpeg encodes the picture (its standard input) and the sound
  // (its second input) straight into OUT, so that stopping takes only the
  // encoder's own finish, whatever the length. The pictures reach it a few
  // frames after their sound (held_frames), so that it always finds the
  // sound of the pictures it has; the sound is queued, never waited for.
  ChildProcess encoder;
  std::deque<std::vector<uint8_t>> held_frames;
  size_t held_limit = 1;
  bool encoder_started = false;  // OUT is then the encoder's to remove

  void fail(const std::string& why) {
    std::lock_guard<std::mutex> guard(lock);
    if (error.empty()) error = why;
    failed = true;
  }
};

namespace {

std::string frame_path(const CaptureWriter* w, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06d.png", w->first_number + k);
  return w->out + name;
}

void png_worker(CaptureWriter* w) {
  for (;;) {
    std::pair<int, std::vector<uint8_t>> job;
    {
      std::unique_lock<std::mutex> guard(w->lock);
      w->queue_changed.wait(guard, [w] { return !w->queue.empty() || w->closing; });
      if (w->queue.empty()) return;
      job = std::move(w->queue.front());
      w->queue.pop_front();
    }
    w->queue_changed.notify_all();
    const std::string path = frame_path(w, job.first);
    bool written = !w->failed && png_write_opaque(path.c_str(), job.second.data(), kCaptureWidth, kCaptureHeight,
                                                  kCaptureWidth * 4, true);
    if (!written && !w->failed) w->fail("cannot write the frames into " + w->out + ": " + std::strerror(errno));
    std::lock_guard<std::mutex> guard(w->lock);
    if (written) {
      if (w->frame_written.size() <= static_cast<size_t>(job.first)) w->frame_written.resize(job.first + 1);
      w->frame_written[job.first] = true;
    }
    w->spare.push_back(std::move(job.second));
  }
}

bool make_directory(const std::string& path, bool* made, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      *error = path + " exists and is not a directory";
      return false;
    }
  } else if (!directory_make(path.c_str())) {
    *error = "cannot make the directory " + path + ": " + std::strerror(errno);
    return false;
  } else {
    *made = true;
  }
  if (access(path.c_str(), W_OK) != 0) {
    *error = "cannot write into " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}


// Frames on disk from frame 0 without a gap; any written after a gap are
// removed, so that what is kept is a stretch a player can show.
int keep_unbroken_frames(CaptureWriter* w) {
  const std::vector<bool>& written = w->frame_written;
  int kept = 0;
  while (static_cast<size_t>(kept) < written.size() && written[kept]) ++kept;
  for (size_t k = kept; k < written.size(); ++k)
    if (written[k]) std::remove(frame_path(w, static_cast<int>(k)).c_str());
  return kept;
}

// Everything the writer made: frames, soundtrack, video parts, and OUT itself
// when it made the directory (it is left when anything else is in it).
void remove_outputs(CaptureWriter* w) {
  for (size_t k = 0; k < w->frame_written.size(); ++k)
    if (w->frame_written[k]) std::remove(frame_path(w, static_cast<int>(k)).c_str());
  if (!w->wav_path.empty()) std::remove(w->wav_path.c_str());
  struct stat st;
  if (w->encoder_started && stat(w->out.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    std::remove(w->out.c_str());  // the encoder's file
  if (w->made_directory) rmdir(w->out.c_str());
}

// Waits for the PNG workers to finish the queue.
void join_workers(CaptureWriter* w) {
  {
    std::lock_guard<std::mutex> guard(w->lock);
    w->closing = true;
  }
  w->queue_changed.notify_all();
  for (std::thread& t : w->workers) t.join();
  w->workers.clear();
}

// The codecs and container of a video OUT. `pictures_encoded`: the
// pictures come already in the .mkv's codec and are copied.
void push_output_arguments(std::vector<const char*>* argv, bool mp4, bool pictures_encoded) {
  if (mp4) {
    // Fragmented while it is written, so that the frames already encoded stay
    // playable if the encoder is cut off.
    for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                          "-c:a", "aac", "-b:a", "192k", "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4"})
      argv->push_back(a);
  } else if (pictures_encoded) {
    for (const char* a : {"-c:v", "copy", "-c:a", "flac", "-f", "matroska"}) argv->push_back(a);
  } else {
    for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-c:a", "flac", "-f", "matroska"})
      argv->push_back(a);
  }
}

bool start_encoder(CaptureWriter* w, std::string* error) {
  const std::string size = std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight);
  const std::string rate = std::to_string(w->fps);
  const std::string audio_rate = std::to_string(kCaptureAudioRate);
  // The sound input is raw: nothing to probe, so ffmpeg reads no more of it
  // than it needs before it starts on the picture.
  std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                   "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size.c_str(),
                                   "-framerate", rate.c_str(), "-i", "pipe:0",
                                   "-probesize", "32", "-analyzeduration", "0",
                                   "-f", "s16le", "-ar", audio_rate.c_str(), "-ac", "2", "-i", kChildSecondInput,
                                   "-map", "0:v", "-map", "1:a", "-vf", "vflip"};
  if (w->kind == Kind::stretch) {
    // Lossless, so that the stretches joined make what one encoder would
    // have made of the whole: the .mkv's own pictures, or the very input
    // the .mp4's encoder takes.
    const bool mkv = w->stretch_video == CaptureStretchVideo::for_mkv;
    for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", mkv ? "bgr0" : "yuv420p", "-c:a", "pcm_s16le",
                          "-f", "nut"})
      argv.push_back(a);
  } else {
    push_output_arguments(&argv, w->kind == Kind::mp4, false);
  }
  argv.push_back(w->out.c_str());
  argv.push_back(nullptr);
  char reason[256];
  if (!child_start(&w->encoder, argv.data(), reason, sizeof reason, true)) {
    *error = reason;
    return false;
  }
  w->encoder_started = true;
  // The encoders hold back some sound (a FLAC frame is 105 ms) and ffmpeg
  // reads it in blocks: the pictures wait for 0.3 s of sound after them.
  w->held_limit = static_cast<size_t>(w->fps * 3 / 10 + 1);
  return true;
}

// Hands the oldest held picture to the encoder.
bool send_held_frame(CaptureWriter* w) {
  std::vector<uint8_t> frame = std::move(w->held_frames.front());
  w->held_frames.pop_front();
  const bool sent = child_write(&w->encoder, frame.data(), kFrameBytes);
  w->spare.push_back(std::move(frame));
  return sent;
}

// Ends the encoder after the held pictures: its status, or -1.
int finish_encoder(CaptureWriter* w) {
  // The sound ends first: the encoder may wait for its end before it takes
  // the last pictures.
  child_end_second(&w->encoder);
  bool sent = true;
  while (sent && !w->held_frames.empty()) sent = send_held_frame(w);
  w->held_frames.clear();
  return child_finish(&w->encoder);
}

}  // namespace

CaptureWriter* capture_writer_open(const char* out, int fps, char* error, size_t error_size,
                                   const CaptureStretch& stretch) {
  auto* w = new CaptureWriter;
  w->out = out ? out : "";
  w->fps = fps;
  w->first_number = stretch.first_number;
  w->stretch_video = stretch.video;
  std::string why;
  bool ok = !w->out.empty();
  const CaptureOutputKind output = capture_output_kind(w->out.c_str());
  if (!ok) why = "no output given";
  if (ok && stretch.video != CaptureStretchVideo::none) {
    w->kind = Kind::stretch;
    ok = start_encoder(w, &why);
  } else if (ok && (output == CaptureOutputKind::mp4 || output == CaptureOutputKind::mkv)) {
    w->kind = output == CaptureOutputKind::mp4 ? Kind::mp4 : Kind::mkv;
    ok = start_encoder(w, &why);
  } else if (ok) {
    while (w->out.size() > 1 && w->out.back() == '/') w->out.pop_back();
    ok = make_directory(w->out, &w->made_directory, &why);
    w->wav_path = stretch.sound_path ? stretch.sound_path : w->out + "/soundtrack.wav";
    if (ok && !wav_open(&w->wav, w->wav_path)) {
      why = "cannot write " + w->wav_path + ": " + std::strerror(errno);
      ok = false;
    }
    if (ok) {
      const unsigned count = stretch.png_workers > 0 ? static_cast<unsigned>(stretch.png_workers)
                                                     : png_worker_count(std::thread::hardware_concurrency());
      w->queue_limit = 2 * count + 2;
      for (unsigned i = 0; i < count; ++i) w->workers.emplace_back(png_worker, w);
    }
  }
  if (!ok) {
    std::snprintf(error, error_size, "%s", why.c_str());
    if (w->wav.file) std::fclose(w->wav.file);
    w->wav.file = nullptr;
    child_finish(&w->encoder);
    remove_outputs(w);
    delete w;
    return nullptr;
  }
  return w;
}

bool capture_writer_frame(CaptureWriter* w, const uint8_t* rgba) {
  if (w->failed) return false;
  if (w->kind == Kind::png_directory) {
    std::vector<uint8_t> buffer;
    {
      std::unique_lock<std::mutex> guard(w->lock);
      w->queue_changed.wait(guard, [w] { return w->queue.size() < w->queue_limit || w->failed; });
      if (w->failed) return false;
      if (!w->spare.empty()) {
        buffer = std::move(w->spare.back());
        w->spare.pop_back();
      }
    }
    buffer.assign(rgba, rgba + kFrameBytes);
    {
      std::lock_guard<std::mutex> guard(w->lock);
      w->queue.emplace_back(w->frames, std::move(buffer));
    }
    w->queue_changed.notify_all();
  } else {
    std::vector<uint8_t> buffer;
    if (!w->spare.empty()) {
      buffer = std::move(w->spare.back());
      w->spare.pop_back();
    }
    buffer.assign(rgba, rgba + kFrameBytes);
    w->held_frames.push_back(std::move(buffer));
    if (w->held_frames.size() > w->held_limit && !send_held_frame(w)) {
      w->fail("");  // worded at close, with what the encoder said
      return false;
    }
  }
  w->frames += 1;
  return true;
}

bool capture_writer_audio(CaptureWriter* w, const int16_t* stereo, int frames) {
  if (w->failed) return false;
  if (w->kind != Kind::png_directory) {
    // Little-endian samples, as the host stores them.
    if (frames > 0 && !child_queue_second(&w->encoder, stereo, static_cast<size_t>(frames) * 4)) {
      w->fail("");  // worded at close, with what the encoder said
      return false;
    }
    return true;
  }
  if (!wav_fits(&w->wav, frames)) {
    w->fail("the soundtrack would pass the 4 GiB size limit of the WAV format");
    return false;
  }
  if (frames > 0 && !wav_append(&w->wav, stereo, frames)) {
    w->fail("cannot write " + w->wav_path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

bool capture_writer_close(CaptureWriter* w, char* error, size_t error_size) {
  if (w->kind == Kind::png_directory) join_workers(w);
  if (w->kind == Kind::png_directory && !wav_close(&w->wav) && !w->failed)
    w->fail("cannot finish " + w->wav_path + ": " + std::strerror(errno));
  std::string kept;  // what a failed capture leaves, for its one line
  if (w->kind == Kind::png_directory) {
    if (w->failed) {
      int frames = keep_unbroken_frames(w);
      if (frames > 0) {
        kept = "; frames " + std::to_string(w->first_number) + " to " + std::to_string(w->first_number + frames - 1) +
               " are in " + w->out;
      } else {
        remove_outputs(w);
        kept = "; no frame was written";
      }
      w->frames = frames;
    }
  } else {
    int status = finish_encoder(w);
    if (status != 0 && (!w->failed || w->error.empty())) {
      char said[160];
      bool told = child_error_line(&w->encoder, said, sizeof said);
      w->error.clear();
      w->fail("the video encoder (ffmpeg) failed with status " + std::to_string(status) +
              (told ? std::string(": ") + said : std::string()));
    }
    if (w->failed && w->error.empty()) w->error = "the video encoder (ffmpeg) stopped taking frames";
    if (w->failed) {
      // A video whose encoder failed is not worth keeping.
      remove_outputs(w);
      kept = "; nothing was kept";
    }
  }
  child_release(&w->encoder);
  bool ok = !w->failed;
  if (!ok) std::snprintf(error, error_size, "%s%s", w->error.c_str(), kept.c_str());
  delete w;
  return ok;
}

void capture_writer_discard(CaptureWriter* w) {
  if (w->kind == Kind::png_directory) join_workers(w);
  if (w->wav.file) std::fclose(w->wav.file);
  w->wav.file = nullptr;
  finish_encoder(w);
  child_release(&w->encoder);
  remove_outputs(w);
  delete w;
}

int capture_writer_frame_count(const CaptureWriter* w) { return w->frames; }

bool capture_writer_join_video(const char* list, const char* out, char* error, size_t error_size) {
  const bool mp4 = capture_output_kind(out) == CaptureOutputKind::mp4;
  std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "concat",
                                   "-safe", "0", "-i", list, "-map", "0:v", "-map", "0:a"};
  push_output_arguments(&argv, mp4, true);
  argv.push_back(out);
  argv.push_back(nullptr);
  ChildProcess joiner;
  char reason[256];
  if (!child_start(&joiner, argv.data(), reason, sizeof reason)) {
    std::snprintf(error, error_size, "%s", reason);
    return false;
  }
  const int status = child_finish(&joiner);
  char said[160] = "";
  const bool told = status != 0 && child_error_line(&joiner, said, sizeof said);
  child_release(&joiner);
  if (status == 0) return true;
  std::snprintf(error, error_size, "the video encoder (ffmpeg) failed with status %d%s%s", status, told ? ": " : "",
                said);
  std::remove(out);
  return false;
}
