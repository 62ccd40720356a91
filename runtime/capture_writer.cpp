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
enum class Kind { png_directory, mp4, mkv };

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

bool ends_with(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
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

struct CaptureWriter {
  Kind kind = Kind::png_directory;
  std::string out;
  int fps = 60;
  int frames = 0;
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

  // Video: ffmpeg encodes the picture into a temporary file; the soundtrack
  // is muxed in when the capture ends.
  ChildProcess encoder;
  std::string video_path;

  void fail(const std::string& why) {
    std::lock_guard<std::mutex> guard(lock);
    if (error.empty()) error = why;
    failed = true;
  }
};

namespace {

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
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%06d.png", job.first);
    std::string path = w->out + name;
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

std::string frame_path(const CaptureWriter* w, int k) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%06d.png", k);
  return w->out + name;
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
  std::remove(w->wav_path.c_str());
  if (!w->video_path.empty()) std::remove(w->video_path.c_str());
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

bool start_encoder(CaptureWriter* w, std::string* error) {
  const std::string size = std::to_string(kCaptureWidth) + "x" + std::to_string(kCaptureHeight);
  const std::string rate = std::to_string(w->fps);
  std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                   "-f", "rawvideo", "-pixel_format", "rgba", "-video_size", size.c_str(),
                                   "-framerate", rate.c_str(), "-i", "pipe:0", "-vf", "vflip"};
  if (w->kind == Kind::mp4) {
    // Fragmented while it is written, so that the frames already encoded stay
    // playable if the capture is cut short.
    for (const char* a : {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                          "-movflags", "+frag_keyframe+empty_moov", "-f", "mp4"})
      argv.push_back(a);
  } else {
    for (const char* a : {"-c:v", "ffv1", "-level", "3", "-pix_fmt", "bgr0", "-f", "matroska"}) argv.push_back(a);
  }
  argv.push_back(w->video_path.c_str());
  argv.push_back(nullptr);
  char reason[256];
  if (!child_start(&w->encoder, argv.data(), reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  return true;
}

bool mux(CaptureWriter* w, std::string* error) {
  std::vector<const char*> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-nostdin",
                                   "-i", w->video_path.c_str(), "-i", w->wav_path.c_str(),
                                   "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
  if (w->kind == Kind::mp4) {
    for (const char* a : {"-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart"}) argv.push_back(a);
  } else {
    for (const char* a : {"-c:a", "flac"}) argv.push_back(a);
  }
  argv.push_back(w->out.c_str());
  argv.push_back(nullptr);
  ChildProcess muxer;
  char reason[256];
  if (!child_start(&muxer, argv.data(), reason, sizeof reason)) {
    *error = reason;
    return false;
  }
  int status = child_finish(&muxer);
  char said[160];
  bool told = status != 0 && child_error_line(&muxer, said, sizeof said);
  child_release(&muxer);
  if (status != 0) {
    struct stat st;
    if (stat(w->out.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(w->out.c_str());  // the muxer's remains
    *error = "ffmpeg could not join the soundtrack to the video (status " + std::to_string(status) +
             (told ? std::string(": ") + said : std::string()) + "); the picture is in " + w->video_path +
             " and the sound in " + w->wav_path;
    return false;
  }
  return true;
}

}  // namespace

CaptureWriter* capture_writer_open(const char* out, int fps, char* error, size_t error_size) {
  auto* w = new CaptureWriter;
  w->out = out ? out : "";
  w->fps = fps;
  std::string why;
  bool ok = !w->out.empty();
  if (!ok) why = "no output given";
  if (ok && (ends_with(w->out, ".mp4") || ends_with(w->out, ".mkv"))) {
    w->kind = ends_with(w->out, ".mp4") ? Kind::mp4 : Kind::mkv;
    w->video_path = w->out + ".video-part" + (w->kind == Kind::mp4 ? ".mp4" : ".mkv");
    w->wav_path = w->out + ".sound-part.wav";
    if (!wav_open(&w->wav, w->wav_path)) {
      why = "cannot write " + w->wav_path + ": " + std::strerror(errno);
      ok = false;
    }
    ok = ok && start_encoder(w, &why);
  } else if (ok) {
    while (w->out.size() > 1 && w->out.back() == '/') w->out.pop_back();
    ok = make_directory(w->out, &w->made_directory, &why);
    w->wav_path = w->out + "/soundtrack.wav";
    if (ok && !wav_open(&w->wav, w->wav_path)) {
      why = "cannot write " + w->wav_path + ": " + std::strerror(errno);
      ok = false;
    }
    if (ok) {
      const unsigned count = png_worker_count(std::thread::hardware_concurrency());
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
  } else if (!child_write(&w->encoder, rgba, kFrameBytes)) {
    w->fail("");  // worded at close, with what the encoder said
    return false;
  }
  w->frames += 1;
  return true;
}

bool capture_writer_audio(CaptureWriter* w, const int16_t* stereo, int frames) {
  if (w->failed) return false;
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
  if (!wav_close(&w->wav) && !w->failed) w->fail("cannot finish " + w->wav_path + ": " + std::strerror(errno));
  std::string kept;  // what a failed capture leaves, for its one line
  if (w->kind == Kind::png_directory) {
    if (w->failed) {
      int frames = keep_unbroken_frames(w);
      if (frames > 0) {
        kept = "; frames 0 to " + std::to_string(frames - 1) + " are in " + w->out;
      } else {
        remove_outputs(w);
        kept = "; no frame was written";
      }
      w->frames = frames;
    }
  } else {
    int status = child_finish(&w->encoder);
    if (status != 0 && (!w->failed || w->error.empty())) {
      char said[160];
      bool told = child_error_line(&w->encoder, said, sizeof said);
      w->error.clear();
      w->fail("the video encoder (ffmpeg) failed with status " + std::to_string(status) +
              (told ? std::string(": ") + said : std::string()));
    }
    if (w->failed && w->error.empty()) w->error = "the video encoder (ffmpeg) stopped taking frames";
    std::string why;
    if (!w->failed && !mux(w, &why)) {
      // Both parts are whole: they are kept and named.
      w->fail(why);
    } else if (w->failed) {
      // A picture cut off mid-stream and its sound are not worth keeping.
      std::remove(w->video_path.c_str());
      std::remove(w->wav_path.c_str());
      kept = "; nothing was kept";
    } else {
      std::remove(w->video_path.c_str());
      std::remove(w->wav_path.c_str());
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
  child_finish(&w->encoder);
  child_release(&w->encoder);
  remove_outputs(w);
  delete w;
}

int capture_writer_frame_count(const CaptureWriter* w) { return w->frames; }
