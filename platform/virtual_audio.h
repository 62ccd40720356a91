// The virtual audio device: plays nothing, and its count of bytes played is
// advanced by its owner, either explicitly (tests, offline rendering, the
// frame capture) or from a clock function it is given (playing silently).
#pragma once
#include <cstdint>

#include "platform/audio_device.h"

extern const AudioDevice virtual_audio_device;

// Adds `bytes` to the count (wrapping at 2^32). Ignored while a clock drives it.
void virtual_audio_advance(uint32_t bytes);

// Drives the count from `clock` (seconds, called from whichever thread polls
// the device, so it must be safe there): from play on, the count is the
// frames that fit into the clock's advance since then, times 4. A clock that
// jumps back is taken up from where the count stood. Null: advanced explicitly.
void virtual_audio_set_clock(double (*clock)());

// Seconds on the system's monotonic clock, a clock for virtual_audio_set_clock.
double audio_steady_clock();
