// The voice loop on its own: a busy moment's worth of voices (18, as the
// show's song averages) on long looping samples at assorted pitches, mixed
// one 882-frame block at a time, at steady gains and along volume ramps.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "music/mixer.h"
#include "music/song.h"

namespace {

constexpr int kVoices = 18;
constexpr int kBlock = 882;

struct Bank {
  std::vector<std::vector<int16_t>> storage;
  std::vector<Sample> samples;
  Bank() : storage(kVoices), samples(kVoices) {
    uint32_t seed = 12345;
    for (int k = 0; k < kVoices; ++k) {
      const uint32_t length = 20000 + 1000 * static_cast<uint32_t>(k);
      std::vector<int16_t>& body = storage[k];
      body.assign(8 + length + 8, 0);
      for (uint32_t i = 0; i < length; ++i) {
        seed = seed * 1664525u + 1013904223u;
        body[8 + i] = static_cast<int16_t>(seed >> 16);
      }
      Sample& s = samples[k];
      s.body = body.data() + 8;
      s.length = length;
      s.loop_kind = k % 3 == 2 ? kLoopPingPong : kLoopForward;
      s.loop_start = length / 4;
      s.loop_length = length - s.loop_start;
      s.bits = 16;
      const uint32_t end = s.loop_start + s.loop_length;
      s.body[end] = s.loop_kind == kLoopForward ? s.body[s.loop_start] : s.body[end - 1];
    }
  }
};

void start_voices(const Bank& bank) {
  mixer_reset(44100);
  for (int k = 0; k < kVoices; ++k) {
    Voice& v = mixer_voices()[k];
    v.sample = &bank.samples[k];
    v.direction = kForward;
    v.step_integer = static_cast<uint32_t>(k % 3);
    v.step_fraction = 0x9E3779B9u * static_cast<uint32_t>(k + 1);
    v.target_left = v.remembered_left = 20 + 3 * k;
    v.target_right = v.remembered_right = 90 - 2 * k;
    v.current_left = v.target_left * 256;
    v.current_right = v.target_right * 256;
  }
}

void report(benchmark::State& state) {
  state.counters["ns_per_voice_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kVoices * kBlock,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Steady gains: the stretch between volume changes, most of a song's time.
void BM_VoiceLoopSteady(benchmark::State& state) {
  static const Bank bank;
  start_voices(bank);
  std::vector<float> out(2 * kBlock, 0.0f);
  for (auto _ : state) {
    mix_voices(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_VoiceLoopSteady);

// Every block starts a new 128-frame ramp on every voice, as a tremolo or a
// volume slide at speed 6 does on each tick.
void BM_VoiceLoopRamps(benchmark::State& state) {
  static const Bank bank;
  start_voices(bank);
  std::vector<float> out(2 * kBlock, 0.0f);
  int flip = 0;
  for (auto _ : state) {
    flip ^= 1;
    for (int k = 0; k < kVoices; ++k) mixer_voices()[k].target_left = 20 + 3 * k + 30 * flip;
    mix_voices(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_VoiceLoopRamps);

}  // namespace
