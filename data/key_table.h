// The key translation table: virtual-key number -> key code.
//
// 101 pairs, written as the runs of consecutive numbers they come in. Virtual
// keys 39, 40, 45, 46 and 96 appear twice with different codes; a lookup of
// one of them may yield either. The show acts on one code only: 53, Escape.
#pragma once
#include <array>
#include <cstdint>

struct KeyPair {
  int32_t virtual_key;
  int32_t key_code;
};

struct KeyRun {
  int32_t first_key, last_key, first_code;
};

inline constexpr KeyRun kKeyRuns[] = {
    // keys      -> codes
    {65, 90, 1},     // A..Z
    {48, 57, 27},    // 0..9
    {112, 127, 37},  // F1..F16
    {27, 27, 53},    // Escape: quit
    {96, 96, 54},
    {45, 45, 55},
    {61, 61, 56},
    {8, 9, 57},
    {40, 41, 59},
    {13, 13, 61},
    {20, 20, 62},
    {59, 59, 63},
    {39, 39, 64},
    {44, 44, 66},
    {46, 47, 67},
    {92, 92, 70},
    {32, 32, 73},
    {17, 17, 77},
    {16, 16, 76},
    {18, 18, 78},
    {42, 42, 79},
    {145, 145, 80},
    {19, 19, 81},
    {45, 45, 82},
    {36, 36, 83},
    {33, 33, 84},
    {46, 46, 85},
    {35, 35, 86},
    {34, 34, 87},
    {38, 38, 88},
    {37, 37, 89},
    {40, 40, 90},
    {39, 39, 91},
    {144, 144, 92},
    {111, 111, 93},
    {106, 106, 94},
    {109, 109, 95},
    {103, 105, 96},
    {107, 107, 99},
    {100, 102, 100},
    {97, 99, 103},
    {96, 96, 107},
    {110, 110, 108},
};

inline constexpr int kKeyPairCount = [] {
  int n = 0;
  for (const KeyRun& r : kKeyRuns) n += r.last_key - r.first_key + 1;
  return n;
}();
static_assert(kKeyPairCount == 101);

// The pairs in table order (unsorted).
inline constexpr std::array<KeyPair, kKeyPairCount> kKeyPairs = [] {
  std::array<KeyPair, kKeyPairCount> pairs{};
  int n = 0;
  for (const KeyRun& r : kKeyRuns)
    for (int k = r.first_key; k <= r.last_key; ++k) pairs[n++] = {k, r.first_code + (k - r.first_key)};
  return pairs;
}();

inline constexpr int32_t kQuitKeyCode = 53;
