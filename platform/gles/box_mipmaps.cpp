#include "platform/gles/box_mipmaps.h"

int box_level_size(int size, int level) {
  const int s = size >> level;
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
