/*
 * Stands in for a sound device without making sound: it only reports how many bytes would have
 * been played. The count comes from a clock if virtual_audio_set_clock gave one and play has
 * started, and otherwise from the sum of virtual_audio_advance calls. The clock should be set
 * before play, which takes the starting time from it.
 */
#include "platform/virtual_audio.h"

#include <atomic>
#include <chrono>

namespace {

constexpr int kFrameBytes = 4;

struct VirtualAudioState {
  int rate;
  bool playing;
  std::atomic<uint32_t> bytes;  // the explicitly advanced count
  // Clock mode: the count is base_frames plus the frames since base_time.
  double (*clock)();
  double base_time;
  double last_time;
  uint64_t base_frames;
};

VirtualAudioState virt;

bool virtual_open(int rate) {
  virt.rate = rate;
  virt.playing = false;
  virt.bytes.store(0);
  return true;
}

void virtual_play(const void*, uint32_t) {
  virt.playing = true;
  virt.bytes.store(0);
  virt.base_frames = 0;
  if (virt.clock) virt.base_time = virt.last_time = virt.clock();
}

uint32_t virtual_bytes_played() {
  if (!virt.clock || !virt.playing) return virt.bytes.load(std::memory_order_acquire);
  double now = virt.clock();
  // At rate 44100 with base 10.0 and last 12.0, a reading of 5.0 banks 88200 frames and restarts
  // from 5.0, so the count holds at 352800 bytes instead of dropping.
  if (now < virt.last_time) {
    // The clock was set back: carry on from where the count stood.
    virt.base_frames += static_cast<uint64_t>((virt.last_time - virt.base_time) * virt.rate);
    virt.base_time = now;
  }
  virt.last_time = now;
  uint64_t frames = virt.base_frames + static_cast<uint64_t>((now - virt.base_time) * virt.rate);
  // Keeps the low 32 bits, so a long run wraps round to 0.
  return static_cast<uint32_t>(frames * kFrameBytes);
}

void virtual_ring_written() {}

void virtual_reset() {
  virt.playing = false;
  virt.bytes.store(0);
}

void virtual_close() { virtual_reset(); }

}  // namespace

const AudioDevice virtual_audio_device = {
    "virtual audio", virtual_open, virtual_play, virtual_bytes_played, virtual_ring_written, virtual_reset, virtual_close,
};

void virtual_audio_advance(uint32_t bytes) { virt.bytes.fetch_add(bytes, std::memory_order_release); }

void virtual_audio_set_clock(double (*clock)()) { virt.clock = clock; }

// Never runs backwards. Its starting point is arbitrary, so only differences between readings mean
// anything.
double audio_steady_clock() {
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(t).count();
}
