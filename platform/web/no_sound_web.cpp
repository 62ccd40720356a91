// The page's default output until it has one of its own: no sound device
// opens, so the show plays with its silent clock (music_use_silent_output)
// and the offline modes with the virtual device.
#include <cstdio>

#include "platform/sdl_audio.h"

namespace {

bool no_sound_open(int) {
  std::fputs("invite: this page has no sound output\n", stderr);
  return false;
}
void no_sound_play(const void*, uint32_t) {}
uint32_t no_sound_bytes_played() { return 0; }
void no_sound_ring_written() {}
void no_sound_reset() {}
void no_sound_close() {}

}  // namespace

const AudioDevice sdl_audio_device = {"no sound", no_sound_open, no_sound_play, no_sound_bytes_played,
                                      no_sound_ring_written, no_sound_reset, no_sound_close};
