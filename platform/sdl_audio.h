// The SDL audio output as an AudioDevice.
//
// SDL calls back for each buffer it needs; the callback copies the next part
// of the ring at its own cursor and takes a clock stamp. The reported count
// is what has been heard: frames handed to SDL minus those still waiting in
// its device buffer, advanced smoothly from the stamp between callbacks
// (never past the frames handed, never backwards), so that a reader polling
// every few milliseconds sees it move steadily rather than in buffer-sized
// jumps.
#pragma once
#include "platform/audio_device.h"

extern const AudioDevice sdl_audio_device;
