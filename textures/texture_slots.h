// The texture generator's work buffers and the conventions its operators share.
//
// Five slots of 256 x 256 RGBA pixels, zero when the program starts. Pixel
// (x, y), x the column and y the row (0..255 each), lies at byte offset
// (y * 256 + x) * 4 of its slot, bytes R, G, B, A in that order; row 0 is the
// first row handed to OpenGL (texture coordinate t = 0). Slots 0..3 are the
// program's working slots, slot 4 the blur's scratch buffer. The A byte means
// nothing to any consumer: operators that store whole pixels set it to 0,
// all others leave it as it was.
//
// One TextureInstruction is 8 bytes: the operator number, the destination
// slot D, the source slots A and B, and four parameter bytes. Each operator
// reads only its own fields; the others may hold anything.
#pragma once
#include <cstdint>

constexpr int kTextureSide = 256;                               // pixels per row and column
constexpr int kTextureBytes = kTextureSide * kTextureSide * 4;  // 262144 bytes per slot
constexpr int kTextureSlotCount = 5;
constexpr int kBlurScratchSlot = 4;

struct TextureSlot {
  unsigned char rgba[kTextureBytes];
};

struct TextureInstruction {
  uint8_t opcode;  // operator number, 0..19
  uint8_t d;       // destination slot
  uint8_t a;       // first source slot
  uint8_t b;       // second source slot
  uint8_t p0, p1, p2, p3;
};

// One pixel as a value (helpers that compute a pixel return it this way).
struct TexturePixel {
  uint8_t r, g, b, a;
};

// Single-precision constants as the operators store them: close to, but not,
// 2 pi, pi, 1/256, 1/128, 1/64, 1/255, 1/127 and 1/60.
constexpr float kTexTwoPi = 6.283f;
constexpr float kTexPi = 3.1415f;
constexpr float kTexOneOver256 = 0.00390625f;
constexpr float kTexOneOver128 = 0.0078125f;
constexpr float kTexOneOver64 = 0.015625f;
constexpr float kTexOneOver255 = 0.003921569f;
constexpr float kTexOneOver127 = 0.007874016f;
constexpr float kTexOneOver60 = 0.016666668f;

// Slot `index` (0..4), or null for any other index.
TextureSlot* texture_slot(int index);

// Sets every byte of every slot to 0, as at program start.
void texture_slots_clear();

// Address of pixel (x, y) of a slot; x and y must be 0..255.
inline unsigned char* texel(TextureSlot* slot, int x, int y) { return slot->rgba + ((y << 8) + x) * 4; }
inline const unsigned char* texel(const TextureSlot* slot, int x, int y) {
  return slot->rgba + ((y << 8) + x) * 4;
}

inline TexturePixel pixel_at(const TextureSlot* slot, int x, int y) {
  const unsigned char* p = texel(slot, x, y);
  return {p[0], p[1], p[2], p[3]};
}
inline void put_pixel(TextureSlot* slot, int x, int y, TexturePixel v) {
  unsigned char* p = texel(slot, x, y);
  p[0] = v.r;
  p[1] = v.g;
  p[2] = v.b;
  p[3] = v.a;
}

// Integer to byte: 0 below 0, 255 above 255, else v.
inline int clamp_byte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Float to byte: 0 unless f >= 0 (so NaN gives 0), 255 above 255, else f
// truncated toward zero.
inline int clamp_float_byte(float f) {
  if (!(f >= 0.0f)) return 0;
  if (f > 255.0f) return 255;
  return static_cast<int>(f);
}
