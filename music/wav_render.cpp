#include "music/wav_render.h"

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "music/player.h"
#include "music/song.h"

namespace {

constexpr int kHeaderBytes = 44;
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

bool reached(const PositionRecord& r, int end_position) {
  if (end_position < 0) return false;
  int order = end_position >> 6, row = end_position & 63;
  return r.order > order || (r.order == order && r.row >= row);
}

}  // namespace

int wav_render(Song* song, const char* path, int end_position) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return 1;
  }
  unsigned char header[kHeaderBytes] = {};
  std::fwrite(header, 1, sizeof header, file);
  if (!player_start_without_thread(song)) {
    std::fclose(file);
    std::fprintf(stderr, "%s: the song cannot be played\n", path);
    return 1;
  }
  const int length = player_block_length();
  const size_t block_bytes = static_cast<size_t>(length) * 4;
  unsigned char* bytes = new unsigned char[block_bytes];
  uint64_t data_bytes = 0;
  for (long long k = 0;; ++k) {
    const int b = static_cast<int>(k % kRingBlocks);
    if (k >= kRingBlocks) render_block();  // the pre-fill holds the first ring
    if (data_bytes + block_bytes > kMaxDataBytes) {
      std::fprintf(stderr, "%s: stopped at the size limit of the WAV format\n", path);
      break;
    }
    const int16_t* pcm = player_block_pcm(b);
    if constexpr (std::endian::native == std::endian::little) {
      std::fwrite(pcm, 1, block_bytes, file);  // already the file's byte order
    } else {
      unsigned char* p = bytes;
      for (int i = 0; i < 2 * length; ++i) put16(p, static_cast<uint16_t>(pcm[i]));
      std::fwrite(bytes, 1, block_bytes, file);
    }
    data_bytes += block_bytes;
    PositionRecord record = player_record(b);
    if (reached(record, end_position) || record.loops > 0) break;
  }
  delete[] bytes;
  player_stop(song);
  wav_header(header, player_output_rate(), static_cast<uint32_t>(data_bytes));
  std::fseek(file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file);
  bool failed = std::ferror(file) != 0;
  failed |= std::fclose(file) != 0;
  if (failed) {
    std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno ? errno : EIO));
    return 1;
  }
  return 0;
}
