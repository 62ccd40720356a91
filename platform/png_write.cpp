#include "platform/png_write.h"

#include <libdeflate.h>
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// libpng's own handlers print "libpng error: ..." lines; the caller says
// what failed, with errno naming the cause. The error handler must not
// return: it jumps back to write_rows.
void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warned(png_structp, png_const_charp) {}

// Writes the rows through libpng. libpng reports errors by longjmp back to
// the setjmp below, so this function holds no object with a destructor.
bool write_rows(FILE* file, const unsigned char* rgba, int width, int height, long stride, bool bottom_up,
                int level) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, level);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int r = 0; r < height; ++r) {
    int source_row = bottom_up ? height - 1 - r : r;
    png_write_row(png, rgba + source_row * stride);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool png_write_rgba(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                    bool bottom_up, int compression_level) {
  if (!path || !rgba || width < 1 || height < 1) return false;
  if (static_cast<long>(stride_bytes) < static_cast<long>(width) * 4) return false;
  int level = compression_level < 0 ? 0 : compression_level > 9 ? 9 : compression_level;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  errno = 0;
  bool written = write_rows(file, rgba, width, height, stride_bytes, bottom_up, level);
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    int cause = errno ? errno : EIO;  // what the failed write said, kept past the removal
    std::remove(path);
    errno = cause;
  }
  return written;
}

namespace {

constexpr int kDeflateLevel = 1;  // of libdeflate's 1..12: the fastest measured on captured frames

// One compressor per frame. Not one per thread kept in a thread_local: a
// thread_local's destructor crashes mingw-w64's threads at their exit, and
// the allocation costs far less than the frame's compression.
struct FrameCompressor {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(kDeflateLevel);
  FrameCompressor() = default;
  FrameCompressor(const FrameCompressor&) = delete;
  FrameCompressor& operator=(const FrameCompressor&) = delete;
  ~FrameCompressor() {
    if (compressor) libdeflate_free_compressor(compressor);
  }
};

void put32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

// A chunk: length, type, data, and the CRC of type and data.
bool write_chunk(FILE* file, const char* type, const unsigned char* data, size_t size) {
  unsigned char head[8];
  put32(head, static_cast<uint32_t>(size));
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<unsigned char>(type[i]);
  unsigned char tail[4];
  // libdeflate_crc32 answers a null buffer with the CRC's initial value,
  // whatever came before: an empty chunk's CRC is that of its type alone.
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (size > 0) crc = libdeflate_crc32(crc, data, size);
  put32(tail, crc);
  return std::fwrite(head, 1, 8, file) == 8 && (size == 0 || std::fwrite(data, 1, size, file) == size) &&
         std::fwrite(tail, 1, 4, file) == 4;
}

bool write_opaque(FILE* file, const unsigned char* rgba, int width, int height, long stride, bool bottom_up) {
  const FrameCompressor holder;
  if (!holder.compressor) return false;
  // The image data: per row the filter byte 0 (none), then R, G, B.
  const size_t row_bytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<unsigned char> raw(row_bytes * static_cast<size_t>(height));
  unsigned char* p = raw.data();
  for (int r = 0; r < height; ++r) {
    const unsigned char* s = rgba + (bottom_up ? height - 1 - r : r) * stride;
    *p++ = 0;
    for (int x = 0; x < width; ++x, s += 4, p += 3) {
      p[0] = s[0];
      p[1] = s[1];
      p[2] = s[2];
    }
  }
  std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(holder.compressor, raw.size()));
  const size_t packed_size =
      libdeflate_zlib_compress(holder.compressor, raw.data(), raw.size(), packed.data(), packed.size());
  if (packed_size == 0) return false;
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char header[13];
  put32(header, static_cast<uint32_t>(width));
  put32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;   // bits per channel
  header[9] = 2;   // RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering (every row says its filter)
  header[12] = 0;  // not interlaced
  return std::fwrite(signature, 1, 8, file) == 8 && write_chunk(file, "IHDR", header, sizeof header) &&
         write_chunk(file, "IDAT", packed.data(), packed_size) && write_chunk(file, "IEND", nullptr, 0);
}

}  // namespace

bool png_write_opaque(const char* path, const unsigned char* rgba, int width, int height, int stride_bytes,
                      bool bottom_up) {
  if (!path || !rgba || width < 1 || height < 1) return false;
  if (static_cast<long>(stride_bytes) < static_cast<long>(width) * 4) return false;
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  errno = 0;
  bool written = write_opaque(file, rgba, width, height, stride_bytes, bottom_up);
  if (std::fclose(file) != 0) written = false;
  if (!written) {
    int cause = errno ? errno : EIO;
    std::remove(path);
    errno = cause;
  }
  return written;
}
