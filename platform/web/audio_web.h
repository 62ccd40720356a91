// The browser's sound output as an AudioDevice: an AudioWorklet plays blocks
// the main thread posts to it, and reports back how many frames it has
// played; that count is the music's clock.
//
// The page makes the AudioContext and loads the worklet (both need the
// visitor's click) before the run opens the device, and suspends the
// context while the tab is hidden: the worklet then plays nothing and its
// count, the clock, stands still.
#pragma once
#include "platform/audio_device.h"

extern const AudioDevice web_audio_device;

// Whether the page has an AudioContext with the worklet loaded.
bool web_audio_available();
