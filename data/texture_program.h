// The texture program built into the show.
//
// A 16-bit little-endian byte count (538), then 67 instructions of 8 bytes,
// one per row: operator number, destination slot D, source slots A and B,
// parameters P0..P3 (textures/texture_slots.h). Fields an operator does not
// read often hold leftovers. The two bytes after the last instruction make
// up the count and are never run. The comments name the slots and the
// upload index each upload fills.
#pragma once
#include <cstdint>

inline constexpr uint8_t kTextureProgram[] = {
    26, 2,  // byte count 538 = 2 * 256 + 26
    // op   D   A   B  P0  P1  P2  P3
      4,   0,   0,   1,   8,   8,   0,   0,  //  0 checker        0 = checker 8 x 8
      4,   1,   0,   1,   0,   8,   0,   0,  //  1 checker        1 = checker 1 x 8
     17,   2,   0,   1,   2, 255,   0,   0,  //  2 blend          2 = multiply 0, 1, amount 255
     15,   3,   2,   1,  49,  16,   0,   0,  //  3 shift          3 = 2 shifted (49, 16)
     16,   0,   2,   1,  14, 255,   0,   0,  //  4 plasma_fractal 0 = plasma, amplitude 3839
     16,   1,   2,   1,  16, 255,   0,   0,  //  5 plasma_fractal 1 = plasma, amplitude 4351
     17,   2,   0,   1,   2, 110,   0,   0,  //  6 blend          2 = multiply 0, 1, amount 110
     16,   1,   0,   1,  12, 255,   0,   0,  //  7 plasma_fractal 1 = plasma, amplitude 3327
     17,   0,   2,   1,   2, 255,   0,   0,  //  8 blend          0 = multiply 2, 1, amount 255
      6,   1,   0,   2, 103, 100,   0,   0,  //  9 displace       1 = 0 displaced by 2
     14,   0,   1,   2,   8,   0,   0,   0,  // 10 blur           0 = 1 blurred, size 8
     17,   1,   0,   3,   2, 255,   0,   0,  // 11 blend          1 = multiply 0, 3, amount 255
     11,   2,   0,   3, 172, 255, 255, 255,  // 12 tone_curve     2 = 0 through curve
     17,   0,   2,   3,   1, 255,   0,   0,  // 13 blend          0 = subtract 2, 3, amount 255
     17,   2,   0,   1,   0, 255,   0,   0,  // 14 blend          2 = add 0, 1, amount 255
     13,   2,   0,   1,   0,   0,   0,   0,  // 15 upload         texture 0 = slot 2
     16,   0,   0,   0,  16, 255,   0,   0,  // 16 plasma_fractal 0 = plasma, amplitude 4351
     16,   1,   0,   0,  16, 203,   0,   0,  // 17 plasma_fractal 1 = plasma, amplitude 4299
     17,   2,   0,   1,   1, 128,   0,   0,  // 18 blend          2 = subtract 0, 1, amount 128
      2,   3,   2,   1,   3, 255, 169,   0,  // 19 value_noise    3 = noise 16 x 16, seed 65449
      2,   0,   2,   1,   2, 255, 200,   0,  // 20 value_noise    0 = noise 8 x 8, seed 65480
     17,   1,   0,   3,   2, 127,   0,   0,  // 21 blend          1 = multiply 0, 3, amount 127
     17,   0,   1,   2,   0, 128,   0,   0,  // 22 blend          0 = add 1, 2, amount 128
     12,   1,   0,   2, 128, 128,  17,   0,  // 23 hsv_adjust     1 = 0, value x 17/128
     12,   0,   1,   2, 128, 128, 255,   0,  // 24 hsv_adjust     0 = 1, value x 255/128
     14,   1,   0,   2,  14,   0,   0,   0,  // 25 blur           1 = 0 blurred, size 14
     12,   2,   1,   0, 128, 128, 255,   0,  // 26 hsv_adjust     2 = 1, value x 255/128
     12,   3,   2,   0, 128, 128, 255,   0,  // 27 hsv_adjust     3 = 2, value x 255/128
     14,   0,   3,   0,  52,   0,   0,   0,  // 28 blur           0 = 3 blurred, size 52
     12,   1,   0,   0, 128, 128, 207,   0,  // 29 hsv_adjust     1 = 0, value x 207/128
     11,   0,   1,   0, 255, 103, 193, 165,  // 30 tone_curve     0 = 1 through curve
     13,   0,   1,   0,   0,   0,   0,   0,  // 31 upload         texture 1 = slot 0
      4,   0,   0,   0,  16,   4,   0,   0,  // 32 checker        0 = checker 16 x 4
      4,   1,   0,   0,   2,   0,   0,   0,  // 33 checker        1 = checker 2 x 1
     17,   2,   0,   1,   1, 255,   0,   0,  // 34 blend          2 = subtract 0, 1, amount 255
     15,   3,   1,   1, 144,   0,   0,   0,  // 35 shift          3 = 1 shifted (144, 0)
     17,   0,   2,   3,   1, 255,   0,   0,  // 36 blend          0 = subtract 2, 3, amount 255
     15,   1,   0,   3, 248,   0,   0,   0,  // 37 shift          1 = 0 shifted (248, 0)
      2,   0,   0,   3,   3,   0,   0,   0,  // 38 value_noise    0 = noise 16 x 16, seed 0
      2,   2,   0,   3,   3,   3,  17,   0,  // 39 value_noise    2 = noise 16 x 16, seed 785
     15,   3,   2,   3,   3,   7,   0,   0,  // 40 shift          3 = 2 shifted (3, 7)
     17,   2,   0,   3,   0, 193,   0,   0,  // 41 blend          2 = add 0, 3, amount 193
      9,   0,   2,   0,  31, 128, 128,   0,  // 42 yuv_adjust     0 = 2, luma x 31/128
     17,   2,   0,   1,   0, 255,   0,   0,  // 43 blend          2 = add 0, 1, amount 255
     13,   2,   0,   1,   0,   0,   0,   0,  // 44 upload         texture 2 = slot 2
      4,   1,   1,   3,   0,   8,   0,   0,  // 45 checker        1 = checker 1 x 8
      4,   2,   1,   3,   0,   2,   0,   0,  // 46 checker        2 = checker 1 x 2
     15,   3,   1,   3,   0,  32,   0,   0,  // 47 shift          3 = 1 shifted (0, 32)
     15,   1,   2,   1,   0,  64,   0,   0,  // 48 shift          1 = 2 shifted (0, 64)
     17,   2,   3,   1,   1, 255,   0,   0,  // 49 blend          2 = subtract 3, 1, amount 255
     17,   3,   0,   2,   0, 214,   0,   0,  // 50 blend          3 = add 0, 2, amount 214
     13,   0,   0,   2,   0,   0,   0,   0,  // 51 upload         texture 3 = slot 0
     13,   3,   0,   2,   0,   0,   0,   0,  // 52 upload         texture 4 = slot 3
     18,   0,   0,   0,  26, 159, 121,   0,  // 53 cells          0 = cells, 26 points, seed 121
     18,   1,   0,   0,  26, 159,  76,   0,  // 54 cells          1 = cells, 26 points, seed 76
     17,   2,   0,   1,   4, 128,   0,   0,  // 55 blend          2 = hard light 0, 1, amount 128
     18,   0,   0,   1,  32, 128, 128,   0,  // 56 cells          0 = cells, 32 points, seed 128
     17,   3,   0,   2,   3, 192,   0,   0,  // 57 blend          3 = overlay 0, 2, amount 192
      5,   0,   3,   2, 186, 190,   0,   0,  // 58 sine_warp      0 = 3 sine-warped
     13,   0,   3,   2,   0,   0,   0,   0,  // 59 upload         texture 5 = slot 0
     19,   1,   0,   2, 214, 183, 128,   0,  // 60 scale_channels 1 = 0, R G B x 214 183 128 /128
     11,   2,   1,   2, 255,   0,   0, 255,  // 61 tone_curve     2 = 1 through curve
     13,   2,   2,   2,   0,   0,   0,   0,  // 62 upload         texture 6 = slot 2
     16,   0,   0,   0,   5, 124,   0,   0,  // 63 plasma_fractal 0 = plasma, amplitude 1404
      3,   1,   1,   0,  96,  96,  96,   0,  // 64 radial_wave    1 = radial wave, gain 96/128
     17,   2,   0,   1,   2, 255,   0,   0,  // 65 blend          2 = multiply 0, 1, amount 255
     13,   2,   0,   1,   0,   0,   0,   0,  // 66 upload         texture 7 = slot 2
    144, 144,  // not run
};

static_assert(sizeof kTextureProgram == 2 + (kTextureProgram[0] | kTextureProgram[1] << 8),
              "the byte count must match the instructions");
