#include "music/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/arena.h"
#include "runtime/random.h"

namespace {

class Synth : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(arena_init(kArenaSize), 1); }
  void TearDown() override { arena_release(); }
};

int peak(const int16_t* body, int n) {
  int p = 0;
  for (int i = 0; i < n; ++i) p = std::max(p, std::abs(static_cast<int>(body[i])));
  return p;
}

TEST_F(Synth, DurationsInValues) {
  const struct {
    double ms;
    int values;
  } cases[] = {{62.5, 2756}, {125, 5512}, {250, 11025}, {500, 22050}, {1750, 77175}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(synth_length(c.ms), c.values) << c.ms;
}

TEST_F(Synth, SweepsStartAtZeroPhase) {
  EXPECT_EQ(synth_sine_sweep(220, 1, 0, 125)[0], 0);
  EXPECT_EQ(synth_square_sweep(220, 1, 0, 125)[0], 0);
  EXPECT_EQ(synth_partials(440, 440, 0, 1750, 1.0, 1.0, 0.0, 0.9, 2)[0], 0);
  // Past the start the square is full scale with the sine's sign.
  const int16_t* square = synth_square_sweep(220, 1, 0, 125);
  const int16_t* sine = synth_sine_sweep(220, 1, 0, 125);
  for (int i = 1; i < 5512; ++i) {
    int expected = sine[i] > 0 ? 32767 : sine[i] < 0 ? -32767 : square[i];
    ASSERT_EQ(square[i], expected) << i;
  }
  // A quarter period of 220 Hz is about 50 values: the sine is near its peak there.
  EXPECT_GT(sine[50], 32000);
}

TEST_F(Synth, NoiseIsTheSequenceAfterSeeding) {
  const int16_t* body = synth_noise(500, 2310708);
  uint32_t s = 2310708u * 214013u + 2531011u;
  EXPECT_EQ(body[0], static_cast<int>((s >> 16) & 32767) - 16384);
  rand_seed(2310708);
  for (int i = 0; i < 22050; ++i) ASSERT_EQ(body[i], rand_next() - 16384) << i;
}

TEST_F(Synth, ThePadWrapsInItsLastTenth) {
  // The pad's sum divided by 2, written out plainly, without the 16-bit wrap.
  const int n = 77175;
  const double inc = 440 * 6.283184 * 2.2675736961451248e-05;
  const int16_t* body = synth_partials(440, 440, 0, 1750, 1.0, 1.0, 0.0, 0.9, 2);
  double a = 0, m = 0;
  int wrapped = 0, first_wrapped = -1;
  for (int i = 0; i < n; ++i) {
    int sum = static_cast<int16_t>(static_cast<int>(std::sin(a) * 32767.0)) / 2;
    double g = m;
    for (int k = 1; k <= 2; ++k) {
      sum += static_cast<int16_t>(static_cast<int>(std::sin(k * 1.0 * a + a) * g * 32767.0)) / 2;
      g *= m;
    }
    ASSERT_EQ(body[i], static_cast<int16_t>(sum)) << i;
    if (sum > 32767 || sum < -32768) {
      ++wrapped;
      if (first_wrapped < 0) first_wrapped = i;
    }
    a += inc;
    m += 0.9 / n;
  }
  EXPECT_GT(wrapped, 0);
  EXPECT_GE(first_wrapped, 69000);  // the strength ramps towards 0.9: only the end overflows
}

TEST_F(Synth, NormaliseBringsThePeakToFullScale) {
  int16_t* organ = synth_partials(110, 110, 0, 250, 1.0, 1.0, 0.75, 0.0, 8);
  EXPECT_LT(peak(organ, 11025), 20000);  // eight partials divided by 8 stay well below
  synth_normalize(organ, 250);
  EXPECT_EQ(peak(organ, 11025), 32767);
  int16_t* zero = static_cast<int16_t*>(arena_alloc(200));
  synth_normalize(zero, 1);  // 44 values, all 0: unchanged
  for (int i = 0; i < 100; ++i) EXPECT_EQ(zero[i], 0);
}

TEST_F(Synth, NoisySweepsFadeToSilence) {
  for (int mode : {0, 1}) {
    const int16_t* body = synth_noisy_sweep(440, 20, 0, 62.5, 3735928559u, mode);
    // The sine starts at 0: mode 0 scatters around it, mode 1 around +16384.
    EXPECT_EQ(body[0], mode == 0 ? 0 : 16384);
    EXPECT_LT(peak(body + 2700, 56), 1000) << mode;  // the last values are nearly silent
  }
}

TEST_F(Synth, TheCallbackFillsTheSevenInstruments) {
  struct Case {
    int index;
    int values;   // generated
    bool full;    // normalised to a peak of 32767
  };
  const Case cases[] = {{24, 5512, true}, {25, 2756, true}, {26, 22050, true}, {27, 77175, false},
                        {28, 5512, false}, {29, 11025, true}, {30, 2756, true}};
  for (const Case& c : cases) {
    std::vector<int16_t> buffer(c.values + 8, 0);
    ASSERT_EQ(synth_fill_sample(buffer.data(), 2 * c.values, 16, c.index, 0), 1) << c.index;
    if (c.full) {
      EXPECT_EQ(peak(buffer.data(), c.values), 32767) << c.index;
    }
    EXPECT_NE(peak(buffer.data(), c.values), 0) << c.index;
  }
}

TEST_F(Synth, TheCallbackCopiesAtMostTheBody) {
  // Instrument 30 asks for 21848 of its 22050 bytes.
  std::vector<uint8_t> a(22050 + 16, 0xEE), b(40000, 0xEE);
  ASSERT_EQ(synth_fill_sample(a.data(), 21848, 16, 29, 0), 1);
  EXPECT_EQ(a[21848], 0xEE);
  ASSERT_EQ(synth_fill_sample(b.data(), 30000, 16, 29, 0), 1);
  EXPECT_EQ(b[22049 + 1], 0xEE);  // nothing beyond the body's 22050 bytes
  EXPECT_EQ(std::memcmp(a.data(), b.data(), 21848), 0) << "the same body both times";
}

TEST_F(Synth, OtherInstrumentsAreDeclined) {
  for (int index : {0, 1, 23, 31, 127, -1}) {
    uint8_t buffer[16];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(synth_fill_sample(buffer, 16, 16, index, 0), 0) << index;
    EXPECT_EQ(buffer[0], 0xEE) << index;
  }
}

TEST(SynthWithoutArena, AnExhaustedArenaStillFillsSilence) {
  ASSERT_EQ(arena_init(1000), 1);  // too small for any body
  uint8_t buffer[64] = {};
  EXPECT_EQ(synth_fill_sample(buffer, 64, 16, 26, 0), 1);
  for (uint8_t byte : buffer) EXPECT_EQ(byte, 0);
  EXPECT_EQ(synth_noise(500, 1), nullptr);
  arena_release();
}

}  // namespace
