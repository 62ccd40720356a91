/*
 * Computes a mipmap chain on the CPU: each level is averaged from the one before, not from the
 * original, and goes to the caller's callback before the next is computed.
 */
#include "platform/gles/box_mipmaps.h"

#include <cstddef>
#include <vector>

int box_level_size(int size, int level) {
  const int s = size >> level;
  // For a 16 x 4 image, level 3 is 2 x 1: 4 >> 3 is 0, which is raised to 1.
  return s < 1 ? 1 : s;
}

int box_level_count(int width, int height) {
  int levels = 1;
  while (width > 1 || height > 1) {
    width = box_level_size(width, 1);
    height = box_level_size(height, 1);
    ++levels;
  }
  return levels;
}

void box_halve(const unsigned char* from, int width, int height, int channels, unsigned char* to) {
  const int row = width * channels;
  if (width > 1 && height > 1) {
    for (int y = 0; y < height / 2; ++y)
      for (int x = 0; x < width / 2; ++x)
        for (int k = 0; k < channels; ++k) {
          // Four neighbours: right, below, and below right. Adding 2 rounds to nearest: 1, 2, 2, 2
          // give (7 + 2) / 4 = 2, where plain division gives 1.
          const unsigned char* s = from + (2 * y) * row + (2 * x) * channels + k;
          *to++ = static_cast<unsigned char>((s[0] + s[channels] + s[row] + s[row + channels] + 2) / 4);
        }
    return;
  }
  // One row or one column: pairs along it, truncated as GLU does.
  const int n = width > 1 ? width : height;
  for (int i = 0; i < n / 2; ++i)
    for (int k = 0; k < channels; ++k) {
      const unsigned char* s = from + 2 * i * channels + k;
      *to++ = static_cast<unsigned char>((s[0] + s[channels]) / 2);
    }
  if (n == 1)  // 1 x 1 stays itself
    for (int k = 0; k < channels; ++k) to[k] = from[k];
}

void box_mipmap_chain(const unsigned char* data, int width, int height, int channels, BoxUpload upload,
                      void* context) {
  upload(0, width, height, data, context);
  std::vector<unsigned char> level, next;
  const unsigned char* from = data;
  const int levels = box_level_count(width, height);
  for (int i = 1; i < levels; ++i) {
    const int w = box_level_size(width, i - 1), h = box_level_size(height, i - 1);
    next.resize(static_cast<size_t>(box_level_size(w, 1) * box_level_size(h, 1) * channels));
    box_halve(from, w, h, channels, next.data());
    // After the swap `from` points into `level`, so the next round can resize and fill `next`
    // without overwriting its own source.
    level.swap(next);
    from = level.data();
    upload(i, box_level_size(width, i), box_level_size(height, i), from, context);
  }
}
