#include "music/mixer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "music/song.h"

namespace {

// A Sample over its own storage, laid out as the loader lays bodies out:
// 8 zero values before, the values, the guard value, zeros.
struct OwnedSample {
  std::vector<int16_t> storage;
  Sample s = {};

  OwnedSample(std::vector<int16_t> values, uint8_t kind, uint32_t loop_start = 0, uint32_t loop_length = 0) {
    storage.assign(8 + values.size() + 8, 0);
    std::copy(values.begin(), values.end(), storage.begin() + 8);
    s.body = storage.data() + 8;
    s.length = static_cast<uint32_t>(values.size());
    s.loop_kind = kind;
    s.loop_start = kind == kLoopNone ? 0 : loop_start;
    s.loop_length = kind == kLoopNone ? s.length : loop_length;
    s.bits = 16;
    uint32_t end = s.loop_start + s.loop_length;
    if (kind == kLoopForward) s.body[end] = s.body[s.loop_start];
    if (kind == kLoopPingPong) s.body[end] = s.body[end - 1];
  }
};

std::vector<int16_t> ramp_values(int n, int scale) {
  std::vector<int16_t> v(n);
  for (int k = 0; k < n; ++k) v[k] = static_cast<int16_t>(k * scale);
  return v;
}

// Steps are written as value + fraction / 2^32.
void set_step(Voice& v, uint32_t integer, uint32_t fraction) {
  v.step_integer = integer;
  v.step_fraction = fraction;
}

// A voice at steady gains (no ramp pending) on `sample`.
Voice& steady_voice(int slot, const Sample* sample, int left, int right) {
  Voice& v = mixer_voices()[slot];
  v.sample = sample;
  v.direction = kForward;
  v.target_left = v.remembered_left = left;
  v.target_right = v.remembered_right = right;
  v.current_left = left * 256;
  v.current_right = right * 256;
  return v;
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { mixer_reset(44100); }
  std::vector<float> out = std::vector<float>(2 * 4096, 0.0f);
};

TEST_F(Mixer, ResetNumbersTheVoicesAndFixesTheRamp) {
  for (int i = 0; i < kVoiceCount; ++i) EXPECT_EQ(mixer_voices()[i].index, i);
  EXPECT_EQ(mixer_ramp_length(), 128);
  mixer_reset(48000);
  EXPECT_EQ(mixer_ramp_length(), 139);
}

TEST_F(Mixer, ASampleWithoutLoopStopsAtItsEnd) {
  OwnedSample sample({100, 200, 300, 400}, kLoopNone);
  Voice& v = steady_voice(0, &sample.s, 255, 255);
  set_step(v, 0, 0x80000000u);  // 0.5
  mix_voices(out.data(), 16);
  // Eight frames at positions 0, 0.5, ... 3.5; the last between 400 and the 0 behind it.
  const float expected[8] = {100, 150, 200, 250, 300, 350, 400, 200};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(out[2 * k], expected[k]) << k;
    EXPECT_EQ(out[2 * k + 1], expected[k]) << k;
  }
  for (int k = 8; k < 16; ++k) EXPECT_EQ(out[2 * k], 0.0f) << k;
  EXPECT_EQ(v.sample, nullptr);
  EXPECT_EQ(v.position, 0);
}

TEST_F(Mixer, LoopBoundaries) {
  struct Case {
    const char* what;
    uint8_t kind;
    int32_t position;
    uint32_t fraction;
    int direction;
    float first;             // the first frame's value
    int32_t after;           // position after one frame
    uint32_t after_fraction;
    int after_direction;
  };
  // Values 0, 10, 20, ...; the loop runs over 10..30.
  const Case cases[] = {
      // 29.75 reads between the value at 29 and the guard (the value at 10),
      // then continues at 10.75.
      {"forward", kLoopForward, 29, 0xC0000000u, kForward, 290 + 0.75f * (100 - 290), 10, 0xC0000000u, kForward},
      // 29.5 forward with step 1 turns at 30 and comes back to 29.5.
      {"ping-pong at the end", kLoopPingPong, 29, 0x80000000u, kForward, 290 + 0.5f * (290 - 290), 29, 0x80000000u,
       kBackward},
      {"ping-pong at the start", kLoopPingPong, 10, 0x80000000u, kBackward, 105, 10, 0x80000000u, kForward},
      {"forward in the middle", kLoopForward, 15, 0, kForward, 150, 16, 0, kForward},
  };
  for (const Case& c : cases) {
    mixer_reset(44100);
    std::fill(out.begin(), out.end(), 0.0f);
    OwnedSample sample(ramp_values(40, 10), c.kind, 10, 20);
    Voice& v = steady_voice(0, &sample.s, 255, 0);
    set_step(v, 1, 0);
    v.position = c.position;
    v.position_fraction = c.fraction;
    v.direction = c.direction;
    mix_voices(out.data(), 1);
    EXPECT_EQ(out[0], c.first) << c.what;
    EXPECT_EQ(out[1], 0.0f) << c.what;
    EXPECT_EQ(v.position, c.after) << c.what;
    EXPECT_EQ(v.position_fraction, c.after_fraction) << c.what;
    EXPECT_EQ(v.direction, c.after_direction) << c.what;
  }
}

TEST_F(Mixer, LoopsStayInsideTheirBodyAtAnyStep) {
  // Steps far larger than the loop, and a ping-pong voice restarted at 0
  // while moving backward: every read stays inside the body (checked under
  // AddressSanitizer) and the voice ends inside its loop.
  for (uint8_t kind : {kLoopForward, kLoopPingPong}) {
    for (uint32_t step : {1u, 7u, 33u, 1000u}) {
      mixer_reset(44100);
      OwnedSample sample(ramp_values(40, 10), kind, 10, 3);
      Voice& v = steady_voice(0, &sample.s, 100, 100);
      set_step(v, step, 0x12345679u);
      v.direction = kBackward;
      v.position = 0;
      mix_voices(out.data(), 1000);
      ASSERT_EQ(v.sample, &sample.s);
      EXPECT_GE(v.position, 9) << int(kind) << " step " << step;
      EXPECT_LE(v.position, 13) << int(kind) << " step " << step;
    }
  }
}

TEST_F(Mixer, RampsReachTheirTargetAfter128FramesAcrossCalls) {
  OwnedSample sample(std::vector<int16_t>(64, 1000), kLoopForward, 0, 64);
  Voice& v = steady_voice(0, &sample.s, 0, 0);
  set_step(v, 1, 0);
  v.target_left = 100;
  v.target_right = 50;
  mix_voices(out.data(), 64);
  EXPECT_EQ(v.ramp_frames_left, 64);
  EXPECT_GT(v.current_left, 0);
  EXPECT_LT(v.current_left, 100 * 256);
  mix_voices(out.data() + 128, 65);
  EXPECT_EQ(v.ramp_frames_left, 0);
  EXPECT_EQ(v.current_left, 100 * 256);
  EXPECT_EQ(v.current_right, 50 * 256);
  // The gains grew frame by frame, and the frame after the ramp is at the target.
  for (int k = 1; k < 128; ++k) EXPECT_GE(out[2 * k], out[2 * (k - 1)]) << k;
  EXPECT_EQ(out[2 * 128], static_cast<float>(1000.0 * (100.0f / 255.0f)));
  EXPECT_EQ(out[2 * 128 + 1], static_cast<float>(1000.0 * (50.0f / 255.0f)));
}

TEST_F(Mixer, ATargetChangeDuringARampStartsANewOne) {
  OwnedSample sample(std::vector<int16_t>(64, 1000), kLoopForward, 0, 64);
  Voice& v = steady_voice(0, &sample.s, 0, 0);
  set_step(v, 1, 0);
  v.target_left = v.target_right = 100;
  mix_voices(out.data(), 64);
  const int halfway = v.current_left;
  v.target_left = v.target_right = 20;
  mix_voices(out.data(), 10);
  EXPECT_EQ(v.ramp_frames_left, 128 - 10);
  EXPECT_LT(v.current_left, halfway);
  mix_voices(out.data(), 118);
  EXPECT_EQ(v.ramp_frames_left, 0);
  EXPECT_EQ(v.current_left, 20 * 256);
}

TEST_F(Mixer, VoicesWithoutSampleAddNothing) {
  Voice& v = mixer_voices()[5];
  v.target_left = 100;
  v.position = 7;
  std::vector<float> before = out;
  mix_voices(out.data(), 100);
  EXPECT_EQ(out, before);
  EXPECT_EQ(v.position, 7);
  mix_voices(out.data(), 0);
}

TEST_F(Mixer, AVoiceOnTheEmptySampleStopsAtOnce) {
  Voice& v = steady_voice(0, &empty_sample, 100, 100);
  set_step(v, 1, 0);
  mix_voices(out.data(), 10);
  EXPECT_EQ(v.sample, nullptr);
  EXPECT_EQ(out[0], 0.0f);
}

TEST_F(Mixer, AVoiceWithoutPitchOnAnEmptySampleStopsToo) {
  Sample none = {};  // length 0, no body, as a sample of length 0 loads
  none.loop_kind = kLoopNone;
  Voice& v = steady_voice(0, &none, 100, 100);  // step 0: no frequency was ever set
  mix_voices(out.data(), 10);
  EXPECT_EQ(v.sample, nullptr);
}

TEST_F(Mixer, SilentVoicesMoveExactlyAsMixedOnes) {
  // A silent voice skips its multiply-adds; its position, direction and stop
  // state must still come out as a mixed voice's, for odd and even steps and
  // stretch lengths, through loop boundaries.
  for (uint8_t kind : {kLoopNone, kLoopForward, kLoopPingPong}) {
    for (uint32_t fraction : {0x40000000u, 0x12345679u, 0xFFFFFFFFu}) {
      mixer_reset(44100);
      OwnedSample sample(ramp_values(3000, 7), kind, 700, 1500);
      Voice& silent = steady_voice(0, &sample.s, 0, 0);
      Voice& heard = steady_voice(1, &sample.s, 1, 1);
      for (Voice* v : {&silent, &heard}) {
        set_step(*v, 2, fraction);
        v->position = 100;
      }
      for (int frames : {1, 884, 777, 2, 1501}) {
        mix_voices(out.data(), frames);
        ASSERT_EQ(silent.sample, heard.sample) << int(kind) << " " << fraction;
        ASSERT_EQ(silent.position, heard.position) << int(kind) << " " << fraction;
        ASSERT_EQ(silent.position_fraction, heard.position_fraction) << int(kind) << " " << fraction;
        ASSERT_EQ(silent.direction, heard.direction) << int(kind) << " " << fraction;
      }
    }
  }
}

// Both voice loops against the definition, frame by frame: the position
// moves by clearing its lowest fraction bit and adding the step, the value is
// interpolated at the fraction's top 31 bits, and each side adds value x gain
// in double, stored as a float. Odd and even steps, stretches of every length
// up to 9 frames (the loops' tails) and a long one.
TEST_F(Mixer, BothVoiceLoopsFollowTheFrameByFrameDefinition) {
  std::vector<int16_t> values(6000);
  uint32_t seed = 99;
  for (int16_t& x : values) x = static_cast<int16_t>((seed = seed * 1664525u + 1013904223u) >> 16);
  OwnedSample sample(values, kLoopNone);
  for (bool wide : {true, false}) {
    if (mixer_use_wide_loop(wide) != wide) continue;  // a processor without the 256-bit loop
    for (uint32_t fraction : {0x00000001u, 0x9E3779B9u, 0x40000000u, 0xFFFFFFFEu}) {
      for (int frames : {1, 2, 3, 4, 5, 6, 7, 8, 9, 1001}) {
        mixer_reset(44100);
        Voice& v = steady_voice(0, &sample.s, 77, 31);
        set_step(v, 2, fraction);
        v.position = 17;
        v.position_fraction = 0x12345677u;
        std::vector<float> mixed(2 * frames, 0.5f);
        mix_voices(mixed.data(), frames);
        int64_t pos = (int64_t{17} << 32) + 0x12345677u;
        const int64_t step = (int64_t{2} << 32) + fraction;
        const double gl = double{77.0f / 255.0f}, gr = double{31.0f / 255.0f};
        for (int k = 0; k < frames; ++k) {
          const int64_t i = pos >> 32;
          const double f = static_cast<double>(static_cast<uint32_t>(pos) >> 1) / 2147483648.0;
          const double value = values[i] + f * (values[i + 1] - values[i]);
          ASSERT_EQ(mixed[2 * k], static_cast<float>(0.5 + value * gl)) << wide << " " << frames << " " << k;
          ASSERT_EQ(mixed[2 * k + 1], static_cast<float>(0.5 + value * gr)) << wide << " " << frames << " " << k;
          pos = (pos & ~int64_t{1}) + step;
        }
        EXPECT_EQ(v.position, static_cast<int32_t>(pos >> 32)) << wide << " " << frames;
        EXPECT_EQ(v.position_fraction, static_cast<uint32_t>(pos)) << wide << " " << frames;
      }
    }
  }
  mixer_use_wide_loop(true);
}

// The same voices through the 256-bit loop and the portable one, across loop
// turns, ping-pong reversals, ramps and stops: the same bits and the same
// voice states.
TEST_F(Mixer, TheWideAndPortableLoopsAgree) {
  if (!mixer_use_wide_loop(true)) GTEST_SKIP() << "no 256-bit voice loop on this processor";
  OwnedSample forward(ramp_values(3000, 9), kLoopForward, 700, 1500);
  OwnedSample pingpong(ramp_values(3000, -11), kLoopPingPong, 500, 37);
  OwnedSample once(ramp_values(2500, 13), kLoopNone);
  const Sample* samples[] = {&forward.s, &pingpong.s, &once.s};
  auto start = [&] {
    mixer_reset(44100);
    for (int k = 0; k < 12; ++k) {
      Voice& v = steady_voice(k, samples[k % 3], 10 + 9 * k, 120 - 7 * k);
      set_step(v, static_cast<uint32_t>(k % 4), 0x9E3779B9u * static_cast<uint32_t>(k + 1));
      v.position = 300 + 11 * k;
      if (k % 5 == 1) v.target_left += 40;  // a ramp to begin with
    }
  };
  std::vector<float> results[2];
  std::vector<Voice> states[2];
  for (int pass = 0; pass < 2; ++pass) {
    mixer_use_wide_loop(pass == 0);
    start();
    results[pass].assign(2 * 4096, 0.0f);
    float* at = results[pass].data();
    for (int frames : {882, 1, 3, 127, 884, 2, 5, 1001}) {
      mix_voices(at, frames);
      at += 2 * frames;
      mixer_voices()[3].target_right = frames % 100;  // ramps cut short by the next call
    }
    states[pass].assign(mixer_voices(), mixer_voices() + kVoiceCount);
  }
  mixer_use_wide_loop(true);
  ASSERT_EQ(std::memcmp(results[0].data(), results[1].data(), results[0].size() * sizeof(float)), 0);
  for (int k = 0; k < kVoiceCount; ++k) {
    const Voice &a = states[0][k], &b = states[1][k];
    EXPECT_EQ(a.sample, b.sample) << k;
    EXPECT_EQ(a.position, b.position) << k;
    EXPECT_EQ(a.position_fraction, b.position_fraction) << k;
    EXPECT_EQ(a.direction, b.direction) << k;
    EXPECT_EQ(a.current_left, b.current_left) << k;
    EXPECT_EQ(a.current_right, b.current_right) << k;
    EXPECT_EQ(a.ramp_frames_left, b.ramp_frames_left) << k;
  }
}

TEST(FloatToPcm16, RoundsToNearestEvenAndClips) {
  // Eleven values: the first eight take the four-at-a-time path, the rest the tail.
  const float in[12] = {32767.5f, -32768.7f, 2.5f, 3.5f, -2.5f, 1e9f, -1e9f, 0.49f,
                        32767.5f, -32768.7f, 2.5f, -0.5f};
  const int16_t expected[12] = {32767, -32768, 2, 4, -2, 32767, -32768, 0, 32767, -32768, 2, 0};
  int16_t got[12] = {};
  float_to_pcm16(got, in, 6);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], expected[i]) << i;
  int16_t untouched[2] = {5, 5};
  float_to_pcm16(untouched, in, 0);
  float_to_pcm16(nullptr, in, 1);
  EXPECT_EQ(untouched[0], 5);
}

}  // namespace
