#include "platform/png_write.h"

#include <png.h>

#include <cerrno>
#include <cstdio>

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
