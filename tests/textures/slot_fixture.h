// Small helpers for the texture operator tests: instructions, slot fills and
// pixel reads, with every slot cleared before each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "textures/texture_program.h"
#include "textures/texture_slots.h"

inline TextureInstruction instruction(int opcode, int d, int a, int b, int p0 = 0, int p1 = 0, int p2 = 0,
                                      int p3 = 0) {
  auto u8 = [](int v) { return static_cast<uint8_t>(v); };
  return {u8(opcode), u8(d), u8(a), u8(b), u8(p0), u8(p1), u8(p2), u8(p3)};
}

// Runs one instruction through the interpreter; returns 1 if it ran.
inline int run_one(const TextureInstruction& ins) {
  const unsigned char bytes[8] = {ins.opcode, ins.d, ins.a, ins.b, ins.p0, ins.p1, ins.p2, ins.p3};
  return run_texture_program(bytes, 8);
}

// Every pixel of `slot` set to fn(x, y).
template <class Fn>
void fill_slot(int slot, Fn fn) {
  for (int y = 0; y < kTextureSide; ++y)
    for (int x = 0; x < kTextureSide; ++x) put_pixel(texture_slot(slot), x, y, fn(x, y));
}

inline void fill_solid(int slot, TexturePixel p) {
  fill_slot(slot, [=](int, int) { return p; });
}

inline TexturePixel pixel(int slot, int x, int y) { return pixel_at(texture_slot(slot), x, y); }

inline std::vector<unsigned char> slot_bytes(int slot) {
  const unsigned char* p = texture_slot(slot)->rgba;
  return std::vector<unsigned char>(p, p + kTextureBytes);
}

// A busy pattern with every channel different, A included.
inline TexturePixel busy(int x, int y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 7 + y * 3),
          static_cast<uint8_t>(x ^ y)};
}

struct SlotTest : ::testing::Test {
  void SetUp() override { texture_program_reset(); }
  void TearDown() override { texture_program_reset(); }
};

inline bool operator==(TexturePixel a, TexturePixel b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
inline std::ostream& operator<<(std::ostream& os, TexturePixel p) {
  return os << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}
