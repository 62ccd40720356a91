// Mixer: 64 voices into a stereo float buffer, and that buffer to 16-bit.
//
// A voice plays a 16-bit Sample at a 32.32 fixed-point step with linear
// interpolation, honours the Sample's loop (forward, ping-pong or none) and
// moves its left and right gains to new targets over a short linear ramp, so
// volume and panning changes do not click. Gains g (0..127 for in-range
// input) multiply a sample value by g / 255; the current gains carry 8 more
// fractional bits (x 256). Panning 0 is fully left, 255 fully right.
//
// Voice n and voice n + 32 form the pair that channel n alternates between.
// The mixer only reads the fields the replayer sets (volume, panning, start
// offset, sample, targets, step) and keeps position, direction and ramp state.
// The mixer owns the output rate: the channels step their voices and the
// replayer cuts its ticks at the rate of the last mixer_reset.
//
// It never allocates, locks or prints.
#pragma once
#include <cstdint>

struct Sample;

constexpr int kOutputRate = 44100;  // the rate before any mixer_reset, and the show's
constexpr int kVoiceCount = 64;
constexpr int kVoiceTwinOffset = 32;

enum VoiceDirection : int { kForward = 1, kBackward = 2 };

struct Voice {
  int index;  // the voice's own slot
  int volume;
  int panning;
  uint32_t start_offset;  // sample position at which the next trigger starts
  const Sample* sample;   // null: silent and skipped
  int target_left;        // volume x (255 - panning) / 255
  int target_right;       // volume x panning / 255
  int32_t position;       // index of the current sample value
  uint32_t position_fraction;
  uint32_t step_fraction;
  uint32_t step_integer;
  int direction;
  int remembered_left, remembered_right;  // the targets the last ramp decision saw
  int current_left, current_right;        // gains applied, x 256
  float ramp_step_left, ramp_step_right;  // change of the gain multiplier per frame
  int ramp_frames_left;
};

// The 64 voice slots.
Voice* mixer_voices();

// Clears every voice, numbers them, makes `rate` the output rate and fixes
// the ramp length for it: rate x 128 / 44100 frames (128 at 44100 Hz), at least 1.
void mixer_reset(int rate);
int mixer_ramp_length();
// Output frames per second: that of the last mixer_reset (44100 before one).
int mixer_output_rate();

// Picks the voice loop: the 256-bit one where the processor has it (the
// default), or the portable one. Both give the same bits; tests compare them.
// Returns whether the 256-bit loop is now in use.
bool mixer_use_wide_loop(bool wide);

// Adds every voice with a sample, in slot order, into `frames` interleaved
// stereo frames at `out`. Does nothing when frames < 1.
void mix_voices(float* out, int frames);

// Rounds 2 x frames floats to nearest (ties to even), clamps them to
// -32768..32767 and stores them. Does nothing when frames < 1 or a pointer is null.
void float_to_pcm16(int16_t* destination, const float* source, int frames);
