#include "music/wav_render.h"

#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "music/player.h"
#include "music/replayer.h"
#include "music/song.h"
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

// The bytes the render will write, found before anything is written: the
// song's ticks run without mixing (the channels only set their voices, they
// never read them back), block by block as render_block cuts them, up to the
// block that ends the render. Stops counting once past `limit`.
uint64_t bytes_to_render(Song* song, int end_position, int block_length, uint64_t limit) {
  replay_start(song);
  uint64_t bytes = 0;
  int left = 0;
  while (bytes <= limit) {
    for (int done = 0; done < block_length;) {
      if (left == 0) {
        if (song->tick_handler) song->tick_handler(song);
        left = song->samples_per_tick > 0 ? song->samples_per_tick : block_length;
      }
      const int n = left < block_length - done ? left : block_length - done;
      done += n;
      left -= n;
    }
    bytes += static_cast<uint64_t>(block_length) * 4;
    const PositionRecord at = {static_cast<uint8_t>(song->order), static_cast<uint8_t>(song->row), 0,
                               static_cast<uint16_t>(song->loops)};
    if (at.loops > 0 || reached(at, end_position)) break;
  }
  return bytes;
}

}  // namespace

int wav_render(Song* song, const char* path, int end_position) {
  if (bytes_to_render(song, end_position, player_block_length(), kMaxDataBytes) > kMaxDataBytes) {
    std::fprintf(stderr, "%s: the soundtrack would pass the 4 GiB size limit of the WAV format\n", path);
    return 1;
  }
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return 1;
  }
  // A render that fails leaves nothing behind: its one line names the cause.
  auto fail = [&](const char* why) {
    std::fclose(file);
    remove_partial(path);
    std::fprintf(stderr, "%s: %s\n", path, why);
    return 1;
  };
  // Blocks are a few KB: gathered into large writes, the file costs a
  // system call per megabyte instead of one per block.
  std::setvbuf(file, write_buffer, _IOFBF, sizeof write_buffer);
  unsigned char header[kHeaderBytes] = {};
  if (std::fwrite(header, 1, sizeof header, file) != sizeof header) return fail(std::strerror(errno));
  if (!player_start_without_thread(song)) return fail("the song cannot be played");
  const int length = player_block_length();
  const size_t block_bytes = static_cast<size_t>(length) * 4;
  unsigned char* bytes = new unsigned char[block_bytes];
  uint64_t data_bytes = 0;
  PositionRecord last{};  // the last block before the module ended
  const char* failure = nullptr;
  bool module_ended = false;
  for (long long k = 0;; ++k) {
    const int b = static_cast<int>(k % kRingBlocks);
    if (k >= kRingBlocks) render_block();  // the pre-fill holds the first ring
    const PositionRecord record = player_record(b);
    if (data_bytes + block_bytes > kMaxDataBytes) {
      failure = "the soundtrack would pass the 4 GiB size limit of the WAV format";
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
      failure = std::strerror(errno);
      break;
    }
    data_bytes += block_bytes;
    if (record.loops > 0) {
      module_ended = true;
      break;
    }
    if (reached(record, end_position)) break;
    last = record;
  }
  delete[] bytes;
  player_stop(song);
  if (failure) return fail(failure);
  wav_header(header, player_output_rate(), static_cast<uint32_t>(data_bytes));
  bool written = std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file) == sizeof header &&
                 std::fflush(file) == 0;
  if (!written) return fail(std::strerror(errno ? errno : EIO));
  if (std::fclose(file) != 0) {
    remove_partial(path);
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno ? errno : EIO));
    return 1;
  }
  if (module_ended && end_position >= 0)
    std::fprintf(stderr, "%s: the module ended at %s, before %s\n", path,
                 song_position_text(song_position_make(last.order, last.row)).text,
                 song_position_text(end_position).text);
  return 0;
}
