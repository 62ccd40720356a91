// Channel state and voice update.
//
// One Channel per pattern channel holds what the replayer knows about the
// note playing there: period, volume, panning, the volume and panning
// envelopes, fadeout, vibrato, tremolo and the effect memories. Committing a channel carries its update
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

  // Below: only the full effect set uses these (the show's own song leaves
  // them 0). Periods and speeds in the tracker's units: 64 per semitone with
  // the linear table, 4 x the classic periods with the Amiga table.
  int volume_offset;    // tremolo and tremor, this tick only: added to volume
  int panning_offset;   // panning envelope, this tick only: added to panning
  int real_note;        // note + the sample's relative note, 0-based
  int finetune;         // -128..127, the sample's or E5's
  int portamento_target;
  uint16_t portamento_up_speed, portamento_down_speed;  // 1 and 2, x 4
  uint16_t tone_portamento_speed;                               // x 4
  uint8_t fine_portamento_up_memory, fine_portamento_down_memory;  // x 4
  uint8_t extra_fine_up_memory, extra_fine_down_memory;
  uint8_t fine_volume_slide_up_memory;
  uint8_t glissando;
  uint8_t vibrato_phase;    // 0..255, one cycle; speed x 4 per tick
  uint8_t vibrato_rate;     // speed x 4
  uint8_t wave_control;     // bits 0..1 vibrato waveform, bit 2 keep phase; bits 4..6 tremolo
  uint8_t tremolo_phase, tremolo_rate, tremolo_depth;
  uint8_t panning_slide_memory, global_volume_slide_memory;
  uint8_t retrigger_volume, retrigger_speed, retrigger_count;  // R
  uint8_t tremor_memory, tremor_position, tremor_muted;       // T; position bit 7: on
  uint8_t loop_row, loop_count;                                // E6
  uint8_t auto_vibrato_phase;
  int auto_vibrato_amplitude, auto_vibrato_sweep;  // depth x 256
  // The panning envelope, stepped like the volume envelope.
  int pan_envelope_tick, pan_envelope_point, pan_envelope_value, pan_envelope_slope;
  int pan_envelope_panning;  // 0..64, 32 the middle
  uint8_t pan_envelope_finished;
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
// Advances the panning envelope by one tick, the same way.
void panning_envelope_step(Channel* channel, const Instrument* instrument);
// Sets the period offset from the vibrato position and depth (a sine of 64
// positions); does not move the position.
void vibrato_apply(Channel* channel);
// Carries out the update flags on the channel's voice, in the order trigger,
// volume, panning, frequency, restart. `sample` is the one this tick selects.
// The gains use volume + volume offset and panning + panning offset.
void channel_commit(Channel* channel, const Sample* sample, const Song* song);
