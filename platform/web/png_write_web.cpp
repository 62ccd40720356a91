// PNG files without a compression library: the image data as stored
// (uncompressed) deflate blocks, which every PNG reader takes. The pixels
// read back are those a compressed file gives; the files are larger. On the
// web they go to the in-memory file system, for the page to read.
#include "platform/png_write.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint32_t crc_table_entry(uint32_t n) {
  for (int k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320u ^ (n >> 1) : n >> 1;
  return n;
}

uint32_t crc32(const uint8_t* data, size_t size) {
  static uint32_t table[256];
  if (!table[1])
    for (uint32_t n = 0; n < 256; ++n) table[n] = crc_table_entry(n);
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

void put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, the CRC of type and data.
void chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t from = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  put32(out, crc32(out->data() + from, out->size() - from));
}

// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(&z, b << 16 | a);
  return z;
}

bool write_png(const char* path, const unsigned char* rgba, int width, int height, int stride, bool bottom_up,
               int channels) {
  if (!path || !rgba || width < 1 || height < 1) return false;
  if (static_cast<long>(stride) < static_cast<long>(width) * 4) return false;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + static_cast<size_t>(width) * channels));
  for (int r = 0; r < height; ++r) {
    const unsigned char* row = rgba + static_cast<long>(bottom_up ? height - 1 - r : r) * stride;
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), row + x * 4, row + x * 4 + channels);
  }
  std::vector<uint8_t> header;
  put32(&header, static_cast<uint32_t>(width));
  put32(&header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  chunk(&file, "IHDR", header);
  chunk(&file, "IDAT", zlib_stored(raw));
  chunk(&file, "IEND", {});
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    const int cause = errno ? errno : EIO;
    std::remove(path);
    errno = cause;
  }
  return written;
}

}  // namespace

bool png_write_rgba(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                    bool bottom_up, int) {
  return write_png(path, rgba, width, height, stride_bytes, bottom_up, 4);
}

bool png_write_opaque(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                      bool bottom_up) {
  return write_png(path, rgba, width, height, stride_bytes, bottom_up, 3);
}
