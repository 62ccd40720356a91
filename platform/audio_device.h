// Audio output devices: what the music player needs of the platform.
//
// A device plays one buffer, a ring of interleaved 16-bit stereo frames,
// from its start to its end and again, without gaps, until it is reset, and
// reports how many bytes of it have been played since playback began,
// counting across loops as a 32-bit count that wraps.
//
// Two devices: the SDL audio output, whose count is what has been heard
// (sdl_audio.h), and the virtual device, which plays nothing and whose count
// its owner advances (virtual_audio.h).
#pragma once
#include <cstdint>

// The owner writes the ring in this many equal blocks, in order, and calls
// ring_written after each block it rewrites.
constexpr int kAudioRingBlocks = 100;

struct AudioDevice {
  const char* name;
  // Opens the output for 16-bit stereo at `rate` frames per second, paused.
  // False, with the reason on stderr, when there is no such output.
  bool (*open)(int rate);
  // Starts playing `ring` (`bytes` long, a whole number of frames) from its
  // start, looping; the count starts at 0. The ring must stay valid until
  // reset or close.
  void (*play)(const void* ring, uint32_t bytes);
  // Bytes played since play, across loops, wrapping at 2^32; never moves back.
  uint32_t (*bytes_played)();
  // The owner has finished writing part of the ring (the part already played);
  // the device may read it from now on.
  void (*ring_written)();
  // Stops playing and forgets the ring; the count returns to 0.
  void (*reset)();
  // Resets and closes the output.
  void (*close)();
};
