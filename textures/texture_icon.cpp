#include "textures/texture_icon.h"

#include <cmath>
#include <cstddef>

#include "textures/texture_slots.h"

namespace {

constexpr float kCornerRadius = 40.0f;  // of the rounded square, in texture pixels

// How much of texture pixel (x, y) lies inside the rounded square covering
// the whole texture: 1 away from the corners, fading over one pixel at them.
float corner_coverage(int x, int y) {
  const float px = x + 0.5f, py = y + 0.5f;
  const float cx = px < kCornerRadius ? kCornerRadius : px > kTextureSide - kCornerRadius ? kTextureSide - kCornerRadius : px;
  const float cy = py < kCornerRadius ? kCornerRadius : py > kTextureSide - kCornerRadius ? kTextureSide - kCornerRadius : py;
  const float dx = px - cx, dy = py - cy;
  if (dx == 0.0f && dy == 0.0f) return 1.0f;
  float inside = kCornerRadius + 0.5f - std::sqrt(dx * dx + dy * dy);
  return inside < 0.0f ? 0.0f : inside > 1.0f ? 1.0f : inside;
}

}  // namespace

void texture_icon(const unsigned char* texture, int size, unsigned char* icon) {
  for (int j = 0; j < size; ++j)
    for (int i = 0; i < size; ++i) {
      const int x0 = i * kTextureSide / size, x1 = (i + 1) * kTextureSide / size;
      const int y0 = j * kTextureSide / size, y1 = (j + 1) * kTextureSide / size;
      float sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const unsigned char* p = texture + ((y * kTextureSide) + x) * 4;
          const float a = corner_coverage(x, y);
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * a;
          sum[3] += a;
        }
      unsigned char* out = &icon[(static_cast<size_t>(j) * size + i) * 4];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>(sum[3] > 0 ? sum[c] / sum[3] + 0.5f : 0);
      out[3] = static_cast<unsigned char>(sum[3] * 255.0f / ((x1 - x0) * (y1 - y0)) + 0.5f);
    }
}

