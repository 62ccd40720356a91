#include "platform/sdl_audio.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kBufferFrames = 1024;  // frames SDL asks for at each callback
constexpr int kFrameBytes = 4;

// What the callback last saw, in one value so that the reader gets a
// consistent pair: bits 32..63 a microsecond stamp (never 0), bits 0..31 the
// frames heard at that moment (wrapping).
uint64_t pack(uint32_t stamp_us, uint32_t frames) { return uint64_t{stamp_us} << 32 | frames; }

uint32_t now_us() {
  auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(t).count()) | 1u;
}

struct SdlAudioState {
  SDL_AudioDeviceID id;
  int rate;
  int buffer_frames;
  // Written by play/reset while the callback is paused; read by the callback.
  std::atomic<const unsigned char*> ring;
  std::atomic<uint32_t> ring_bytes;
  uint32_t cursor;        // callback only: next ring byte to hand over
  uint32_t frames_handed; // callback only
  std::atomic<uint32_t> written;  // owner's release marker for the ring's contents
  std::atomic<uint64_t> last_seen;  // pack(stamp, frames heard), 0 before the first callback
  std::atomic<uint32_t> last_reported;  // frames, so that the count never moves back
  std::atomic<uint32_t> span;           // frames the last callback handed over
};

SdlAudioState sdl;

void SDLCALL fill(void*, Uint8* stream, int len) {
  const unsigned char* ring = sdl.ring.load(std::memory_order_acquire);
  uint32_t bytes = sdl.ring_bytes.load(std::memory_order_relaxed);
  if (!ring || bytes == 0) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  sdl.written.load(std::memory_order_acquire);  // pairs with ring_written
  uint32_t stamp = now_us();
  int at = 0;
  while (at < len) {
    uint32_t n = bytes - sdl.cursor;
    if (n > static_cast<uint32_t>(len - at)) n = static_cast<uint32_t>(len - at);
    std::memcpy(stream + at, ring + sdl.cursor, n);
    at += static_cast<int>(n);
    sdl.cursor = (sdl.cursor + n) % bytes;
  }
  // The frames just handed over wait in SDL's buffer; everything before them
  // has been heard by now.
  uint32_t heard = sdl.frames_handed;
  sdl.frames_handed += static_cast<uint32_t>(len / kFrameBytes);
  sdl.span.store(static_cast<uint32_t>(len / kFrameBytes), std::memory_order_relaxed);
  sdl.last_seen.store(pack(stamp, heard), std::memory_order_release);
}

void forget_ring() {
  sdl.ring.store(nullptr, std::memory_order_release);
  sdl.ring_bytes.store(0, std::memory_order_relaxed);
  sdl.cursor = 0;
  sdl.frames_handed = 0;
  sdl.last_seen.store(0, std::memory_order_relaxed);
  sdl.last_reported.store(0, std::memory_order_relaxed);
  sdl.span.store(0, std::memory_order_relaxed);
}

bool sdl_open(int rate) {
  if (sdl.id) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "Cannot open the sound device: %s\n", SDL_GetError());
    return false;
  }
  SDL_AudioSpec want = {};
  SDL_AudioSpec have = {};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = fill;
  // No changes allowed: SDL converts if the hardware wants another format.
  sdl.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!sdl.id) {
    std::fprintf(stderr, "Cannot open the sound device: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdl.rate = rate;
  sdl.buffer_frames = have.samples;
  forget_ring();
  return true;
}

void sdl_play(const void* ring, uint32_t bytes) {
  if (!sdl.id) return;
  SDL_PauseAudioDevice(sdl.id, 1);  // the callback is not running after this
  forget_ring();
  sdl.ring_bytes.store(bytes - bytes % kFrameBytes, std::memory_order_relaxed);
  sdl.ring.store(static_cast<const unsigned char*>(ring), std::memory_order_release);
  SDL_PauseAudioDevice(sdl.id, 0);
}

uint32_t sdl_bytes_played() {
  uint64_t seen = sdl.last_seen.load(std::memory_order_acquire);
  if (seen == 0) return 0;
  uint32_t stamp = static_cast<uint32_t>(seen >> 32);
  uint32_t frames = static_cast<uint32_t>(seen);
  // Between callbacks the frames waiting in SDL's buffer play at the rate.
  uint64_t elapsed = static_cast<uint32_t>(now_us() - stamp);
  uint64_t advance = elapsed * static_cast<uint64_t>(sdl.rate) / 1000000u;
  uint32_t span = sdl.span.load(std::memory_order_relaxed);
  if (advance > span) advance = span;
  uint32_t heard = frames + static_cast<uint32_t>(advance);
  uint32_t last = sdl.last_reported.load(std::memory_order_relaxed);
  if (static_cast<int32_t>(heard - last) < 0) heard = last;
  sdl.last_reported.store(heard, std::memory_order_relaxed);
  return heard * kFrameBytes;
}

void sdl_ring_written() { sdl.written.fetch_add(1, std::memory_order_release); }

void sdl_reset() {
  if (!sdl.id) return;
  SDL_PauseAudioDevice(sdl.id, 1);
  forget_ring();
}

void sdl_close() {
  if (!sdl.id) return;
  sdl_reset();
  SDL_CloseAudioDevice(sdl.id);
  sdl.id = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

const AudioDevice sdl_audio_device = {
    "SDL audio", sdl_open, sdl_play, sdl_bytes_played, sdl_ring_written, sdl_reset, sdl_close,
};
