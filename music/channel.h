// Channel state and voice update.
//
// One Channel per pattern channel holds what the replayer knows about the
// note playing there: period, volume, panning, the volume envelope, fadeout,
// vibrato and the effect memories. Committing a channel carries its update
// flags over to its Voice: a trigger starts the sample (moving the old note
// to the twin voice, where it fades out instead of clicking), and volume,
// envelope, fadeout and the song's global volume become the voice's gains.
//
// Periods are in linear-table units, 64 per semitone; a higher period is a
// lower pitch (with the linear table a positive period offset raises it).
#pragma once
#include <cstdint>

#include "music/song.h"

struct Voice;

constexpr int kChannelCount = 32;

enum ChannelUpdate : uint8_t {
  kUpdateFrequency = 1,
  kUpdateVolume = 2,
  kUpdatePanning = 4,
  kUpdateTrigger = 8,   // start the sample from its start offset
  kUpdateRestart = 32,  // move the current voice back to 0 without a new note
};

struct Channel {
  uint8_t note;          // 0..95, index into the instrument's keymap
  uint8_t update_flags;  // ChannelUpdate bits, cleared at the start of each tick's work
  Voice* voice;          // voice n or voice n + 32
  int period;
  int volume;   // 0..64 for in-range input (set volume may store up to 255)
  int panning;  // 0..255 for in-range input; slides are not limited here
  int period_offset;     // arpeggio and vibrato, this tick only
  int envelope_tick;
  int envelope_point;    // the next point the tick count is heading for
  int envelope_value;    // 16.16
  int envelope_volume;   // 0..64
  int envelope_slope;    // 16.16 per tick
  uint8_t envelope_finished;
  int fadeout_volume;    // 0..65536
  uint8_t key_released;
  uint8_t instrument;    // 0-based
  int note_period;       // period of the last note played here
  int sample_offset_memory;
  uint8_t portamento_down_memory;
  uint8_t volume_slide_memory;
  int8_t vibrato_position;  // -32..31
  uint8_t vibrato_speed;
  uint8_t vibrato_depth;
  uint8_t fine_volume_slide_down_memory;
};

// Stands in for instrument numbers beyond the song's instrument count.
extern const Instrument empty_instrument;

// The 32 channel slots.
Channel* channel_slots();
// Zeroes the first `count` channels and points channel k at voice k.
void channels_reset(int count);

// A cell names an instrument: take over the sample's volume and panning and
// restart envelope, fadeout and vibrato.
void channel_take_sample(Channel* channel, const Sample* sample);
// Advances the volume envelope by one tick.
void envelope_step(Channel* channel, const Instrument* instrument);
// Sets the period offset from the vibrato position and depth (a sine of 64
// positions); does not move the position.
void vibrato_apply(Channel* channel);
// Carries out the update flags on the channel's voice, in the order trigger,
// volume, panning, frequency, restart. `sample` is the one this tick selects.
void channel_commit(Channel* channel, const Sample* sample, const Song* song);
