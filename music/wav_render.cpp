#include "music/wav_render.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "music/player.h"
#include "music/replayer.h"
#include "music/song.h"
#include "runtime/quit.h"
#include "runtime/report.h"
#include "runtime/song_position.h"

namespace {

constexpr int kHeaderBytes = 44;
constexpr size_t kWriteBuffer = size_t{1} << 20;

// The file's stdio buffer; a render closes its file before it returns.
char write_buffer[kWriteBuffer];
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFu - 36;  // what the RIFF sizes can count

void put16(unsigned char*& p, uint32_t v) {
  *p++ = static_cast<unsigned char>(v);
  *p++ = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char*& p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p, v >> 16);
}

void put_tag(unsigned char*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

void wav_header(unsigned char* out, int rate, uint32_t data_bytes) {
  unsigned char* p = out;
  put_tag(p, "RIFF");
  put32(p, 36 + data_bytes);
  put_tag(p, "WAVE");
  put_tag(p, "fmt ");
  put32(p, 16);
  put16(p, 1);  // PCM
  put16(p, 2);  // stereo
  put32(p, static_cast<uint32_t>(rate));
  put32(p, static_cast<uint32_t>(rate) * 4);
  put16(p, 4);   // bytes per frame
  put16(p, 16);  // bits per sample
  put_tag(p, "data");
  put32(p, data_bytes);
}

// Only a file this render made is taken away: FILE may be /dev/null or a pipe.
void remove_partial(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) std::remove(path);
}

bool reached(const PositionRecord& r, int end_position) {
  return end_position >= 0 && song_position_make(r.order, r.row) >= end_position;
}

// The song's dry run from its start: its ticks run without mixing (the
// channels only set their voices, they never read them back), block by block
// as render_block cuts them. `block` sees each block's position record, as
// the player records it once the block is rendered, and returns false to
// stop.
template <typename Visit>
void dry_run_blocks(Song* song, int block_length, Visit&& block) {
  replay_start(song);
  int left = 0;
  for (;;) {
    for (int done = 0; done < block_length;) {
      if (left == 0) {
        if (song->tick_handler) song->tick_handler(song);
        left = song->samples_per_tick > 0 ? song->samples_per_tick : block_length;
      }
      const int n = left < block_length - done ? left : block_length - done;
      done += n;
      left -= n;
    }
    const PositionRecord at = {static_cast<uint8_t>(song->order), static_cast<uint8_t>(song->row), 0,
                               static_cast<uint16_t>(song->loops)};
    if (!block(at)) return;
  }
}

// The bytes the render will write, found before anything is written: the
// blocks up to the one that ends the render. Stops counting once past
// `limit`.
uint64_t bytes_to_render(Song* song, int end_position, int block_length, uint64_t limit) {
  uint64_t bytes = 0;
  dry_run_blocks(song, block_length, [&](const PositionRecord& at) {
    bytes += static_cast<uint64_t>(block_length) * 4;
    return bytes <= limit && at.loops == 0 && !reached(at, end_position);
  });
  return bytes;
}

// On a terminal: the sound rendered as time and song position (order:row),
// the share done and the time left, four times a second, then the totals.
struct Progress {
  bool shown = isatty(STDERR_FILENO) != 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(), last = started;
};

void format_clock(double seconds, char (&text)[32]) {
  const long tenths = seconds > 0 ? static_cast<long>(seconds * 10 + 0.5) : 0;
  std::snprintf(text, sizeof text, "%ld:%02d.%d", tenths / 600, static_cast<int>(tenths / 10 % 60),
                static_cast<int>(tenths % 10));
}

void show_progress(Progress* p, uint64_t bytes, uint64_t total, const PositionRecord& at, int rate, bool final_line) {
  if (!p->shown) return;
  const auto now = std::chrono::steady_clock::now();
  if (!final_line && now - p->last < std::chrono::milliseconds(250)) return;
  p->last = now;
  const double wall = std::chrono::duration<double>(now - p->started).count();
  char sound[32], took[32];
  format_clock(static_cast<double>(bytes) / 4 / rate, sound);
  if (final_line) {
    format_clock(wall, took);
    std::fprintf(stderr, "\rwav: %s of sound up to %s, in %s                    \n", sound,
                 song_position_text(song_position_make(at.order, at.row)).text, took);
    return;
  }
  const double done = total > 0 ? static_cast<double>(bytes) / static_cast<double>(total) : 0;
  format_clock(done > 0 ? wall * (1 - done) / done : 0, took);
  std::fprintf(stderr, "\rwav: %s at %s, %3.0f%% done, %s left   ", sound,
               song_position_text(song_position_make(at.order, at.row)).text, done * 100, took);
}

// How writing the blocks ended.
struct BlockRun {
  uint64_t data_bytes = 0;
  PositionRecord last{};  // the last block before the module ended
  const char* failure = nullptr;
  bool module_ended = false;
  bool stopped = false;  // by a quit request
};

// Writes the playing song's blocks to `file` until a block reaches
// `end_position`, the module ends, a quit is requested or a write fails;
// `expected` bytes (counted before) scale the progress line.
BlockRun write_blocks(FILE* file, int end_position, uint64_t expected) {
  const int length = player_block_length();
  const size_t block_bytes = static_cast<size_t>(length) * 4;
  unsigned char* bytes = new unsigned char[block_bytes];
  BlockRun run;
  Progress progress;
  PositionRecord shown{};
  for (long long k = 0;; ++k) {
    if (quit_requested()) {  // SIGTERM, Ctrl-C
      run.stopped = true;
      break;
    }
    const int b = static_cast<int>(k % kRingBlocks);
    if (k >= kRingBlocks) render_block();  // the pre-fill holds the first ring
    const PositionRecord record = player_record(b);
    if (run.data_bytes + block_bytes > kMaxDataBytes) {
      run.failure = "the soundtrack would pass the 4 GiB size limit of the WAV format";
      break;
    }
    const int16_t* pcm = player_block_pcm(b);
    const void* out = pcm;  // already the file's byte order
    if constexpr (std::endian::native != std::endian::little) {
      unsigned char* p = bytes;
      for (int i = 0; i < 2 * length; ++i) put16(p, static_cast<uint16_t>(pcm[i]));
      out = bytes;
    }
    if (std::fwrite(out, 1, block_bytes, file) != block_bytes) {
      run.failure = std::strerror(errno);
      break;
    }
    run.data_bytes += block_bytes;
    shown = record;
    show_progress(&progress, run.data_bytes, expected, record, player_output_rate(), false);
    if (record.loops > 0) {
      run.module_ended = true;
      break;
    }
    if (reached(record, end_position)) break;
    run.last = record;
  }
  delete[] bytes;
  if (!run.failure && !run.stopped) show_progress(&progress, run.data_bytes, expected, shown, player_output_rate(), true);
  return run;
}

}  // namespace

int wav_render(Song* song, const char* path, int end_position) {
  const uint64_t expected = bytes_to_render(song, end_position, player_block_length(), kMaxDataBytes);
  if (expected > kMaxDataBytes) {
    report_failure(path, "the soundtrack would pass the 4 GiB size limit of the WAV format");
    return 1;
  }
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    report_failure(path, "%s", std::strerror(errno));
    return 1;
  }
  // A render that fails leaves nothing behind: its one line names the cause.
  auto fail = [&](const char* why) {
    std::fclose(file);
    remove_partial(path);
    report_failure(path, "%s", why);
    return 1;
  };
  // Blocks are a few KB: gathered into large writes, the file costs a
  // system call per megabyte instead of one per block.
  std::setvbuf(file, write_buffer, _IOFBF, sizeof write_buffer);
  // The sizes are known before the first sample, so the header goes first
  // and FILE may be a pipe.
  unsigned char header[kHeaderBytes];
  wav_header(header, player_output_rate(), static_cast<uint32_t>(expected));
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return fail(std::strerror(errno));
  if (!player_start_without_thread(song)) return fail("the song cannot be played");
  const BlockRun run = write_blocks(file, end_position, expected);
  player_stop(song);
  if (run.stopped) return fail("stopped by a quit request; nothing was kept");
  if (run.failure) return fail(run.failure);
  bool written = std::fflush(file) == 0;
  if (written && run.data_bytes != expected) {
    // Only where the count before the render missed: a file can be put right.
    wav_header(header, player_output_rate(), static_cast<uint32_t>(run.data_bytes));
    written = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file) == sizeof header &&
              std::fflush(file) == 0;
  }
  if (!written) return fail(std::strerror(errno ? errno : EIO));
  if (std::fclose(file) != 0) {
    remove_partial(path);
    report_failure(path, "%s", std::strerror(errno ? errno : EIO));
    return 1;
  }
  if (run.module_ended && end_position >= 0)
    std::fprintf(stderr, "%s: the module ended at %s, before %s\n", path,
                 song_position_text(song_position_make(run.last.order, run.last.row)).text,
                 song_position_text(end_position).text);
  return 0;
}

uint64_t song_stretch_frames(Song* song, int from_position, int end_position, uint64_t limit) {
  const int length = player_block_length();
  uint64_t frames = 0;
  dry_run_blocks(song, length, [&](const PositionRecord& at) {
    if (at.loops > 0 || reached(at, end_position)) return false;
    if (song_position_make(at.order, at.row) >= from_position) frames += static_cast<uint64_t>(length);
    return frames <= limit;
  });
  return frames;
}
